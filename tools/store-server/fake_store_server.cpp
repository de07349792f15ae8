/*
 * Accepts local TCP connections, reads one HTTP request from each, and answers with a configured
 * or built-in response. Bytes gather in a buffer per connection and are parsed again on each read
 * until the request is complete or bad. A complete request is recorded and announced by a signal
 * before its answer is chosen, so a slot can still change what is sent. The answer then passes to
 * a sender that works through socket guards, timers and signals, because the connection may vanish
 * during a delay or between chunks. Everything runs from Qt's event loop, so nothing is answered
 * unless the owning thread runs one.
 */
#include "fake_store_server.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace selvane::fake {

namespace {

// Applied while the blank line that ends the headers has not arrived; the parser then compares
// everything received so far with this limit.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Compared with the declared Content-Length, so an oversized request is refused before its body
// has been received.
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

// A small store with some data, so that a till started against a bare server has something to show.
const char kDefaultMenu[] = R"({
"1":{"menu_ID":"1","menu_NAME":"Kopi Susu Gula Aren",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"101","menu_pricelist_PRICE":"18.000","variant_ID":"1","variant_NAME":"Es","variant_CODE":"ES"},
 "1":{"menu_pricelist_ID":"102","menu_pricelist_PRICE":"16.000","variant_ID":"2","variant_NAME":"Panas","variant_CODE":"PNS"}},
"2":{"menu_ID":"2","menu_NAME":"Es Teh Manis",
 "0":{"category_ID":"2","category_NAME":"Non-Kopi","menu_pricelist_ID":"201","menu_pricelist_PRICE":"8.000","variant_ID":"3","variant_NAME":"Reguler","variant_CODE":"REG"}},
"3":{"menu_ID":"3","menu_NAME":"Pisang Goreng",
 "0":{"category_ID":"3","category_NAME":"Makanan","menu_pricelist_ID":"301","menu_pricelist_PRICE":"12.000","variant_ID":"4","variant_NAME":"Porsi","variant_CODE":"PRS"}}
})";

// Adjacent literals join into one JSON array, so each piece except the last must end in a comma
// and the last must close the bracket.
const char kDefaultStatuses[] = R"([{"status_ID":"1","status_NAME":"Baru"},)"
                                R"({"status_ID":"2","status_NAME":"Diproses"},)"
                                R"({"status_ID":"3","status_NAME":"Siap diambil"},)"
                                R"({"status_ID":"4","status_NAME":"Selesai"},)"
                                R"({"status_ID":"5","status_NAME":"Dibatalkan"}])";

const char kDefaultPaymentTypes[] =
    R"([{"payment_type_ID":"1","payment_type_NAME":"Cash","payment_type_NOT_DELETED":"1"},)"
    R"({"payment_type_ID":"2","payment_type_NAME":"QRIS","payment_type_NOT_DELETED":"1"},)"
    R"({"payment_type_ID":"3","payment_type_NAME":"Debit BCA","payment_type_NOT_DELETED":"1"}])";

const char kDefaultDiscounts[] =
    R"([{"discount_percentage_ID":"1","discount_percentage_NAME":"Happy Hour","discount_percentage_PERCENT":"20"},)"
    R"({"discount_percentage_ID":"2","discount_percentage_NAME":"Member","discount_percentage_PERCENT":"15"},)"
    R"({"discount_percentage_ID":"3","discount_percentage_NAME":"Karyawan","discount_percentage_PERCENT":"12.5"}])";

// Codes not listed still get a non-empty phrase, so a test can configure any status number and the
// status line keeps its three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Returns -1 for a character that is not a hex digit, which lets the form decoder test a digit
// before using its value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One name or value of a form body: '+' is a space, %XX a byte (a '%' not followed by two hex digits stays as
// it is), and the bytes are read as UTF-8.
QString decodeFormPart(QByteArrayView part)
{
    QByteArray bytes;
    bytes.reserve(part.size());
    // Works on bytes and converts at the end, because one character may span several escapes:
    // "%C3%A9" becomes two bytes and then a single "é".
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 &&
                   hexValue(part[i + 2]) >= 0) {
            // For "%4A" this gives 4 * 16 + 10 = 74, the byte for "J". The index then skips the
            // two digits, and the loop's own step passes the '%'.
            bytes += char(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes);
}

// Splits on '&' and '=' before decoding, so an escaped %26 or %3D stays part of a name or value.
// Order and duplicate names are kept; formValue() later picks the first match.
QList<QPair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &piece : body.split('&')) {
        // Skips the gaps left by an empty body, a doubled '&' or a trailing one, which would
        // otherwise become fields without a name.
        if (piece.isEmpty())
            continue;
        // The first '=' divides the piece, so "a=b=c" gives the name "a" and the value "b=c".
        // Without any '=' the whole piece is the name and the value is empty. The views point into
        // the piece and must not outlive this pass of the loop.
        const qsizetype eq = piece.indexOf('=');
        const QByteArrayView name = eq < 0 ? QByteArrayView(piece) : QByteArrayView(piece).first(eq);
        const QByteArrayView value = eq < 0 ? QByteArrayView() : QByteArrayView(piece).sliced(eq + 1);
        fields.append({decodeFormPart(name), decodeFormPart(value)});
    }
    return fields;
}

// Lets Qt do the quoting and escaping: the text goes into a one-element array, and cutting the
// first and last byte removes the brackets. Compact output matters here, since indented output
// would leave line breaks and spaces around the string.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Builds the refusal body shared by parse errors and store errors. The default status is 200, so a
// refused login or an unknown operation is recognised by "status":"failed" in the body and not by
// the HTTP code.
Response failed(const QByteArray &message, int status = 200)
{
    return Response::json(R"({"status":"failed","message":)" + jsonString(QString::fromUtf8(message)) + '}',
                          status);
}

// HTTP header names are case-insensitive; the media type and the transfer coding are compared
// through this as well.
bool sameName(const QByteArray &a, const char *b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Gives the first header of that name, or nullptr when there is none, so a missing header differs
// from an empty one. The pointer refers into the request's own list and lasts while that list is
// unchanged.
const QByteArray *headerValue(const Request &request, const char *name)
{
    for (const auto &header : request.headers)
        if (sameName(header.first, name))
            return &header.second;
    return nullptr;
}

bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const char *name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto &h) { return sameName(h.first, name); });
}

// The state decides which member counts: the request for Complete, the error for Bad, neither for
// Incomplete. An Incomplete result may already hold a method, path and headers, but the caller
// drops it and parses the whole buffer again after the next read.
struct ParseResult {
    enum { Incomplete, Complete, Bad } state = Incomplete;
    Request request;
    Response error;
};

// Reads one request from the bytes received so far on a connection.
ParseResult parseRequest(const QByteArray &buffer)
{
    ParseResult result;
    // Nothing is interpreted before the blank line is there, so a request line or header cut in
    // two by the network is not mistaken for a bad one.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxHeaderBytes) {
            result.state = ParseResult::Bad;
            result.error = failed("Request header too large", 431);
        }
        return result;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Exactly three parts must come out, so a doubled space yields an empty fourth part and a 400.
    // The target must start with a slash, which rules out absolute URLs.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/') ||
        !requestLine[2].startsWith("HTTP/1.")) {
        result.state = ParseResult::Bad;
        result.error = failed("Bad request line", 400);
        return result;
    }
    Request &request = result.request;
    request.method = requestLine[0];
    // Configured answers and recorded requests are matched by path without the query:
    // "/api_get/getMenu?x=1" becomes "/api_get/getMenu".
    const qsizetype query = requestLine[1].indexOf('?');
    request.path = query < 0 ? requestLine[1] : requestLine[1].left(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Zero means an empty name before the colon, a negative index means no colon at all; both
        // are refused.
        if (colon <= 0) {
            result.state = ParseResult::Bad;
            result.error = failed("Bad header line", 400);
            return result;
        }
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A chunked body has no length announced up front, and the code below finds the body's end by
    // Content-Length alone, so other codings are refused with 501.
    if (const QByteArray *te = headerValue(request, "Transfer-Encoding"); te && !sameName(*te, "identity")) {
        result.state = ParseResult::Bad;
        result.error = failed("Transfer-Encoding is not supported; send a Content-Length", 501);
        return result;
    }
    // Without a Content-Length the body counts as empty, and the request is complete as soon as
    // its headers are.
    qsizetype length = 0;
    if (const QByteArray *cl = headerValue(request, "Content-Length")) {
        bool ok = false;
        length = cl->toLongLong(&ok);
        if (!ok || length < 0) {
            result.state = ParseResult::Bad;
            result.error = failed("Bad Content-Length", 400);
            return result;
        }
        if (length > kMaxBodyBytes) {
            result.state = ParseResult::Bad;
            result.error = failed("Request body too large", 413);
            return result;
        }
    }
    // The four bytes are the CR LF CR LF found above. With the separator at 40 the body starts at
    // 44, and a length of 10 needs a buffer of at least 54 bytes. Bytes beyond the declared length
    // are left out of the body.
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < length)
        return result;
    request.body = buffer.mid(bodyStart, length);
    // Like a standard server, fields are read only from a body declared as a form.
    if (const QByteArray *ct = headerValue(request, "Content-Type")) {
        // Parameters such as a charset follow a semicolon and are cut off before the comparison.
        const QByteArray mediaType = ct->split(';').first().trimmed();
        if (sameName(mediaType, "application/x-www-form-urlencoded"))
            request.form = decodeForm(request.body);
    }
    result.state = ParseResult::Complete;
    return result;
}

// Writes the answer: the delay, then the status line and headers, then the body (in trickled chunks when
// asked), then a close, or an abort where a dropped connection is asked for.
void sendResponse(QTcpSocket *socket, const Response &response)
{
    // Tested before everything else, so a delay, a drop or a body set on the same response has no
    // effect.
    if (response.neverAnswer)
        return; // the socket stays open until the client gives up or the server goes
    // The steps below may run long after this call returns, when the client may have gone and the
    // socket been deleted. The guard turns null in that case, and each step checks it first.
    QPointer<QTcpSocket> guard(socket);
    // abort() throws away bytes still waiting in the socket's write buffer. The half body of a
    // dropped answer must leave first, so the abort happens at once if the flush emptied the
    // buffer, and otherwise when bytesWritten reports nothing left.
    const auto abortWhenWritten = [guard] {
        if (!guard)
            return;
        guard->flush();
        if (guard->bytesToWrite() == 0) {
            guard->abort();
            guard->deleteLater();
            return;
        }
        QObject::connect(guard, &QTcpSocket::bytesWritten, guard, [guard] {
            if (guard && guard->bytesToWrite() == 0) {
                guard->abort();
                guard->deleteLater();
            }
        });
    };

    // Captures the response by value, since the caller's object may be gone by the time a delayed
    // start runs.
    const auto start = [guard, response, abortWhenWritten] {
        if (!guard)
            return;
        // Aborting here, with nothing written, closes the connection without even a status line.
        if (response.drop == Response::Drop::BeforeAnyByte) {
            guard->abort();
            guard->deleteLater();
            return;
        }
        const bool midBody = response.drop == Response::Drop::MidBody;
        // A dropped empty body still has to be announced, or the answer would be complete.
        const qsizetype declared =
            midBody ? std::max<qsizetype>(response.body.size(), 1) : response.body.size();
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        // Generated headers give way to extra ones of the same name, so a test can send a wrong
        // Content-Length without the header appearing twice.
        if (!response.contentType.isEmpty() && !hasHeader(response.extraHeaders, "Content-Type"))
            head += "Content-Type: " + response.contentType + "\r\n";
        if (!hasHeader(response.extraHeaders, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
        // Each connection serves a single request, and this tells the client not to send another
        // one on it.
        if (!hasHeader(response.extraHeaders, "Connection"))
            head += "Connection: close\r\n";
        for (const auto &[name, value] : response.extraHeaders)
            head += name + ": " + value + "\r\n";
        head += "\r\n";

        // Integer division rounds down, so a one-byte body sends nothing before the drop.
        const QByteArray body = midBody ? response.body.left(response.body.size() / 2) : response.body;
        // Shared by the direct and the trickled path, so both end alike. The normal ending uses
        // disconnectFromHost(), which first lets pending bytes go out, unlike abort().
        const auto finish = [guard, midBody, abortWhenWritten] {
            if (!guard)
                return;
            if (midBody)
                abortWhenWritten();
            else
                guard->disconnectFromHost();
        };

        // An empty body has no chunks to wait for, so it takes this path even when a trickle is
        // configured.
        if (response.trickleChunk <= 0 || body.isEmpty()) {
            guard->write(head + body);
            finish();
            return;
        }
        guard->write(head);
        // The socket owns the timer, so a client that leaves early ends the trickle when its
        // socket is deleted.
        auto *timer = new QTimer(guard);
        // Precise: a coarse timer may fire up to 5 % early, and tests count on the pieces' spacing.
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(std::max(0, response.trickleIntervalMs));
        // The lambda is mutable because it keeps its own count of bytes sent between ticks. A
        // 5-byte body in chunks of 2 sends 2, 2 and 1 bytes: mid() shortens the last piece, the
        // count reaches 6, and the third tick stops the timer and ends the connection.
        QObject::connect(
            timer, &QTimer::timeout, guard,
            [guard, timer, body, chunk = response.trickleChunk, sent = qsizetype(0), finish]() mutable {
                guard->write(body.mid(sent, chunk));
                sent += chunk;
                if (sent >= body.size()) {
                    timer->stop();
                    finish();
                }
            });
        timer->start();
    };

    // The socket is the timer's context object, so the delayed start is cancelled if the socket is
    // destroyed first.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, Qt::PreciseTimer, socket, start);
    else
        start();
}

} // namespace

// Names are compared case-sensitively after decoding. The null result lets callers tell a missing
// field apart from one that is present.
QString Request::formValue(const QString &name) const
{
    for (const auto &field : form)
        if (field.first == name)
            return field.second;
    return QString();
}

Response Response::json(const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

// Holds the configured answers, the data of the built-in store and the log of requests. These are
// separate: clearing the answers or the log leaves the store's lists, users and saved transactions
// as they are.
struct FakeStoreServer::Private {
    struct User {
        QString username, password, id, name;
    };

    QTcpServer server;
    // Keyed by path without the query; the post variants are keyed by the UTF-8 value of the form
    // field.
    QHash<QByteArray, Response> fixed;
    QHash<QByteArray, Response> postFixed;
    QHash<QByteArray, QList<Response>> queued;
    QHash<QByteArray, QList<Response>> postQueued;
    std::function<std::optional<Response>(const Request &)> handler;

    QByteArray menu = kDefaultMenu;
    QByteArray statuses = kDefaultStatuses;
    QByteArray paymentTypes = kDefaultPaymentTypes;
    QByteArray discounts = kDefaultDiscounts;
    // While unset, today's transactions are built from the saved ones; once set, this text is
    // served in their place.
    std::optional<QByteArray> transactionsToday;
    QList<User> users;
    QList<QPair<QString, QByteArray>> saved; // (transaction code, transaction_data text)

    // Filled with well-formed requests in the order they were completed. Requests refused by the
    // parser are answered but not listed.
    QList<Request> requests;

    // Not const, because a queued answer is removed when it is used and a default save changes the
    // stored transactions.
    Response answer(const Request &request);
    Response defaultAnswer(const Request &request);
    Response login(const Request &request) const;
    Response saveTransaction(const Request &request);
};

// Which answer applies: the handler's; else a queued answer (for /api/ the one queued for the request's
// `post` before the one queued for the path); else a fixed one (in the same order); else the store's own.
Response FakeStoreServer::Private::answer(const Request &request)
{
    // A handler that returns no value lets the request fall through to the queues, the fixed
    // answers and the store, so it can deal with selected requests alone.
    if (handler) {
        if (std::optional<Response> response = handler(request))
            return *response;
    }
    const bool api = request.path == "/api/";
    const QByteArray post = request.formValue(QStringLiteral("post")).toUtf8();
    if (api) {
        // The list stays in the hash after its last answer is taken, so an empty one has to be
        // passed over here.
        if (auto it = postQueued.find(post); it != postQueued.end() && !it->isEmpty())
            return it->takeFirst();
    }
    // Both queues come before both fixed tables: an answer queued for "/api/" wins over a fixed
    // one for post=login.
    if (auto it = queued.find(request.path); it != queued.end() && !it->isEmpty())
        return it->takeFirst();
    if (api) {
        if (auto it = postFixed.constFind(post); it != postFixed.constEnd())
            return *it;
    }
    if (auto it = fixed.constFind(request.path); it != fixed.constEnd())
        return *it;
    return defaultAnswer(request);
}

Response FakeStoreServer::Private::defaultAnswer(const Request &request)
{
    if (request.path == "/api/") {
        if (request.method != "POST")
            return failed("Method not allowed", 405);
        const QString post = request.formValue(QStringLiteral("post"));
        if (post == QLatin1String("login"))
            return login(request);
        if (post == QLatin1String("save_transaction"))
            return saveTransaction(request);
        return failed("Unknown operation");
    }
    // The table holds member pointers, not data, so one static copy serves all instances and a
    // list changed by a setter shows in the next answer.
    static const QHash<QByteArray, QByteArray Private::*> lists = {
        {"/api_get/getMenu", &Private::menu},
        {"/api_get/getStatus", &Private::statuses},
        {"/api_get/getPaymentType", &Private::paymentTypes},
        {"/api_get/getDiscount", &Private::discounts},
    };
    const auto list = lists.constFind(request.path);
    const bool today = request.path == "/api_get/getTransactionToday";
    // The path is checked before the method, so an unknown path gets 404 whatever the method, and
    // a known one gets 405 for anything but GET.
    if (list == lists.constEnd() && !today)
        return failed("Not found", 404);
    if (request.method != "GET")
        return failed("Method not allowed", 405);
    if (list != lists.constEnd())
        return Response::json(this->*(*list));
    if (transactionsToday)
        return Response::json(*transactionsToday);
    QByteArrayList texts;
    for (const auto &entry : saved)
        texts.append(entry.second);
    // Joins the stored texts without parsing them again. This yields a valid array because
    // saveTransaction() accepts only texts that parse as JSON objects; with nothing saved it is
    // "[]".
    return Response::json('[' + texts.join(',') + ']');
}

Response FakeStoreServer::Private::login(const Request &request) const
{
    const QString username = request.formValue(QStringLiteral("username"));
    const QString password = request.formValue(QStringLiteral("password"));
    for (const User &user : users) {
        // A null QString compares equal to an empty one, so the null test keeps a request without
        // a username field from matching an account whose name is empty.
        if (user.username == username && user.password == password && !username.isNull()) {
            return Response::json(R"({"status":"success","data":{"admin_id":)" + jsonString(user.id) +
                                  R"(,"admin_name":)" + jsonString(user.name) + R"(,"admin_username":)" +
                                  jsonString(user.username) + "}}");
        }
    }
    return failed("Username atau password salah");
}

Response FakeStoreServer::Private::saveTransaction(const Request &request)
{
    // The text is stored as received after form decoding; the parsed document serves to check it
    // and to find its code.
    const QByteArray text = request.formValue(QStringLiteral("transaction_data")).toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject() || !document.object().value(QLatin1String("transaction")).isObject())
        return failed("Invalid transaction_data");
    // toString() gives an empty string when the code is missing or is not a JSON string, so a
    // numeric code counts as no code.
    const QString code = document.object()
                             .value(QLatin1String("transaction"))
                             .toObject()
                             .value(QLatin1String("transaction_CODE"))
                             .toString();
    // Saving codes A, B and A again leaves two entries, with the new A still first. Transactions
    // without a code never match and are always appended, so they do not overwrite each other.
    const auto same = std::find_if(saved.begin(), saved.end(), [&code](const auto &entry) {
        return !code.isEmpty() && entry.first == code;
    });
    if (same != saved.end())
        same->second = text;
    else
        saved.append({code, text});
    return Response::json(R"({"status":"success"})");
}

FakeStoreServer::FakeStoreServer(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    connect(&d->server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so the loop takes
        // them until none is left.
        while (QTcpSocket *socket = d->server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Shared pointers give each connection its own buffer and flag, which live as long as
            // the lambda connected to its socket.
            auto buffer = std::make_shared<QByteArray>();
            auto handled = std::make_shared<bool>(false);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, handled] {
                *buffer += socket->readAll();
                // Set once the request is complete or bad, so later bytes on the connection cannot
                // start a second answer while the first is delayed or trickling.
                if (*handled)
                    return;
                ParseResult parsed = parseRequest(*buffer);
                if (parsed.state == ParseResult::Incomplete)
                    return;
                *handled = true;
                if (parsed.state == ParseResult::Bad) {
                    sendResponse(socket, parsed.error);
                    return;
                }
                d->requests.append(parsed.request);
                // A slot may destroy the socket, or the whole server with it, since the sockets
                // are children of the QTcpServer. The guard is checked before the socket or the
                // private data is used again.
                QPointer<QTcpSocket> alive(socket);
                Q_EMIT requestReceived(parsed.request);
                if (alive)
                    sendResponse(socket, d->answer(parsed.request));
            });
        }
    });
}

// Defined here because the unique_ptr needs the complete Private type to delete it, and the header
// only declares that type.
FakeStoreServer::~FakeStoreServer() = default;

bool FakeStoreServer::listen(quint16 port) { return d->server.listen(QHostAddress::LocalHost, port); }

quint16 FakeStoreServer::port() const { return d->server.serverPort(); }

// Ask for this after listen() has succeeded, because the port is 0 until then.
QString FakeStoreServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

void FakeStoreServer::setResponse(const QByteArray &path, const Response &response)
{
    // A second call for the same path replaces the first answer, whereas queued answers add up.
    d->fixed.insert(path, response);
}

void FakeStoreServer::setPostResponse(const QByteArray &postField, const Response &response)
{
    d->postFixed.insert(postField, response);
}

void FakeStoreServer::queueResponse(const QByteArray &path, const Response &response)
{
    d->queued[path].append(response);
}

void FakeStoreServer::queuePostResponse(const QByteArray &postField, const Response &response)
{
    d->postQueued[postField].append(response);
}

void FakeStoreServer::setHandler(std::function<std::optional<Response>(const Request &)> handler)
{
    d->handler = std::move(handler);
}

// Brings back the built-in behaviour, including for answers still queued; answers already being
// sent go on from their own copy.
void FakeStoreServer::clearResponses()
{
    d->fixed.clear();
    d->postFixed.clear();
    d->queued.clear();
    d->postQueued.clear();
    d->handler = nullptr;
}

// The text is not checked, so a test can serve malformed JSON. This holds for the other list
// setters too.
void FakeStoreServer::setMenuJson(const QByteArray &menu) { d->menu = menu; }

void FakeStoreServer::setStatusesJson(const QByteArray &statuses) { d->statuses = statuses; }

void FakeStoreServer::setPaymentTypesJson(const QByteArray &paymentTypes) { d->paymentTypes = paymentTypes; }

void FakeStoreServer::setDiscountsJson(const QByteArray &discounts) { d->discounts = discounts; }

// savedTransactions() still returns what was saved, even though the endpoint now answers with this
// text.
void FakeStoreServer::setTransactionsTodayJson(const QByteArray &body) { d->transactionsToday = body; }

void FakeStoreServer::addUser(const QString &username, const QString &password, const QString &id,
                              const QString &name)
{
    d->users.append({username, password, id, name});
}

// Transactions answered by a handler or a configured response do not show up here, since they
// never reach saveTransaction().
QList<QByteArray> FakeStoreServer::savedTransactions() const
{
    QList<QByteArray> texts;
    for (const auto &entry : d->saved)
        texts.append(entry.second);
    return texts;
}

QList<Request> FakeStoreServer::requests() const { return d->requests; }

QList<Request> FakeStoreServer::requests(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : d->requests)
        if (request.path == path)
            matching.append(request);
    return matching;
}

// Counts requests whatever answered them, so it also finds saves that were refused or given a
// configured response.
QList<Request> FakeStoreServer::postRequests(const QByteArray &postField) const
{
    QList<Request> matching;
    for (const Request &request : d->requests)
        if (request.path == "/api/" && request.formValue(QStringLiteral("post")).toUtf8() == postField)
            matching.append(request);
    return matching;
}

// Affects the log alone; saved transactions and configured answers remain.
void FakeStoreServer::clearRequests() { d->requests.clear(); }

} // namespace selvane::fake
