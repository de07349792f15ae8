#include "services/sync/order_upload.h"

#include "services/database/order_store.h"
#include "services/sync/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace selvane {

namespace {

// The process-wide "an upload is running" flag, held by one object at a time: the object that took it gives
// it back when it goes, whichever way its frame ends (at its end, on an error, or when the upload's
// coroutine is destroyed).
class UploadGuard
{
public:
    UploadGuard() : m_owner(!s_running) { s_running = true; }
    ~UploadGuard()
    {
        if (m_owner)
            s_running = false;
    }
    UploadGuard(const UploadGuard &) = delete;
    UploadGuard &operator=(const UploadGuard &) = delete;

    // False when another upload held the flag already.
    bool owns() const { return m_owner; }
    static bool running() { return s_running; }

private:
    static inline bool s_running = false;
    const bool m_owner;
};

const QString kSeparator = QString(49, u'-');

// How many pending transactions are read from the database at a time.
constexpr size_t kReadAhead = 32;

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
    static inline std::chrono::milliseconds s_maxAge = OrderUpload::kMarkDelay;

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

    // `stamp` is the database's stamp when `sent` was read.
    void add(qint64 id, std::string sent, ReadStamp stamp)
    {
        if (m_rows.empty()) {
            m_age.start();
            m_timer.start(s_maxAge);
        }
        // The batches written since it was read changed only the rows they marked.
        for (const OrderStore::StampStep &step : m_steps) {
            if (stamp == step.before)
                stamp = step.after;
        }
        m_rows.push_back({id, std::move(sent), stamp});
    }

    bool due() const
    {
        return !m_rows.empty() && (int(m_rows.size()) >= kMaxRows || m_age.elapsed() >= s_maxAge.count());
    }

    void flush()
    {
        m_timer.stop();
        if (m_rows.empty())
            return;
        std::vector<OrderStore::Sent> rows;
        rows.swap(m_rows);
        const OrderStore::StampStep step = OrderStore().markUploaded(rows, &logChanged);
        if (!(step.before == step.after))
            m_steps.push_back(step);
    }

    static void logChanged(qint64 id)
    {
        logLine(QStringLiteral("Transaction ") + QString::number(id) +
                QStringLiteral(" changed while it was being sent; it stays pending for the next upload."));
    }

private:
    std::vector<OrderStore::Sent> m_rows;
    std::vector<OrderStore::StampStep> m_steps;
    QElapsedTimer m_age;
    QTimer m_timer;
};

} // namespace

bool OrderUpload::isRunning() { return UploadGuard::running(); }

void OrderUpload::setMarkDelay(std::chrono::milliseconds delay) { MarkBatch::s_maxAge = delay; }

Json OrderUpload::payload(qint64 orderId)
{
    const std::string payload = OrderStore().uploadPayload(orderId);
    return payload.empty() ? Json::object() : Json::parse(payload);
}

QCoro::Task<> OrderUpload::run(StoreClient client)
{
    const UploadGuard guard;
    if (!guard.owns())
        co_return;
    co_await runUnguarded(std::move(client));
}

namespace {

// The pending transactions of one group, read together ahead of their requests; none (each logged) when
// the read fails. A change made after this read is still caught when the marks are written.
std::optional<std::map<qint64, std::string>> readGroup(OrderStore &orders, const std::vector<qint64> &group,
                                                       ReadStamp &stamp)
{
    try {
        return orders.uploadPayloads(group, &stamp);
    } catch (const std::exception &e) {
        for (const qint64 id : group)
            logLine(QStringLiteral("Failed to sync transaction ") + QString::number(id) +
                    QStringLiteral(": ") + failureText(e));
        return std::nullopt;
    }
}

// Whether the server accepted the transaction. The answer's lines join `lines` (the three before them
// already there) and go out together, except when reading the answer throws: the caller adds the failure.
bool accepted(const StoreResponse &response, const QString &idText, QStringList &lines)
{
    if (response.status != 200) {
        lines << QStringLiteral("Server Error ") + QString::number(response.status) +
                     QStringLiteral(" for Transaction ") + idText
              << QStringLiteral("Raw response body: ") + response.textForLog();
        logLines(lines);
        return false;
    }
    const QString body = response.text();
    const QString rawLine = QStringLiteral("Raw response body from server: \"") + body + u'"';
    Json answer;
    try {
        answer = StoreClient::parseJson(body.trimmed());
        if (!answer.is_object())
            throw ResponseFormatError(QStringLiteral("The answer is not a JSON object"));
    } catch (const ResponseFormatError &e) {
        lines << QStringLiteral("JSON Parsing Error for Transaction ") + idText + QStringLiteral(": ") +
                     e.message()
              << rawLine;
        logLines(lines);
        return false;
    }
    const auto status = answer.find("status");
    if (status == answer.end() || !status->is_string() ||
        status->get_ref<const std::string &>() != "success") {
        logLines(lines);
        return false;
    }
    lines << QStringLiteral("Transaction ") + idText + QStringLiteral(" synced successfully.") << rawLine;
    logLines(lines);
    return true;
}

} // namespace

QCoro::Task<> OrderUpload::runUnguarded(StoreClient client)
{
    OrderStore orders;
    const std::vector<qint64> pending = orders.pendingUploadIds();
    MarkBatch marks;
    for (size_t first = 0; first < pending.size(); first += kReadAhead) {
        const std::vector<qint64> group(pending.begin() + qsizetype(first),
                                        pending.begin() +
                                            qsizetype(std::min(first + kReadAhead, pending.size())));
        ReadStamp stamp;
        std::optional<std::map<qint64, std::string>> payloads = readGroup(orders, group, stamp);
        if (!payloads)
            continue;
        for (size_t at = 0; at < group.size(); ++at) {
            const qint64 id = group[at];
            if (marks.due())
                marks.flushLogged();
            const auto found = payloads->find(id);
            if (found == payloads->end())
                continue; // gone since the pending list was read
            std::string &data = found->second;
            const QString idText = QString::number(id);
            QStringList lines;
            bool unreachable = false;
            try {
                const QString dataText = QString::fromStdString(data);
                // The form {post: save_transaction, transaction_data: <the payload>}, encoded from the
                // payload's bytes as they were read. Built outside the co_await expression: GCC 12 cannot
                // keep string literals alive across a suspension.
                QByteArray body = QByteArrayLiteral("post=save_transaction&transaction_data=");
                StoreClient::appendFormComponent(body, QByteArrayView(data.data(), qsizetype(data.size())));
                const QString path = QStringLiteral("/api/");
                const StoreResponse response = co_await client.postEncodedForm(path, std::move(body));

                lines = QStringList{
                    QStringLiteral("--- Syncing Transaction ") + idText + QStringLiteral(" to Server ---"),
                    // The compact form of {"post": "save_transaction", "transaction_data": <the object>}.
                    QStringLiteral(R"(Payload: {"post":"save_transaction","transaction_data":)") + dataText +
                        u'}',
                    kSeparator};
                // Accepted by the server; the mark follows with its batch.
                if (accepted(response, idText, lines))
                    marks.add(id, std::move(data), stamp);
            } catch (const ServerUnreachableError &e) {
                lines << QStringLiteral("Failed to sync transaction ") + idText + QStringLiteral(": ") +
                             failureText(e);
                logLines(lines);
                unreachable = true;
            } catch (const std::exception &e) {
                lines << QStringLiteral("Failed to sync transaction ") + idText + QStringLiteral(": ") +
                             failureText(e);
                logLines(lines);
            }
            if (unreachable) {
                // Every later request would wait out the same deadline or meet the same refusal: they stay
                // pending for the next upload, and the accepted ones are marked on the way out.
                const size_t left = pending.size() - (first + at);
                logLine(QStringLiteral("Upload stopped: the store server cannot be reached; ") +
                        QString::number(left) +
                        QStringLiteral(" pending transactions wait for the next upload."));
                co_return;
            }
        }
    }
}

} // namespace selvane
