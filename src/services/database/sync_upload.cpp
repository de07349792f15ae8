// The upload of pending transactions, one request each, under one process-wide guard.

#include "services/database_service.h"
#include "services/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QSqlRecord>

namespace selvane {

namespace {

bool s_isSyncing = false;

// Clears the guard when the upload's frame goes away: at its end, on an error, or when it is destroyed.
struct GuardRelease
{
    ~GuardRelease() { s_isSyncing = false; }
};

// Rows as JSON objects with their members in column order and values of the kind stored.
QList<Json> selectRows(DatabaseService &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db.exec(sql, binds);
    const QSqlRecord record = q.record();
    std::vector<std::string> names;
    names.reserve(size_t(record.count()));
    for (int i = 0; i < record.count(); ++i)
        names.push_back(record.fieldName(i).toStdString());
    QList<Json> rows;
    while (q.next()) {
        Json row = Json::object();
        for (int i = 0; i < int(names.size()); ++i)
            row[names[size_t(i)]] = json::fromVariant(q.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

Json payloadOf(DatabaseService &db, const Json &transaction, qint64 id)
{
    Json items = Json::array();
    for (Json &row : selectRows(db, QStringLiteral("SELECT * FROM cafe_transaction_menu_order "
                                                   "WHERE transaction_menu_order_transaction_ID = ?"),
                                {id}))
        items.push_back(std::move(row));
    Json payments = Json::array();
    for (Json &row : selectRows(db, QStringLiteral("SELECT * FROM cafe_transaction_payment "
                                                   "WHERE transaction_payment_transaction_ID = ?"),
                                {id}))
        payments.push_back(std::move(row));
    return Json{{"transaction", transaction}, {"items", std::move(items)}, {"payments", std::move(payments)}};
}

const QString kSeparator = QString(49, u'-');

} // namespace

bool DatabaseService::isSyncing() { return s_isSyncing; }

Json DatabaseService::transactionPayload(qint64 transactionId)
{
    const QList<Json> rows =
        selectRows(*this, QStringLiteral("SELECT * FROM cafe_transaction WHERE transaction_ID = ?"), {transactionId});
    if (rows.isEmpty())
        return Json::object();
    return payloadOf(*this, rows.first(), transactionId);
}

QCoro::Task<> DatabaseService::syncOrdersToServer()
{
    if (s_isSyncing)
        co_return;
    s_isSyncing = true;
    const GuardRelease release;
    co_await DatabaseService().syncOrdersToServerInternal();
}

QCoro::Task<> DatabaseService::syncOrdersToServerInternal()
{
    DatabaseService db;
    const QList<Json> pending = selectRows(db, QStringLiteral("SELECT * FROM cafe_transaction WHERE is_synced = 0"));
    for (const Json &transaction : pending) {
        const qint64 id = transaction.at("transaction_ID").get<qint64>();
        const QString idText = QString::number(id);
        try {
            const Json data = payloadOf(db, transaction, id);
            const QString dataText = json::dumpCompactText(data);
            // Built outside the co_await expression: GCC 12 cannot keep string literals alive across a
            // suspension.
            StoreClient::Fields fields;
            fields.append({QStringLiteral("post"), QStringLiteral("save_transaction")});
            fields.append({QStringLiteral("transaction_data"), dataText});
            const QString path = QStringLiteral("/api/");
            const StoreResponse response = co_await StoreClient().postForm(path, fields);

            logLine(QStringLiteral("--- Syncing Transaction ") + idText + QStringLiteral(" to Server ---"));
            logLine(QStringLiteral("Payload: ")
                    + json::dumpCompactText(Json{{"post", "save_transaction"}, {"transaction_data", data}}));
            logLine(kSeparator);

            if (response.status != 200) {
                logLine(QStringLiteral("Server Error ") + QString::number(response.status)
                        + QStringLiteral(" for Transaction ") + idText);
                logLine(QStringLiteral("Raw response body: ") + response.textForLog());
                continue;
            }
            const QString body = response.text();
            const QString rawLine = QStringLiteral("Raw response body from server: \"") + body + u'"';
            Json answer;
            try {
                answer = StoreClient::parseJson(body.trimmed());
                if (!answer.is_object())
                    throw ResponseFormatError(QStringLiteral("The answer is not a JSON object"));
            } catch (const ResponseFormatError &e) {
                logLine(QStringLiteral("JSON Parsing Error for Transaction ") + idText + QStringLiteral(": ")
                        + e.message());
                logLine(rawLine);
                continue;
            }
            const auto status = answer.find("status");
            if (status == answer.end() || !status->is_string() || status->get_ref<const std::string &>() != "success")
                continue;
            // A change made while the request was on its way (a void, a settlement) must go out again:
            // mark the row only when it, its lines and its payments are still what was sent.
            DatabaseService now;
            if (now.transactionPayload(id) == data) {
                now.exec(QStringLiteral("UPDATE cafe_transaction SET is_synced = 1 WHERE transaction_ID = ?"), {id});
                logLine(QStringLiteral("Transaction ") + idText + QStringLiteral(" synced successfully."));
            } else {
                logLine(QStringLiteral("Transaction ") + idText
                        + QStringLiteral(" changed while it was being sent; it stays pending for the next upload."));
            }
            logLine(rawLine);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Failed to sync transaction ") + idText + QStringLiteral(": ") + failureText(e));
        }
    }
}

} // namespace selvane
