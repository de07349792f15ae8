#include "services/database/order_store.h"

#include "services/database/connection.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "utils/error.h"
#include "utils/json_util.h"

#include <QSqlRecord>

// What the upload reads and marks.

namespace selvane {

namespace {

namespace ot = order_tables;

// The payload of one order as compact JSON, built piece by piece:
// {"transaction":{...},"items":[{...},...],"payments":[{...},...]}.
struct PayloadParts {
    std::string transaction;
    std::string items;
    std::string payments;

    std::string text() const
    {
        std::string out;
        out.reserve(transaction.size() + items.size() + payments.size() + 48);
        out += R"({"transaction":)";
        out += transaction;
        out += R"(,"items":[)";
        out += items;
        out += R"(],"payments":[)";
        out += payments;
        out += "]}";
        return out;
    }
};

QVariantList idBinds(const std::vector<qint64> &ids)
{
    QVariantList binds;
    binds.reserve(qsizetype(ids.size()));
    for (const qint64 id : ids)
        binds << id;
    return binds;
}

// "SELECT * FROM <table> WHERE <key> IN (?,...)" for a number of ids, prepared once: every row it gives,
// written as a compact JSON object with its members in column order and each value of the kind stored, is
// handed to `take` together with the value of column `key`.
class RowTexts
{
public:
    RowTexts(QLatin1String table, QLatin1String key, qsizetype count)
        : m_query(sql::prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key +
                               sql::inList(count))),
          m_key(key)
    {}

    template <typename Take> void each(const QVariantList &binds, Take take)
    {
        sql::exec(m_query, binds);
        if (m_prefixes.empty())
            describe();
        std::string row;
        while (m_query.next()) {
            row.clear();
            for (int i = 0; i < int(m_prefixes.size()); ++i) {
                row += m_prefixes[size_t(i)];
                json::appendColumnValue(m_query.value(i), row);
            }
            row += '}';
            take(m_query.value(m_keyColumn), row);
        }
        m_query.finish();
    }

private:
    void describe()
    {
        const QSqlRecord record = m_query.record();
        m_keyColumn = record.indexOf(m_key);
        for (int i = 0; i < record.count(); ++i) {
            std::string prefix(1, i == 0 ? '{' : ',');
            prefix += json::dumpCompact(Json(record.fieldName(i).toStdString()));
            prefix += ':';
            m_prefixes.push_back(std::move(prefix)); // `{"name":` for the first column, `,"name":` after
        }
    }

    QSqlQuery m_query;
    QLatin1String m_key;
    int m_keyColumn = -1;
    std::vector<std::string> m_prefixes;
};

// The database's stamp now; inside a transaction, that of what the transaction reads.
ReadStamp stampNow()
{
    QSqlQuery q = sql::run(QStringLiteral("SELECT data_version, total_changes() FROM pragma_data_version"));
    if (!q.next())
        throw Error(QStringLiteral("The database gives no data version"));
    return {Connection::openings(), q.value(0).toLongLong(), q.value(1).toLongLong()};
}

} // namespace

// The three statements of the upload forms for one number of ids, on one opening of the database.
struct OrderStore::UploadReader::Statements {
    Statements(qsizetype count)
        : count(count), opening(Connection::openings()), orders(ot::order::table, ot::order::id, count),
          lines(ot::line::table, ot::line::orderId, count),
          payments(ot::payment::table, ot::payment::orderId, count)
    {}

    qsizetype count;
    quint64 opening;
    RowTexts orders;
    RowTexts lines;
    RowTexts payments;
};

namespace {

// The current upload forms of several orders, read with the three statements.
std::map<qint64, std::string> payloadsOf(OrderStore::UploadReader::Statements &statements,
                                         const std::vector<qint64> &ids)
{
    const QVariantList binds = idBinds(ids);
    std::map<qint64, PayloadParts> parts;
    statements.orders.each(
        binds, [&](const QVariant &id, const std::string &row) { parts[id.toLongLong()].transaction = row; });
    const auto attach = [&](std::string PayloadParts::*member) {
        return [&parts, member](const QVariant &owner, const std::string &row) {
            if (owner.typeId() != QMetaType::LongLong && owner.typeId() != QMetaType::Int)
                return;
            const auto it = parts.find(owner.toLongLong());
            if (it == parts.end())
                return;
            std::string &list = it->second.*member;
            if (!list.empty())
                list += ',';
            list += row;
        };
    };
    statements.lines.each(binds, attach(&PayloadParts::items));
    statements.payments.each(binds, attach(&PayloadParts::payments));
    std::map<qint64, std::string> payloads;
    for (const auto &[id, p] : parts)
        payloads.emplace(id, p.text());
    return payloads;
}

std::map<qint64, std::string> payloadsOf(const std::vector<qint64> &ids)
{
    OrderStore::UploadReader::Statements statements(qsizetype(ids.size()));
    return payloadsOf(statements, ids);
}

} // namespace

std::vector<qint64> OrderStore::pendingUploadIds()
{
    std::vector<qint64> pending;
    QSqlQuery q =
        sql::run(QStringLiteral("SELECT ") + ot::order::id + QStringLiteral(" FROM ") + ot::order::table +
                 QStringLiteral(" WHERE ") + ot::order::synced + QStringLiteral(" = 0"));
    while (q.next())
        pending.push_back(q.value(0).toLongLong());
    return pending;
}

std::map<qint64, std::string> OrderStore::uploadPayloads(const std::vector<qint64> &ids, ReadStamp *stamp)
{
    return UploadReader().read(ids, stamp);
}

OrderStore::UploadReader::UploadReader() = default;
OrderStore::UploadReader::~UploadReader() = default;

std::map<qint64, std::string> OrderStore::UploadReader::read(const std::vector<qint64> &ids, ReadStamp *stamp)
{
    // Read together: every statement that starts on its own takes and drops the file lock again, which
    // costs more than the request itself on a near server.
    Transaction read(Transaction::Mode::Deferred);
    if (!m_statements || m_statements->count != qsizetype(ids.size()) ||
        m_statements->opening != Connection::openings())
        m_statements = std::make_unique<Statements>(qsizetype(ids.size()));
    std::map<qint64, std::string> payloads = payloadsOf(*m_statements, ids);
    if (stamp)
        *stamp = stampNow();
    read.commit();
    return payloads;
}

std::string OrderStore::uploadPayload(qint64 id)
{
    const std::map<qint64, std::string> payloads = payloadsOf({id});
    return payloads.empty() ? std::string() : payloads.begin()->second;
}

OrderStore::StampStep OrderStore::markUploaded(const std::vector<Sent> &sent,
                                               const std::function<void(qint64)> &changed)
{
    Transaction tx;
    StampStep step{stampNow(), {}};
    // Only the orders read before a change to the database are read again, to compare their forms.
    std::vector<qint64> toCompare;
    for (const Sent &row : sent) {
        if (!(row.stamp == step.before))
            toCompare.push_back(row.id);
    }
    const std::map<qint64, std::string> now =
        toCompare.empty() ? std::map<qint64, std::string>() : payloadsOf(toCompare);
    std::vector<qint64> unchanged;
    for (const Sent &row : sent) {
        bool same = row.stamp == step.before;
        if (!same) {
            const auto current = now.find(row.id);
            same = current != now.end() && current->second == row.payload;
        }
        if (same)
            unchanged.push_back(row.id);
        else
            changed(row.id);
    }
    if (!unchanged.empty())
        sql::run(QStringLiteral("UPDATE ") + ot::order::table + QStringLiteral(" SET ") + ot::order::synced +
                     QStringLiteral(" = 1 WHERE ") + ot::order::id + sql::inList(qsizetype(unchanged.size())),
                 idBinds(unchanged));
    step.after = stampNow();
    tx.commit();
    return step;
}

} // namespace selvane
