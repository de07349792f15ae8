#pragma once

// Reading stored orders into the history's entries: headers, line groups and payments, each with the names
// of what it refers to. Shared by the order store's reads; holds nothing.

#include "services/database/sales_records.h"
#include "services/database/sqlite_statement.h"
#include "services/database/variant_lookup.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace selvane::order_rows {

inline const QVariant kNull;

// Position of each order id among the entries read. Local ids are dense, so a plain table serves them;
// sparse ids (pulled orders with large ids) fall back to a hash.
class OrderIndex
{
public:
    void build(const QList<qint64> &ids)
    {
        qint64 maxId = 0;
        bool dense = true;
        for (qint64 id : ids) {
            if (id < 0)
                dense = false;
            maxId = std::max(maxId, id);
        }
        dense = dense && maxId <= 4 * qint64(ids.size()) + 4096;
        if (dense) {
            m_table.assign(size_t(maxId) + 1, -1);
            for (qsizetype i = 0; i < ids.size(); ++i)
                m_table[size_t(ids.at(i))] = i;
        } else {
            for (qsizetype i = 0; i < ids.size(); ++i)
                m_hash.insert(ids.at(i), i);
        }
        m_dense = dense;
    }
    // -1 when the id is not among the orders read, or is not an integer (NULL, a text or a fraction never
    // equals an order id).
    qsizetype find(const QVariant &id) const
    {
        if (id.isNull() || id.typeId() != QMetaType::LongLong)
            return -1;
        const qint64 key = id.toLongLong();
        if (m_dense)
            return key >= 0 && size_t(key) < m_table.size() ? m_table[size_t(key)] : -1;
        return m_hash.value(key, -1);
    }

private:
    bool m_dense = false;
    std::vector<qsizetype> m_table;
    QHash<qint64, qsizetype> m_hash;
};

// The rows of one read, a row at a time: Qt SQL's query, or SQLite's own statement for reads of many rows
// (a value costs a fraction of Qt SQL's there).
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Moves to the next row; false when there is none.
    virtual bool next() = 0;
    virtual QVariant value(int at) const = 0;
    virtual QStringList names() const = 0;
};

class QueryRows final : public RowSource
{
public:
    explicit QueryRows(QSqlQuery &q) : m_q(q) {}
    bool next() override { return m_q.next(); }
    QVariant value(int at) const override { return m_q.value(at); }
    QStringList names() const override;

private:
    QSqlQuery &m_q;
};

class StatementRows final : public RowSource
{
public:
    explicit StatementRows(sqlite::Statement &s) : m_s(s) {}
    bool next() override { return m_s.step(); }
    QVariant value(int at) const override { return sqlite::valueOf(m_s.get(), at); }
    QStringList names() const override;

private:
    sqlite::Statement &m_s;
};

// What the reads name things by: the reference tables, the kept payment type names, whether the file has
// the line notes table, and the products of each variant. Read once for any number of reads that follow
// without a write between them.
struct References {
    QHash<qint64, QVariantList> discounts;    // name, percentage
    QHash<qint64, QVariantList> statuses;     // name
    QHash<qint64, QVariantList> paymentTypes; // name
    QHash<qint64, QVariantList> keptPaymentTypeNames;
    bool hasLineNotes = false;
    bool hasTenders = false; // the table of what payments were tendered with
    const VariantLookup *variants = nullptr;

    static References read();
    // Only what headers are named by (discounts and statuses).
    static References forHeaders();
};

// What a paged read does with the row it has just read.
enum class RowStep { Take, Skip, Stop };
using RowPick = std::function<RowStep(const QVariantList &values)>;

// Headers into entries, each with its order discount and status named; returns the index of each order id.
// `newestFirst` sorts them as the history lists them; `pick` decides on each row as it is read.
OrderIndex readHeaders(RowSource &rows, QList<OrderEntry> &entries, const References &refs,
                       bool newestFirst = false, const RowPick &pick = {});

// SQLite's order of two stored values: negative, zero or positive.
int compareStored(const QVariant &a, const QVariant &b);

// The line notes of some orders: order id -> position of the line row -> (its variant id, the note).
struct LineNote {
    QVariant pricelistId;
    QVariant text;
};
using LineNotes = QHash<qint64, QHash<qint64, LineNote>>;

// The notes of the orders `where` selects ("" for all of them, else a condition on the note's order id
// with its binds). A file that could not be given the notes table (read-only) has none.
LineNotes readLineNotes(const References &refs, const QString &where = {}, const QVariantList &binds = {});
// The notes from the rows of notesSelect().
LineNotes readLineNotes(RowSource &rows);
QString notesSelect();

// Line rows grouped per order (see order_rows.cpp) into the entries' items.
void readLineGroups(RowSource &rows, QList<OrderEntry> &entries, const OrderIndex &index,
                    const LineNotes &notes, const References &refs);

// Payment rows, each with its payment type's name: the stored type's, else the name the type had when the
// store server last listed it, else the stored type id as text. Every payment row is read.
void readPayments(RowSource &rows, QList<OrderEntry> &entries, const OrderIndex &index,
                  const References &refs);

// The line columns the history groups by, of the live lines.
QString linesSelect();

} // namespace selvane::order_rows
