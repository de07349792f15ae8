#pragma once

// A small store server for tests and demos. It speaks every endpoint the till uses, records each request
// raw, decodes form bodies by the standard application/x-www-form-urlencoded rules, and can be told per
// path how to answer (status, body bytes, Content-Type, a delay, a slow trickle, a dropped connection).
// It listens on 127.0.0.1 only.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace selvane::fake {

struct Request {
    QByteArray method;                            // "GET", "POST"
    QByteArray path;                              // "/api/", "/api_get/getMenu" (no query)
    QList<QPair<QByteArray, QByteArray>> headers; // as received, names as sent
    QByteArray body;                              // raw bytes
    QList<QPair<QString, QString>> form;          // decoded form fields in order (POST bodies)

    QString formValue(const QString &name) const; // first field of that name, or a null QString
};

struct Response {
    enum class Drop { None, BeforeAnyByte, MidBody };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8"; // empty: no Content-Type header
    QList<QPair<QByteArray, QByteArray>> extraHeaders;          // e.g. {"Location", "http://..."}
    int delayMs = 0;                                            // wait before the first byte
    int trickleChunk = 0;      // >0: send the body in chunks of this many bytes ...
    int trickleIntervalMs = 0; // ... this far apart
    Drop drop = Drop::None;    // close the connection before any byte, or halfway through the body
    bool neverAnswer = false;  // keep the connection open and send nothing at all (a hung server)
    // Notes: the delay also comes before a drop. A trickled answer sends the headers at once and each chunk
    // one interval later (10 bytes in chunks of 2 every 100 ms take 500 ms). A mid-body drop announces the
    // whole body's Content-Length (at least 1) and sends only the first half of it. An extra header named
    // Content-Type, Content-Length or Connection replaces the one the server would write.

    static Response json(const QByteArray &body, int status = 200);
};

class FakeStoreServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeStoreServer(QObject *parent = nullptr);
    ~FakeStoreServer() override;

    // Listens on 127.0.0.1 at the given port (0: the system picks one). False when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // A fixed answer for every request to the path (for "/api/" optionally per form field `post`).
    // Which answer applies: the handler's, when it gives one; else a queued one (the one queued for the
    // request's `post` before the one queued for the path); else a fixed one (same order); else the default
    // behaviour below. Configured answers are sent as they are: a save answered by one is not stored.
    void setResponse(const QByteArray &path, const Response &response);
    void setPostResponse(const QByteArray &postField, const Response &response);
    // Answers taken in turn; when used up, the fixed answer or the default behaviour applies again.
    void queueResponse(const QByteArray &path, const Response &response);
    void queuePostResponse(const QByteArray &postField, const Response &response);
    // Computes the answer from the request (takes precedence over the above when set).
    void setHandler(std::function<std::optional<Response>(const Request &)> handler);
    void clearResponses();

    // Default behaviour without a configured answer (a store with some data):
    //   GET /api_get/getStatus, getPaymentType, getDiscount, getMenu: the configured lists (menu from a JSON
    //       file or text), GET /api_get/getTransactionToday: the transactions saved so far;
    //   POST /api/ post=login: "success" for a known user name and password, else a refusal;
    //   POST /api/ post=save_transaction: stores the transaction, answers {"status":"success"}.
    //   (getTransactionToday answers a JSON array of the saved {transaction, items, payments} objects.)
    //   Form fields are read only from a body whose Content-Type is application/x-www-form-urlencoded;
    //   /api/ answers {"status":"failed","message":...} to an unknown `post` or an unreadable
    //   transaction_data, 404 to an unknown path and 405 to a wrong method.
    void setMenuJson(const QByteArray &menu);
    void setStatusesJson(const QByteArray &statuses);
    void setPaymentTypesJson(const QByteArray &paymentTypes);
    void setDiscountsJson(const QByteArray &discounts);
    void setTransactionsTodayJson(const QByteArray &body);
    void addUser(const QString &username, const QString &password, const QString &id, const QString &name);

    // The `transaction_data` texts stored by the default save_transaction answer, oldest first; a later
    // save of the same `transaction_CODE` replaces the earlier one in place.
    QList<QByteArray> savedTransactions() const;

    QList<Request> requests() const;
    QList<Request> requests(const QByteArray &path) const;
    QList<Request> postRequests(const QByteArray &postField) const;
    void clearRequests();

Q_SIGNALS:
    void requestReceived(const selvane::fake::Request &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace selvane::fake
