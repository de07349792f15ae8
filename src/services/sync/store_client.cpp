#include "services/sync/store_client.h"

#include "utils/app_config.h"
#include "utils/error.h"
#include "utils/json_reader.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace selvane {

QString failureText(const std::exception &e)
{
    if (auto *format = dynamic_cast<const ResponseFormatError *>(&e))
        return format->message();
    return errorText(e);
}

namespace {

enum class Charset { Utf8, Latin1, Ascii };

// The charset named by a Content-Type header, by the store server's rules.
Charset charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray name = param.mid(eq + 1).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        name = name.toLower();
        if (name == "utf-8" || name == "utf8")
            return Charset::Utf8;
        if (name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1" || name == "l1")
            return Charset::Latin1;
        if (name == "us-ascii" || name == "ascii")
            return Charset::Ascii;
        return Charset::Latin1; // a character set that is not among ours
    }
    return mediaType == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

// The bytes a form value carries as they are; every other byte but the space is written as "%XY".
constexpr std::array<bool, 256> kUnreserved = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '*' || c == '-' || c == '.' || c == '_';
    return table;
}();

// Network-layer and protocol failures carry no usable answer even when a status line arrived (a connection
// dropped in the middle of the body, for one); HTTP error statuses are answers.
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return true;
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Failures that mean the server could not be reached at all, as against a connection that broke or an
// exchange that went wrong once the server was reached.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return true;
    default: return false;
    }
}

QString describe(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

// Builds the same value as Json::parse, without its cost on large answers: the parser fills each object
// member by member, and every time an object's member list grows, the members already read (whole records
// of a day's orders) are copied, since their keys cannot be moved. Here members are gathered in a list of
// their own and moved into their object once it is complete. A repeated key keeps its first place and takes
// its last value, as with Json::parse.
class JsonBuilder
{
public:
    using string_t = Json::string_t;

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const string_t &) { return place(Json(value)); }
    bool string(string_t &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        open(true);
        return true;
    }
    bool key(string_t &name)
    {
        Frame &frame = m_frames[m_depth - 1];
        for (size_t i = 0; i < frame.members.size(); ++i) {
            if (frame.members[i].first == name) {
                frame.slot = i;
                return true;
            }
        }
        frame.slot = frame.members.size();
        frame.members.emplace_back(std::move(name), Json());
        return true;
    }
    bool end_object()
    {
        Frame &frame = m_frames[--m_depth];
        Json object(Json::value_t::object);
        auto &members = object.get_ref<Json::object_t &>();
        members.reserve(frame.members.size());
        for (auto &[name, value] : frame.members)
            members.emplace_back(std::move(name), std::move(value));
        frame.members.clear();
        return place(std::move(object));
    }
    bool start_array(std::size_t)
    {
        open(false).array = Json::array();
        return true;
    }
    bool end_array()
    {
        Json array = std::move(m_frames[--m_depth].array);
        return place(std::move(array));
    }
    template <class Exception> bool parse_error(std::size_t, const std::string &, const Exception &e)
    {
        throw e;
    }

    Json take() { return std::move(m_root); }

private:
    struct Frame {
        bool isObject = false;
        std::vector<std::pair<std::string, Json>> members;
        size_t slot = 0; // the member the next value goes to
        Json array;
    };

    // The frame of a new object or array. Frames stay when their value is done, so that the member list of
    // the next object at the same depth reuses the room the last one grew.
    Frame &open(bool isObject)
    {
        if (m_depth == m_frames.size())
            m_frames.emplace_back();
        Frame &frame = m_frames[m_depth++];
        frame.isObject = isObject;
        return frame;
    }

    bool place(Json value)
    {
        if (m_depth == 0) {
            m_root = std::move(value);
        } else if (Frame &frame = m_frames[m_depth - 1]; frame.isObject) {
            frame.members[frame.slot].second = std::move(value);
        } else {
            frame.array.get_ref<Json::array_t &>().push_back(std::move(value));
        }
        return true;
    }

    std::vector<Frame> m_frames;
    size_t m_depth = 0; // frames in use
    Json m_root;
};

std::chrono::milliseconds s_requestDeadline = StoreClient::kStandardDeadline;
StoreAnswerer *s_answerer = nullptr;

} // namespace

QString StoreResponse::text() const { return StoreClient::decodeBody(body, contentType); }

QString StoreResponse::textForLog() const
{
    switch (charsetOf(contentType)) {
    case Charset::Utf8: return QString::fromUtf8(body);
    case Charset::Latin1:
    case Charset::Ascii: break;
    }
    return QString::fromLatin1(body);
}

QString StoreClient::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    switch (charsetOf(contentType)) {
    case Charset::Utf8: {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            throw ResponseFormatError(QStringLiteral("The response body is not valid UTF-8"));
        return text;
    }
    case Charset::Ascii:
        for (const char c : body) {
            if (static_cast<unsigned char>(c) >= 128)
                throw ResponseFormatError(QStringLiteral("The response body is not valid US-ASCII"));
        }
        return QString::fromLatin1(body);
    case Charset::Latin1: break;
    }
    return QString::fromLatin1(body);
}

namespace {
Json parseUtf8(QByteArrayView utf8)
{
    const std::string_view text(utf8.data(), size_t(utf8.size()));
    // Plain JSON, as the server writes it, takes the quick reader; anything it declines (every error
    // among it) is read again by the library's parser, which gives the reasons.
    if (JsonBuilder quick; json::readPlain(text, quick))
        return quick.take();
    // Checked before the parser builds anything: a deep answer must not reach any recursive step.
    if (!json::withinDepth(text))
        throw ResponseFormatError(json::tooDeepMessage());
    try {
        JsonBuilder builder;
        Json::sax_parse(utf8.begin(), utf8.end(), &builder);
        return builder.take();
    } catch (const Json::exception &e) {
        throw ResponseFormatError(QString::fromUtf8(e.what()));
    }
}
} // namespace

Json StoreClient::parseJson(const QString &text) { return parseUtf8(text.toUtf8()); }

Json StoreClient::parseJson(const StoreResponse &response)
{
    if (charsetOf(response.contentType) != Charset::Utf8)
        return parseJson(response.text());
    // The bytes as they came, without the round trip through text: checked as text() checks them, and
    // an initial byte-order mark passed over as text() passes it over.
    QByteArrayView bytes(response.body);
    if (!bytes.isValidUtf8())
        throw ResponseFormatError(QStringLiteral("The response body is not valid UTF-8"));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return parseUtf8(bytes);
}

QByteArray StoreClient::encodeForm(const Fields &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        appendFormComponent(out, name.toUtf8());
        out += '=';
        appendFormComponent(out, value.toUtf8());
    }
    return out;
}

void StoreClient::appendFormComponent(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    // Written through a pointer into room for the longest form (every byte as "%XY"), then cut to size:
    // an order's payload is a thousand bytes and more, and appending them one by one cost more than the
    // rest of its request.
    const qsizetype start = out.size();
    out.resize(start + 3 * utf8.size());
    char *to = out.data() + start;
    for (const char c : utf8) {
        if (kUnreserved[static_cast<unsigned char>(c)]) {
            *to++ = c;
        } else if (c == ' ') {
            *to++ = '+';
        } else {
            const auto b = static_cast<unsigned char>(c);
            *to++ = '%';
            *to++ = hex[b >> 4];
            *to++ = hex[b & 0x0F];
        }
    }
    out.truncate(to - out.constData());
}

QNetworkAccessManager &StoreClient::network()
{
    // Owned by the application object, so that it goes before the event loop's machinery does.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

std::chrono::milliseconds StoreClient::requestDeadline() { return s_requestDeadline; }

void StoreClient::setRequestDeadline(std::chrono::milliseconds deadline) { s_requestDeadline = deadline; }

void StoreClient::setAnswerer(StoreAnswerer *answerer) { s_answerer = answerer; }

StoreClient StoreClient::stoppingAtUnreachable()
{
    StoreClient client;
    client.m_reachability = std::make_shared<Reachability>();
    return client;
}

bool StoreClient::foundUnreachable() const { return m_reachability && m_reachability->unreachable; }

bool StoreClient::gotAnswer() const { return m_reachability && m_reachability->answered; }

bool StoreClient::missedTheServer() const
{
    return foundUnreachable() || (m_reachability && m_reachability->unusableAddress);
}

QCoro::Task<StoreResponse> StoreClient::get(QString path, std::optional<std::chrono::milliseconds> deadline)
{
    const std::chrono::milliseconds limit = deadline.value_or(requestDeadline());
    // The client may be a temporary of the caller's expression: the coroutine keeps its own share.
    co_return co_await send(m_reachability, QByteArrayLiteral("GET"), path, QByteArray(), limit);
}

QCoro::Task<StoreResponse> StoreClient::postForm(QString path, Fields fields,
                                                 std::optional<std::chrono::milliseconds> deadline)
{
    const std::chrono::milliseconds limit = deadline.value_or(requestDeadline());
    co_return co_await send(m_reachability, QByteArrayLiteral("POST"), path, encodeForm(fields), limit);
}

QCoro::Task<StoreResponse> StoreClient::postEncodedForm(QString path, QByteArray body,
                                                        std::optional<std::chrono::milliseconds> deadline)
{
    const std::chrono::milliseconds limit = deadline.value_or(requestDeadline());
    co_return co_await send(m_reachability, QByteArrayLiteral("POST"), path, std::move(body), limit);
}

QCoro::Task<StoreResponse> StoreClient::send(std::shared_ptr<Reachability> reachability, QByteArray method,
                                             QString path, QByteArray body,
                                             std::chrono::milliseconds deadline)
{
    // An address that cannot be used fails every request at once, each with its own log line.
    QUrl url;
    try {
        url = usableUrl(method, path);
    } catch (const ServerUnreachableError &) {
        if (reachability)
            reachability->unusableAddress = true;
        throw;
    }
    if (!reachability)
        co_return co_await exchange(method, url, path, body, deadline);
    if (reachability->unreachable)
        throw ServerUnreachableError(*reachability->unreachable);
    try {
        StoreResponse response = co_await exchange(method, url, path, body, deadline);
        reachability->answered = true;
        co_return response;
    } catch (const ServerUnreachableError &e) {
        if (!reachability->unreachable)
            reachability->unreachable = e.message();
        throw;
    }
}

QUrl StoreClient::usableUrl(const QByteArray &method, const QString &path)
{
    QString base = AppConfig::serverBaseUrl().trimmed();
    if (base.isEmpty()) {
        logLine(
            QStringLiteral("No store server address configured (server/base_url or SELVANE_SERVER_URL); ") +
            describe(method, path) + QStringLiteral(" not sent"));
        throw ServerUnreachableError(
            QStringLiteral("Server unreachable: no store server address configured"));
    }
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + path);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        logLine(QStringLiteral("Store server address is not an http or https address: ") + base + u"; " +
                describe(method, path) + QStringLiteral(" not sent"));
        throw ServerUnreachableError(
            QStringLiteral("Server unreachable: the store server address is not usable"));
    }
    return url;
}

QCoro::Task<StoreResponse> StoreClient::exchange(QByteArray method, QUrl url, QString path, QByteArray body,
                                                 std::chrono::milliseconds deadline)
{
    if (s_answerer)
        co_return s_answerer->answer(method, path, body);

    QNetworkRequest request(url);
    // A redirect is not an answer; neither cookies nor stored credentials travel with our requests.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkAccessManager &manager = network();
    QNetworkReply *reply = nullptr;
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        reply = manager.post(request, body);
    } else {
        reply = manager.get(request);
    }
    // The reply outlives this frame until the event loop deletes it; an awaited reply must not be deleted
    // before it finishes.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });

    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the error names the deadline, so the deadline is kept.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(deadline);

    co_await reply;

    if (*timedOut)
        throw ServerUnreachableError(
            QStringLiteral("Server unreachable: no answer within %1 ms").arg(deadline.count()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isHttpAnswer(reply->error())) {
        const QString message = QStringLiteral("Server unreachable: ") + reply->errorString();
        if (isUnreachable(reply->error()))
            throw ServerUnreachableError(message);
        throw Error(message);
    }

    StoreResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    co_return response;
}

} // namespace selvane
