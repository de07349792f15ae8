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

// Runs "SELECT * FROM <table> WHERE <key> IN (ids)" and hands every row, written as a compact JSON object
// with its members in column order and each value of the kind stored, to `take` together with the value
// of column `key`.
template <typename Take>
void eachRowText(QLatin1String table, QLatin1String key, const std::vector<qint64> &ids, Take take)
{
    QSqlQuery q = sql::run(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key +
                               sql::inList(qsizetype(ids.size())),
                           idBinds(ids));
    const QSqlRecord record = q.record();
    const int keyColumn = record.indexOf(key);
    std::vector<std::string> prefixes; // `{"name":` for the first column, `,"name":` for the others
    for (int i = 0; i < record.count(); ++i) {
        std::string prefix(1, i == 0 ? '{' : ',');
        prefix += json::dumpCompact(Json(record.fieldName(i).toStdString()));
        prefix += ':';
        prefixes.push_back(std::move(prefix));
    }
    std::string row;
    while (q.next()) {
        row.clear();
        for (int i = 0; i < int(prefixes.size()); ++i) {
            row += prefixes[size_t(i)];
            json::appendColumnValue(q.value(i), row);
        }
        row += '}';
        take(q.value(keyColumn), row);
    }
}

// The database's stamp now; inside a transaction, that of what the transaction reads.
ReadStamp stampNow()
{
    QSqlQuery q = sql::run(QStringLiteral("SELECT data_version, total_changes() FROM pragma_data_version"));
    if (!q.next())
        throw Error(QStringLiteral("The database gives no data version"));
    return {Connection::openings(), q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// The current upload forms of several orders, read with three statements.
std::map<qint64, std::string> payloadsOf(const std::vector<qint64> &ids)
{
    std::map<qint64, PayloadParts> parts;
    eachRowText(ot::order::table, ot::order::id, ids, [&](const QVariant &id, const std::string &row) {
        parts[id.toLongLong()].transaction = row;
    });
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
    eachRowText(ot::line::table, ot::line::orderId, ids, attach(&PayloadParts::items));
    eachRowText(ot::payment::table, ot::payment::orderId, ids, attach(&PayloadParts::payments));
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
    if (!unchanged.empty())
        sql::run(QStringLiteral("UPDATE ") + ot::order::table + QStringLiteral(" SET ") + ot::order::synced +
                     QStringLiteral(" = 1 WHERE ") + ot::order::id + sql::inList(qsizetype(unchanged.size())),
                 idBinds(unchanged));
    step.after = stampNow();
    tx.commit();
    return step;
}

} // namespace selvane
