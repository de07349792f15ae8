#pragma once

#include "utils/error.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace selvane {

// An answer that arrived but cannot be read: bytes invalid in their character set, a body that is not JSON,
// or JSON of the wrong shape. Unlike selvane::Error its text is the message alone, with no "Exception: "
// in front: the log lines put that prefix only on failures to get an answer at all.
class ResponseFormatError : public std::exception
{
public:
    explicit ResponseFormatError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// No exchange with the store server could be had at all: no usable address, the connection refused, the
// host unknown, the network down, or the deadline passed. A request right after it would fare no better,
// so a run of requests stops at it. Its text is that of any other "Server unreachable: ..." error.
class ServerUnreachableError : public Error
{
public:
    using Error::Error;
};

// The text a sync log line shows for a failure: a ResponseFormatError's message as it is, any other error
// by errorText ("Exception: " and its message).
QString failureText(const std::exception &e);

// One answer of the store server: any HTTP status with its body. Only the status 200 is an answer the
// callers read; the others are reported with their body.
struct StoreResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType; // the Content-Type header as received (empty when none)

    // The body as text by the character-set rules of the store server; throws ResponseFormatError when
    // the bytes are not valid in that character set.
    QString text() const;
    // The same, never failing: invalid bytes are replaced. For log lines only.
    QString textForLog() const;
};

// Where requests go instead of the network, when one is installed for the whole process: it answers each
// request at once, without a socket. The fuzz targets of the answer readers install one, so that every input
// runs through the very pull, upload and sign-in code that an answer from the network meets.
class StoreAnswerer
{
public:
    virtual ~StoreAnswerer() = default;
    // The answer to one request, or an exception as from a failed exchange.
    virtual StoreResponse answer(const QByteArray &method, const QString &path, const QByteArray &body) = 0;
};

// The store server's request conventions, in one place: base address from the deployment setting, one
// network access manager for the process, no redirects followed, no credentials, cookies or headers of our
// own. Every request is a coroutine on the UI thread.
//
// A request that gets no HTTP answer (no base address configured, connection refused, connection dropped
// before the whole body arrived, the deadline passed) throws selvane::Error "Server unreachable: ...", as a
// ServerUnreachableError when the server could not be reached at all.
//
// Every request has a wall-clock deadline for the whole exchange: when it passes, the request is aborted
// and fails (a transfer timeout would only measure silence, and a server that trickles bytes or never
// answers would hold its caller for ever). Unless the caller names one, it is requestDeadline().
//
// A default client sends every request on its own. Copies of a client made by stoppingAtUnreachable() share
// what they found: once one of their requests finds the server unreachable (refused, unknown, past its
// deadline), every later request through any of them fails at once with the same error, so that a run of
// steps meets a dead server once instead of waiting out one deadline per step.
class StoreClient
{
public:
    using Fields = QList<QPair<QString, QString>>;

    StoreClient() = default;
    static StoreClient stoppingAtUnreachable();
    // True once a request of this client (or of a copy) found the server unreachable.
    bool foundUnreachable() const;
    // True once the server answered a request of this client (or of a copy), whatever the answer.
    bool gotAnswer() const;
    // True once a request of this client (or of a copy) could not reach the server: unreachable, or no
    // usable address configured.
    bool missedTheServer() const;

    // The deadline of every request that names none. Generous: a slow link still gets its answer, but
    // a server that accepted the connection and went silent releases its caller.
    static constexpr std::chrono::milliseconds kStandardDeadline{30000};
    static std::chrono::milliseconds requestDeadline();
    // Replaces the standard deadline for the rest of the process (tests shorten it; above zero).
    static void setRequestDeadline(std::chrono::milliseconds deadline);

    // GET base + path.
    QCoro::Task<StoreResponse> get(QString path,
                                   std::optional<std::chrono::milliseconds> deadline = std::nullopt);
    // POST base + path with the fields form-encoded (application/x-www-form-urlencoded, UTF-8).
    QCoro::Task<StoreResponse> postForm(QString path, Fields fields,
                                        std::optional<std::chrono::milliseconds> deadline = std::nullopt);

    // The same with the form already encoded.
    QCoro::Task<StoreResponse>
    postEncodedForm(QString path, QByteArray body,
                    std::optional<std::chrono::milliseconds> deadline = std::nullopt);

    // The standard form encoding: UTF-8, then every byte other than A-Z a-z 0-9 * - . _ percent-encoded
    // (so "+", "&", "=", "%" and every non-ASCII byte), a space written as "+".
    static QByteArray encodeForm(const Fields &fields);
    // Appends one name or value, given as UTF-8, in that encoding.
    static void appendFormComponent(QByteArray &out, QByteArrayView utf8);

    // The character-set rules: the charset that Content-Type names (UTF-8, ISO-8859-1 or US-ASCII);
    // application/json without a charset is UTF-8; anything else is ISO-8859-1. Invalid bytes throw
    // ResponseFormatError.
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);

    // Reads JSON text; throws ResponseFormatError with the parser's message.
    static Json parseJson(const QString &text);
    // Reads the JSON text of a body, decoded by the character-set rules; the same value and the same
    // failures as parseJson(response.text()).
    static Json parseJson(const StoreResponse &response);

    // Installs the stand-in for the network (not owned; nullptr, the default, puts the network back). The
    // address checks still come first.
    static void setAnswerer(StoreAnswerer *answerer);

    // The process-wide network access manager (created on first use, owned by the application object).
    static QNetworkAccessManager &network();

private:
    // The first "Server unreachable" text met by a client made by stoppingAtUnreachable() and its copies.
    struct Reachability {
        std::optional<QString> unreachable;
        bool answered = false;
        bool unusableAddress = false;
    };

    static QCoro::Task<StoreResponse> send(std::shared_ptr<Reachability> reachability, QByteArray method,
                                           QString path, QByteArray body, std::chrono::milliseconds deadline);
    // The base address joined with the path; throws ServerUnreachableError (after a log line) when the
    // configured address is missing or not an http(s) address.
    static QUrl usableUrl(const QByteArray &method, const QString &path);
    static QCoro::Task<StoreResponse> exchange(QByteArray method, QUrl url, QString path, QByteArray body,
                                               std::chrono::milliseconds deadline);

    std::shared_ptr<Reachability> m_reachability;
};

} // namespace selvane
