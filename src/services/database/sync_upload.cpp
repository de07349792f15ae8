// The upload of pending transactions, one request each, under one process-wide guard.

#include "services/database_service.h"
#include "services/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>

#include <map>
#include <vector>

namespace selvane {

namespace {

bool s_isSyncing = false;

// Clears the guard when the upload's frame goes away: at its end, on an error, or when it is destroyed.
struct GuardRelease
{
    ~GuardRelease() { s_isSyncing = false; }
};

// The rows of an executed query as JSON objects with their members in column order and values of the kind
// stored.
QList<Json> rowsOf(QSqlQuery &q)
{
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

QList<Json> selectRows(DatabaseService &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db.exec(sql, binds);
    return rowsOf(q);
}

// The lines and payments of one transaction at a time, with the two statements prepared once per upload.
class PayloadReader
{
public:
    explicit PayloadReader(DatabaseService &db)
        : m_lines(prepare(db, QStringLiteral("SELECT * FROM cafe_transaction_menu_order "
                                             "WHERE transaction_menu_order_transaction_ID = ?"))),
          m_payments(prepare(db, QStringLiteral("SELECT * FROM cafe_transaction_payment "
                                                "WHERE transaction_payment_transaction_ID = ?")))
    {
    }

    Json payload(const Json &transaction, qint64 id)
    {
        Json items = Json::array();
        for (Json &row : read(m_lines, id))
            items.push_back(std::move(row));
        Json payments = Json::array();
        for (Json &row : read(m_payments, id))
            payments.push_back(std::move(row));
        return Json{{"transaction", transaction}, {"items", std::move(items)}, {"payments", std::move(payments)}};
    }

private:
    static QSqlQuery prepare(DatabaseService &db, const QString &sql)
    {
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw Error(q.lastError().text());
        return q;
    }

    static QList<Json> read(QSqlQuery &q, qint64 id)
    {
        q.bindValue(0, id);
        if (!q.exec())
            throw Error(q.lastError().text());
        QList<Json> rows = rowsOf(q);
        q.finish(); // holds no lock while the request is on its way
        return rows;
    }

    QSqlQuery m_lines;
    QSqlQuery m_payments;
};

// The current payloads of several transactions, read with three statements. Lines and payments keep the
// order in which the database returns them, as when read one transaction at a time.
std::map<qint64, Json> payloadsOf(DatabaseService &db, const std::vector<qint64> &ids)
{
    QStringList marks;
    QVariantList binds;
    for (const qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    const QString in = QStringLiteral(" IN (") + marks.join(u',') + u')';
    std::map<qint64, Json> payloads;
    for (Json &row : selectRows(db, QStringLiteral("SELECT * FROM cafe_transaction WHERE transaction_ID") + in, binds)) {
        const qint64 id = row.at("transaction_ID").get<qint64>();
        payloads[id] = Json{{"transaction", std::move(row)}, {"items", Json::array()}, {"payments", Json::array()}};
    }
    const auto attach = [&](const QString &sql, const char *owner, const char *member) {
        for (Json &row : selectRows(db, sql + in, binds)) {
            const Json &ownerId = row.at(owner);
            if (!ownerId.is_number_integer())
                continue;
            const auto it = payloads.find(ownerId.get<qint64>());
            if (it != payloads.end())
                it->second[member].push_back(std::move(row));
        }
    };
    attach(QStringLiteral("SELECT * FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID"),
           "transaction_menu_order_transaction_ID", "items");
    attach(QStringLiteral("SELECT * FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID"),
           "transaction_payment_transaction_ID", "payments");
    return payloads;
}

const QString kSeparator = QString(49, u'-');

// Accepted transactions waiting for their mark. A commit costs several disk flushes, far more than a request
// to the server, so the marks are written in batches: one database transaction per batch, written once its
// first acceptance is half a second old (by a timer, so also while the next request is still awaiting an
// answer that may never come), before the next request when it holds 200 rows, and always before the
// upload ends (also when it ends with an error or is destroyed). Inside that transaction each row, its
// lines and its payments are compared with what was sent: a change made while the request was on its way
// or since its acceptance (a void, a settlement) keeps the row pending, so that it goes out with the next
// upload. A crash before a batch is written only sends those transactions once more under the same code.
class MarkBatch
{
public:
    static constexpr int kMaxRows = 200;
    static constexpr qint64 kMaxAgeMs = 500;

    MarkBatch()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { flushLogged(); });
    }
    ~MarkBatch() { flushLogged(); }
    MarkBatch(const MarkBatch &) = delete;
    MarkBatch &operator=(const MarkBatch &) = delete;

    // A failure to mark leaves the rows pending (they go again next time); it is logged, not raised.
    void flushLogged() noexcept
    {
        try {
            flush();
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Failed to mark uploaded transactions as synced: ") + failureText(e));
        }
    }

    void add(qint64 id, Json sent)
    {
        if (m_rows.empty()) {
            m_age.start();
            m_timer.start(int(kMaxAgeMs));
        }
        m_rows.push_back({id, std::move(sent)});
    }

    bool due() const { return !m_rows.empty() && (int(m_rows.size()) >= kMaxRows || m_age.elapsed() >= kMaxAgeMs); }

    void flush()
    {
        m_timer.stop();
        if (m_rows.empty())
            return;
        std::vector<Row> rows;
        rows.swap(m_rows);
        std::vector<qint64> ids;
        for (const Row &row : rows)
            ids.push_back(row.id);
        DatabaseService db;
        DatabaseService::Transaction tx(db);
        const std::map<qint64, Json> now = payloadsOf(db, ids);
        for (const Row &row : rows) {
            const auto current = now.find(row.id);
            if (current != now.end() && current->second == row.sent)
                db.exec(QStringLiteral("UPDATE cafe_transaction SET is_synced = 1 WHERE transaction_ID = ?"), {row.id});
            else
                logChanged(row.id);
        }
        tx.commit();
    }

    static void logChanged(qint64 id)
    {
        logLine(QStringLiteral("Transaction ") + QString::number(id)
                + QStringLiteral(" changed while it was being sent; it stays pending for the next upload."));
    }

private:
    struct Row
    {
        qint64 id;
        Json sent;
    };
    std::vector<Row> m_rows;
    QElapsedTimer m_age;
    QTimer m_timer;
};

} // namespace

bool DatabaseService::isSyncing() { return s_isSyncing; }

Json DatabaseService::transactionPayload(qint64 transactionId)
{
    const QList<Json> rows =
        selectRows(*this, QStringLiteral("SELECT * FROM cafe_transaction WHERE transaction_ID = ?"), {transactionId});
    if (rows.isEmpty())
        return Json::object();
    return PayloadReader(*this).payload(rows.first(), transactionId);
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
    if (pending.isEmpty())
        co_return;
    PayloadReader reader(db);
    MarkBatch marks;
    for (const Json &transaction : pending) {
        if (marks.due())
            marks.flushLogged();
        const qint64 id = transaction.at("transaction_ID").get<qint64>();
        const QString idText = QString::number(id);
        try {
            const Json data = reader.payload(transaction, id);
            const QString dataText = json::dumpCompactText(data);
            // Built outside the co_await expression: GCC 12 cannot keep string literals alive across a
            // suspension.
            StoreClient::Fields fields;
            fields.append({QStringLiteral("post"), QStringLiteral("save_transaction")});
            fields.append({QStringLiteral("transaction_data"), dataText});
            const QString path = QStringLiteral("/api/");
            const StoreResponse response = co_await StoreClient().postForm(path, fields);

            logLine(QStringLiteral("--- Syncing Transaction ") + idText + QStringLiteral(" to Server ---"));
            // The compact form of {"post": "save_transaction", "transaction_data": <the object>}.
            logLine(QStringLiteral(R"(Payload: {"post":"save_transaction","transaction_data":)") + dataText + u'}');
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
            // Accepted by the server; the mark follows with its batch.
            marks.add(id, data);
            logLine(QStringLiteral("Transaction ") + idText + QStringLiteral(" synced successfully."));
            logLine(rawLine);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Failed to sync transaction ") + idText + QStringLiteral(": ") + failureText(e));
        }
    }
}

} // namespace selvane
