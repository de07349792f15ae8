#include "services/database/order_store.h"

#include "services/database/connection.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/sqlite_statement.h"
#include "services/database/transaction.h"
#include "utils/error.h"
#include "utils/json_util.h"

#include <sqlite3.h>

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

// "SELECT * FROM <table> WHERE <key> = ?" for each id of one read in turn: every row it gives, written as a
// compact JSON object with its members in column order and each value of the kind stored, is handed to
// `take` together with the statement and the position of column `key`. Read with SQLite's own statement,
// prepared for the read and finalised with it (one key at a time: an index look-up each, and a statement
// far cheaper to prepare than one with a mark per id).
class RowTexts
{
public:
    RowTexts(QLatin1String table, QLatin1String key) : m_table(table), m_key(key) {}

    template <typename Take> void each(sqlite3 *db, const std::vector<qint64> &ids, Take take)
    {
        sqlite::Statement q(db, QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ") +
                                    m_key + QStringLiteral(" = ?"));
        sqlite3_stmt *s = q.get();
        describe(s);
        std::string row;
        for (const qint64 id : ids) {
            q.reset();
            q.bind(1, id);
            while (q.step()) {
                row.clear();
                for (size_t i = 0; i < m_prefixes.size(); ++i) {
                    row += m_prefixes[i];
                    sqlite::appendJson(s, int(i), row);
                }
                row += '}';
                take(s, m_keyColumn, row);
            }
        }
    }

private:
    void describe(sqlite3_stmt *s)
    {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(s, i));
            if (name == m_key)
                m_keyColumn = i;
            std::string prefix(1, i == 0 ? '{' : ',');
            prefix += json::dumpCompact(Json(name.toStdString()));
            prefix += ':';
            m_prefixes.push_back(std::move(prefix)); // `{"name":` for the first column, `,"name":` after
        }
    }

    QLatin1String m_table;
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

// The current upload forms of several orders.
std::map<qint64, std::string> payloadsOf(const std::vector<qint64> &ids)
{
    sqlite3 *db = sqlite::handleOf(Connection::database());
    std::map<qint64, PayloadParts> parts;
    RowTexts(ot::order::table, ot::order::id)
        .each(db, ids, [&](sqlite3_stmt *s, int key, const std::string &row) {
            parts[sqlite3_column_int64(s, key)].transaction = row;
        });
    const auto attach = [&](std::string PayloadParts::*member) {
        return [&parts, member](sqlite3_stmt *s, int key, const std::string &row) {
            // As Qt SQL reads it: an owner stored as anything but an integer belongs to no order.
            if (sqlite3_column_type(s, key) != SQLITE_INTEGER)
                return;
            const auto it = parts.find(sqlite3_column_int64(s, key));
            if (it == parts.end())
                return;
            std::string &list = it->second.*member;
            if (!list.empty())
                list += ',';
            list += row;
        };
    };
    RowTexts(ot::line::table, ot::line::orderId).each(db, ids, attach(&PayloadParts::items));
    RowTexts(ot::payment::table, ot::payment::orderId).each(db, ids, attach(&PayloadParts::payments));
    std::map<qint64, std::string> payloads;
    for (const auto &[id, p] : parts)
        payloads.emplace(id, p.text());
    return payloads;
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

qint64 OrderStore::pendingUploadCount()
{
    return sql::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ot::order::table +
                       QStringLiteral(" WHERE ") + ot::order::synced + QStringLiteral(" = 0"))
        .toLongLong();
}

std::map<qint64, std::string> OrderStore::uploadPayloads(const std::vector<qint64> &ids, ReadStamp *stamp)
{
    // Read together: every statement that starts on its own takes and drops the file lock again, which
    // costs more than the request itself on a near server.
    Transaction read(Transaction::Mode::Deferred);
    std::map<qint64, std::string> payloads = payloadsOf(ids);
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
    if (!unchanged.empty()) {
        // SQLite's own statement: binding hundreds of ids through Qt SQL cost more than the update itself.
        sqlite::Statement mark(sqlite::handleOf(Connection::database()),
                               QStringLiteral("UPDATE ") + ot::order::table + QStringLiteral(" SET ") +
                                   ot::order::synced + QStringLiteral(" = 1 WHERE ") + ot::order::id +
                                   sql::inList(qsizetype(unchanged.size())));
        for (size_t i = 0; i < unchanged.size(); ++i)
            mark.bind(int(i) + 1, unchanged[i]);
        mark.step();
    }
    step.after = stampNow();
    tx.commit();
    return step;
}

} // namespace selvane
