/*
 * Starts a FakeStoreServer on the loopback interface, sends it real HTTP requests and compares
 * what the client received with what was configured and what the server recorded. The helpers
 * get() and postForm() build a request and pass it to the coroutine send(), which condenses the
 * outcome into a Reply; QCoro::waitFor() blocks the slot but keeps the event loop turning, so
 * client and server can take turns in one thread. Slots that need a split or malformed request
 * write to a bare QTcpSocket instead. Data rows feed the slots whose rule has several cases.
 */
#include "fake_store_server.h"
#include "support/compare.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoroiodevice.h>

#include <memory>

using namespace selvane::fake;
using namespace std::chrono_literals;

// Lets addColumn() and QFETCH carry the enum in a QVariant. The macro has to stand outside every
// namespace and ahead of the first use of the type as a metatype.
Q_DECLARE_METATYPE(selvane::fake::Response::Drop)

namespace {

// Plain copies of what an exchange gave, so a test can go on reading them after send() has
// destroyed the QNetworkReply.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status; // invalid when no status line arrived
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
    int pieces = 0; // how many readyRead signals carried the body
    // Counted from just before the request is handed over until the reply has finished, so it
    // includes connecting.
    qint64 elapsedMs = 0;
};

// The request, method and body are taken by value and live in the coroutine frame, so they stay
// valid across the co_await. The manager is only pointed to and must outlive the task.
QCoro::Task<Reply> send(QNetworkAccessManager *nam, QNetworkRequest request, QByteArray method,
                        QByteArray body)
{
    // Qt 6 follows redirects by default, which would hide the 302 and its Location header from the
    // caller.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(nam->sendCustomRequest(request, method, body));
    auto result = std::make_shared<Reply>();
    // Collects the body as it arrives, because the number of signals shows whether it came bit by
    // bit. Chunks that arrive close together may share one signal, so pieces can be lower than the
    // number of chunks sent. The reply is also the context object, so the connection ends with it.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [result, r = reply.get()] {
        result->body += r->readAll();
        ++result->pieces;
    });
    co_await qCoro(reply.get()).waitForFinished();
    // Picks up bytes not yet read by the handler, without counting a piece. A failed reply may
    // already be closed, and reading a closed device only produces a warning.
    if (reply->isOpen())
        result->body += reply->readAll();
    // Qt reports a status such as 500 as an error too, so tests that care about a broken
    // connection look at both error and status.
    result->error = reply->error();
    result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result->contentType = reply->rawHeader("Content-Type");
    result->location = reply->rawHeader("Location");
    result->elapsedMs = clock.elapsed();
    co_return *result;
}

// Bad JSON only leaves a warning in the test output. The null document returned then yields an
// empty array() or object(), so a caller expecting members fails at its own comparison.
QJsonDocument parsed(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", body.constData());
    return document;
}

} // namespace

// QtTest calls init() and cleanup() around every data row as well as every plain slot. Checks such
// as "exactly one request was recorded" rely on this, since no row sees the traffic of another.
class TestFakeStoreServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeStoreServer> m_server;
    // Declared after the server so that it is also destroyed before it, the same order that
    // cleanup() uses.
    std::unique_ptr<QNetworkAccessManager> m_nam;

    // The base address ends with the port and has no slash, so the path has to begin with one.
    QNetworkRequest request(const QByteArray &path) const
    {
        return QNetworkRequest(QUrl(m_server->baseUrl() + QString::fromUtf8(path)));
    }
    // A request without a URL means "build one from path". A caller that passes its own request,
    // for instance to set a timeout, must already have given it the URL, as path is then ignored.
    Reply get(const QByteArray &path, QNetworkRequest req = {})
    {
        if (req.url().isEmpty())
            req = request(path);
        return QCoro::waitFor(send(m_nam.get(), req, "GET", {}));
    }
    // The body goes out byte for byte, so callers do the percent-encoding themselves. That is what
    // lets the decoding tests send unusual input.
    Reply postForm(const QByteArray &body, const QByteArray &path = "/api/")
    {
        QNetworkRequest req = request(path);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return QCoro::waitFor(send(m_nam.get(), req, "POST", body));
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeStoreServer>();
        // If this fails, init() returns at once and QtTest skips the test function, so no slot
        // runs with m_nam unset.
        QVERIFY(m_server->listen());
        m_nam = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client goes first, so its open connections are closed while the server still exists.
        m_nam.reset();
        m_server.reset();
    }

    void listensOnLoopbackAtAChosenPort()
    {
        QCOMPARE_NE(m_server->port(), 0);
        QCOMPARE(m_server->baseUrl(),
                 QStringLiteral("http://127.0.0.1:") + QString::number(m_server->port()));
        // A failed listen() must leave the object usable: the same server is refused the taken
        // port and then gets a free one.
        FakeStoreServer second;
        QVERIFY(!second.listen(m_server->port())); // taken
        QVERIFY(second.listen());
        QCOMPARE_NE(second.port(), m_server->port());
    }

    void configuredAnswerIsSentAsGiven_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("server error, text") << 500 << QByteArray("oops") << QByteArray("text/plain");
        QTest::newRow("no content type") << 200 << QByteArray(R"({"a":1})") << QByteArray();
        // The byte E9 is "é" in Latin-1 but not valid UTF-8 at this place, so the row fails if the
        // server converts the body to text and back.
        QTest::newRow("latin-1 bytes")
            << 200 << QByteArray("[\"caf\xe9\"]") << QByteArray("application/json; charset=ISO-8859-1");
        QTest::newRow("invalid utf-8 declared utf-8")
            << 200 << QByteArray("[\"\xff\xfe\"]") << QByteArray("application/json; charset=utf-8");
        // Covers an answer with headers only, which has to finish normally with a body of zero
        // bytes.
        QTest::newRow("empty body") << 200 << QByteArray() << QByteArray("application/json");
    }
    void configuredAnswerIsSentAsGiven()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        Response response = Response::json(body, status);
        // Replaces the type that Response::json() filled in. For the empty value the comparison
        // below still works, because rawHeader() returns an empty array for a header that is
        // absent.
        response.contentType = contentType;
        m_server->setResponse("/api_get/getStatus", response);

        const Reply reply = get("/api_get/getStatus");
        QCOMPARE(reply.status.toInt(), status);
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.contentType, contentType);
        // Other paths keep their own behaviour.
        QCOMPARE(get("/api_get/getPaymentType").status.toInt(), 200);
        QVERIFY(parsed(get("/api_get/getPaymentType").body).isArray());
    }

    // Queued answers are used up one by one before the fixed one counts, even though the fixed one
    // is set last here. The four requests therefore get 503, "second", "fixed" and "fixed" again.
    void queuedAnswersComeInTurn()
    {
        m_server->queueResponse("/api_get/getMenu", Response::json("first", 503));
        m_server->queueResponse("/api_get/getMenu", Response::json("second"));
        m_server->setResponse("/api_get/getMenu", Response::json("fixed"));
        QCOMPARE(get("/api_get/getMenu").status.toInt(), 503);
        QCOMPARE(get("/api_get/getMenu").body, QByteArray("second"));
        QCOMPARE(get("/api_get/getMenu").body, QByteArray("fixed"));
        QCOMPARE(get("/api_get/getMenu").body, QByteArray("fixed"));

        // Must remove the fixed answer as well as queued ones. Otherwise the last request of this
        // slot would get "fixed", which does not parse as an object.
        m_server->clearResponses();
        m_server->queueResponse("/api_get/getMenu", Response::json("once"));
        QCOMPARE(get("/api_get/getMenu").body, QByteArray("once"));
        QVERIFY(parsed(get("/api_get/getMenu").body).isObject()); // back to the store's own menu
    }

    // Pins the order of precedence: queued answers come before fixed ones, and among the fixed
    // ones the operation named in the post field comes before the path. The first login takes
    // "login 1" from its queue; the second finds that queue empty and no fixed login answer, so it
    // falls through to "api fixed".
    void postAnswersArePerOperation()
    {
        m_server->queuePostResponse("login", Response::json("login 1"));
        m_server->queueResponse("/api/", Response::json("api 1"));
        m_server->setPostResponse("save_transaction", Response::json("save fixed"));
        m_server->setResponse("/api/", Response::json("api fixed"));
        QCOMPARE(postForm("post=save_transaction").body,
                 QByteArray("api 1")); // the path queue before fixed ones
        QCOMPARE(postForm("post=login").body, QByteArray("login 1"));
        QCOMPARE(postForm("post=login").body, QByteArray("api fixed"));
        QCOMPARE(postForm("post=save_transaction").body, QByteArray("save fixed"));
        QCOMPARE(postForm("post=other").body, QByteArray("api fixed"));

        // The handler comes first where it answers, and leaves the rest to the above.
        m_server->setHandler([](const Request &r) -> std::optional<Response> {
            if (r.formValue(QStringLiteral("username")) == QLatin1String("h"))
                return Response::json("handled", 201);
            return std::nullopt;
        });
        const Reply handled = postForm("post=login&username=h");
        QCOMPARE(handled.status.toInt(), 201);
        QCOMPARE(handled.body, QByteArray("handled"));
        QCOMPARE(postForm("post=login&username=x").body, QByteArray("api fixed"));
    }

    // Each row pairs a raw body with the fields expected from it, as a flat list of names and
    // values. Order matters, and so do fields with an empty name or value.
    void formIsDecodedByTheStandardRules_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("fields"); // name, value, name, value, ...
        const auto list = [](std::initializer_list<const char *> items) {
            QStringList l;
            // The expected texts contain characters outside ASCII, so the literals are read as
            // UTF-8.
            for (const char *i : items)
                l << QString::fromUtf8(i);
            return l;
        };
        QTest::newRow("encoded plus") << QByteArray("note=A%2BB") << list({"note", "A+B"});
        QTest::newRow("plus is space") << QByteArray("note=A+B") << list({"note", "A B"});
        QTest::newRow("offset date") << QByteArray("d=2026-12-15T10%3A00%3A00%2B07%3A00")
                                     << list({"d", "2026-12-15T10:00:00+07:00"});
        QTest::newRow("utf-8 bytes") << QByteArray("n=Es+Teh+%E2%80%93+%C3%A9") << list({"n", "Es Teh – é"});
        // Works only if the body is split at "&" and "=" before the percent codes are decoded.
        // Decoding first would turn a=x%26y%3Dz into two fields, a=x and y=z.
        QTest::newRow("amp and equals inside")
            << QByteArray("a=x%26y%3Dz&b=50%25") << list({"a", "x&y=z", "b", "50%"});
        // The gap between the two "&" yields no field, "flag" without "=" gets an empty value, and
        // "=v" gets an empty name. Five pairs remain.
        QTest::newRow("order kept, empty pieces skipped")
            << QByteArray("post=login&&username=kasir1&flag&=v&password=")
            << list({"post", "login", "username", "kasir1", "flag", "", "", "v", "password", ""});
        // A percent sign without two hex digits after it stays as it is, while the rest is still
        // decoded: in "100%+" the plus becomes a space and the percent sign survives.
        QTest::newRow("stray percent stays")
            << QByteArray("p=100%+&q=%zz%4") << list({"p", "100% ", "q", "%zz%4"});
        QTest::newRow("encoded name") << QByteArray("na%6De=1") << list({"name", "1"});
    }
    void formIsDecodedByTheStandardRules()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fields);
        QCOMPARE(postForm(body).status.toInt(), 200);
        const QList<Request> got = m_server->requests("/api/");
        QCOMPARE(got.size(), 1);
        // Flattens the pairs in the order received, so a single list comparison checks names,
        // values, order and count together.
        QStringList flat;
        for (const auto &[name, value] : got.first().form)
            flat << name << value;
        QCOMPARE(flat, fields);
        QCOMPARE(got.first().body, body);
    }

    // The body here looks like a form, but only the content type decides whether it is parsed.
    // Without parsed fields the server finds no operation and answers "failed".
    void formFieldsNeedAFormBody()
    {
        QNetworkRequest req = request("/api/");
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const Reply reply = QCoro::waitFor(send(m_nam.get(), req, "POST", "post=login&username=a"));
        QVERIFY(m_server->requests().first().form.isEmpty());
        // The check is for a null string, not merely an empty one, so an absent field gives null.
        QVERIFY(m_server->requests().first().formValue(QStringLiteral("post")).isNull());
        QCOMPARE(parsed(reply.body).object().value(QLatin1String("status")).toString(),
                 QStringLiteral("failed"));

        // Parameters of the media type do not matter.
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("Application/X-WWW-Form-Urlencoded; charset=UTF-8"));
        QCoro::waitFor(send(m_nam.get(), req, "POST", "post=login"));
        QCOMPARE(m_server->requests().last().formValue(QStringLiteral("post")), QStringLiteral("login"));
    }

    void redirectCarriesLocation()
    {
        Response redirect = Response::json({}, 302);
        // The redirect has no body, so it carries no content type either.
        redirect.contentType.clear();
        redirect.extraHeaders = {{"Location", m_server->baseUrl().toUtf8() + "/api_get/getStatus"}};
        m_server->setResponse("/api_get/getMenu", redirect);
        const Reply reply = get("/api_get/getMenu");
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QCOMPARE(reply.status.toInt(), 302);
        QCOMPARE(reply.location, m_server->baseUrl().toUtf8() + "/api_get/getStatus");
        QCOMPARE(m_server->requests().size(), 1); // not followed
    }

    // Checks the delay from both sides: a patient client waits at least 400 ms and gets the full
    // answer, an impatient one gives up.
    void delayHoldsBackTheAnswer()
    {
        Response slow = Response::json("[]");
        slow.delayMs = 400;
        m_server->setResponse("/api_get/getDiscount", slow);
        const Reply reply = get("/api_get/getDiscount");
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QCOMPARE(reply.body, QByteArray("[]"));
        QVERIFY2(reply.elapsedMs >= 400, QByteArray::number(reply.elapsedMs).constData());

        // Silence is silence: a transfer timeout shorter than the delay gives up.
        QNetworkRequest req = request("/api_get/getDiscount");
        // The slow answer is fixed, not queued, so this second request meets the same 400 ms of
        // silence and exceeds its limit of 100 ms.
        req.setTransferTimeout(100);
        QVERIFY(get("/api_get/getDiscount", req).error != QNetworkReply::NoError);
    }

    void trickleSendsTheBodyInPieces()
    {
        Response trickle = Response::json("0123456789");
        // Ten bytes in chunks of two make five pieces. A gap of 120 ms stays below the 400 ms
        // transfer timeout, which Qt restarts on progress, while the 600 ms in total exceed it. A
        // client that timed the whole transfer would fail here.
        trickle.trickleChunk = 2;
        trickle.trickleIntervalMs = 120;
        m_server->setResponse("/api_get/getTransactionToday", trickle);
        // Each piece arrives well within the transfer timeout, the whole body well after it.
        QNetworkRequest req = request("/api_get/getTransactionToday");
        req.setTransferTimeout(400);
        const Reply reply = get("/api_get/getTransactionToday", req);
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QCOMPARE(reply.body, QByteArray("0123456789"));
        // Asks for three and not five, since neighbouring pieces may be merged on their way to the
        // client.
        QVERIFY2(reply.pieces >= 3, QByteArray::number(reply.pieces).constData());
        // Five intervals, not the four that lie between five pieces: the time expected is one full
        // interval per piece.
        QVERIFY2(reply.elapsedMs >= 5 * 120, QByteArray::number(reply.elapsedMs).constData());
    }

    // The column headersArrive separates the two kinds of loss: with BeforeAnyByte the client
    // never sees a status line, with MidBody it does and the body then breaks off.
    void droppedConnectionIsANetworkError_data()
    {
        QTest::addColumn<Response::Drop>("drop");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("trickleChunk");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("headersArrive");
        QTest::newRow("before any byte")
            << Response::Drop::BeforeAnyByte << QByteArray(R"({"status":"success"})") << 0 << 0 << false;
        QTest::newRow("before any byte, late")
            << Response::Drop::BeforeAnyByte << QByteArray("[]") << 0 << 200 << false;
        QTest::newRow("mid-body") << Response::Drop::MidBody << QByteArray(R"({"status":"success"})") << 0
                                  << 0 << true;
        QTest::newRow("mid-body, trickled")
            << Response::Drop::MidBody << QByteArray(R"({"status":"success"})") << 3 << 0 << true;
        // There is no body to cut here, yet the client must still see a status line followed by an
        // error, not a complete empty answer.
        QTest::newRow("mid-body, empty body") << Response::Drop::MidBody << QByteArray() << 0 << 0 << true;
    }
    void droppedConnectionIsANetworkError()
    {
        QFETCH(Response::Drop, drop);
        QFETCH(QByteArray, body);
        QFETCH(int, trickleChunk);
        QFETCH(int, delayMs);
        QFETCH(bool, headersArrive);
        Response response = Response::json(body);
        response.drop = drop;
        response.trickleChunk = trickleChunk;
        response.trickleIntervalMs = 20;
        response.delayMs = delayMs;
        // Fixed and not queued, because Qt may send the request twice. A queued answer would be
        // used up by the first attempt and the second would succeed.
        m_server->setPostResponse("save_transaction", response);

        const Reply reply = postForm("post=save_transaction&transaction_data=%7B%7D");
        QVERIFY2(reply.error != QNetworkReply::NoError, QByteArray::number(reply.error).constData());
        QCOMPARE(reply.status.isValid(), headersArrive);
        // At least one byte must be missing: of the 20 bytes of {"status":"success"} at most 19
        // may arrive. For the empty body qMax() raises the bound to 1, so that 0 bytes pass.
        QVERIFY(reply.body.size() < qMax<qsizetype>(body.size(), 1));
        // The request itself was received, whatever became of the answer (Qt's client sends it a second time
        // on its own when the connection closes before any byte of the answer).
        QVERIFY(!m_server->postRequests("save_transaction").isEmpty());
        // The server keeps serving.
        QCOMPARE(get("/api_get/getStatus").status.toInt(), 200);
    }

    // Compares the recorded request with the bytes sent: the body stays percent-encoded as
    // received, and formValue() gives the decoded text beside it.
    void requestsAreRecordedRaw()
    {
        // The spy has to be connected before the first request, as it only sees signals emitted
        // from then on.
        QSignalSpy received(m_server.get(), &FakeStoreServer::requestReceived);
        QNetworkRequest req = request("/api/?from=test");
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        req.setRawHeader("X-Till-Name", "Kasir Depan");
        const QByteArray body = "post=save_transaction&transaction_data=%7B%22transaction%22%3A%7B%7D%7D";
        QCoro::waitFor(send(m_nam.get(), req, "POST", body));
        get("/api_get/getStatus");

        QCOMPARE(received.size(), 2);
        // Holds its own list, so the reference to its first element below stays valid whatever the
        // server does with its record.
        const QList<Request> all = m_server->requests();
        QCOMPARE(all.size(), 2);
        const Request &post = all.first();
        QCOMPARE(post.method, QByteArray("POST"));
        // The request was sent to /api/?from=test; the path is recorded without the query, which
        // is also how it matches the "/api/" entries.
        QCOMPARE(post.path, QByteArray("/api/"));
        QCOMPARE(post.body, body);
        QVERIFY_CONTAINS(post.headers, qMakePair(QByteArray("X-Till-Name"), QByteArray("Kasir Depan")));
        QVERIFY(
            post.headers.contains(qMakePair(QByteArray("Content-Length"), QByteArray::number(body.size()))));
        QCOMPARE(post.formValue(QStringLiteral("transaction_data")), QStringLiteral(R"({"transaction":{}})"));
        // Takes the first argument of the first signal, which shows that the signal carries the
        // complete request including its body.
        QCOMPARE(received.first().first().value<Request>().body, body);

        QCOMPARE(all.last().method, QByteArray("GET"));
        QCOMPARE(m_server->requests("/api_get/getStatus").size(), 1);
        QCOMPARE(m_server->postRequests("save_transaction").size(), 1);
        QCOMPARE(m_server->postRequests("login").size(), 0);
        m_server->clearRequests();
        QVERIFY(m_server->requests().isEmpty());
    }

    // Splits one request inside its headers and again inside its body. The server must keep what
    // it has and wait for the rest, and not treat each read as a whole request.
    void requestArrivingInPiecesIsReadWhole()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(QCoro::waitFor(qCoro(socket).waitForConnected(5000)));
        socket.write("POST /api/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n");
        // Each piece is written out and the server's side of the event loop runs before the next one.
        QVERIFY(socket.flush() || socket.bytesToWrite() == 0);
        QCoreApplication::processEvents();
        // Content-Length announces 10 bytes; "post=l" supplies 6 and the later "ogin" the other 4.
        // With only 6 of them the request must not be recorded yet.
        socket.write("Content-Length: 10\r\n\r\npost=l");
        QVERIFY(socket.flush() || socket.bytesToWrite() == 0);
        QCoreApplication::processEvents();
        QVERIFY(m_server->requests().isEmpty());
        socket.write("ogin");
        QTRY_COMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().formValue(QStringLiteral("post")), QStringLiteral("login"));
        // Waits until the server has answered or closed the connection, so the socket is not
        // destroyed in the middle of the exchange.
        QTRY_VERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.bytesAvailable() > 0);
    }

    void malformedRequestIsRefused()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(QCoro::waitFor(qCoro(socket).waitForConnected(5000)));
        socket.write("NONSENSE\r\n\r\n");
        QByteArray answer;
        // QTRY_VERIFY evaluates its expression repeatedly, so each pass appends what has arrived
        // since the last. The blank line marks the end of the answer's headers.
        QTRY_VERIFY((answer += socket.readAll()).contains("\r\n\r\n"));
        QVERIFY(answer.startsWith("HTTP/1.1 400 "));
        // A request that cannot be parsed is answered with 400 but leaves no entry, unlike the
        // well-formed ones refused with 404 or 405.
        QVERIFY(m_server->requests().isEmpty());
    }

    void signInAgainstAddedUsers_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << QByteArray("post=login&username=sari&password=Kopi+%2B+Teh") << true;
        QTest::newRow("wrong password")
            << QByteArray("post=login&username=sari&password=Kopi+%2B+teh") << false;
        // Three plus signs decode to three spaces, so the password compared is not "Kopi + Teh".
        // Only %2B yields the plus, as in the accepted row.
        QTest::newRow("raw plus is a space")
            << QByteArray("post=login&username=sari&password=Kopi+++Teh") << false;
        QTest::newRow("unknown user")
            << QByteArray("post=login&username=budi&password=Kopi+%2B+Teh") << false;
        QTest::newRow("no fields") << QByteArray("post=login") << false;
    }
    void signInAgainstAddedUsers()
    {
        QFETCH(QByteArray, form);
        QFETCH(bool, accepted);
        // The quotation marks in the display name check that the server escapes text it puts into
        // JSON.
        m_server->addUser(QStringLiteral("sari"), QStringLiteral("Kopi + Teh"), QStringLiteral("7"),
                          QStringLiteral("Sari \"Barista\""));
        const Reply reply = postForm(form);
        // A refused sign-in also has status 200; only the status member of the JSON tells the two
        // outcomes apart.
        QCOMPARE(reply.status.toInt(), 200);
        const QJsonObject answer = parsed(reply.body).object();
        if (accepted) {
            QCOMPARE(answer.value(QLatin1String("status")).toString(), QStringLiteral("success"));
            const QJsonObject data = answer.value(QLatin1String("data")).toObject();
            QCOMPARE(data.value(QLatin1String("admin_id")).toString(), QStringLiteral("7"));
            QCOMPARE(data.value(QLatin1String("admin_name")).toString(), QStringLiteral("Sari \"Barista\""));
            QCOMPARE(data.value(QLatin1String("admin_username")).toString(), QStringLiteral("sari"));
        } else {
            QCOMPARE(answer.value(QLatin1String("status")).toString(), QStringLiteral("failed"));
            QVERIFY(!answer.value(QLatin1String("message")).toString().isEmpty());
            QVERIFY_EXCLUDES(answer, QLatin1String("data"));
        }
    }

    void savedTransactionsAreTodaysTransactions()
    {
        // Posts one transaction and returns the status text of the answer. The encoding is needed
        // because the JSON contains characters with a meaning in forms: the "+" in the note A+B
        // would otherwise arrive as a space.
        const auto save = [this](const QByteArray &json) {
            return parsed(postForm("post=save_transaction&transaction_data=" + json.toPercentEncoding()).body)
                .object()
                .value(QLatin1String("status"))
                .toString();
        };
        QCOMPARE(parsed(get("/api_get/getTransactionToday").body).array().size(), 0);
        const QByteArray first =
            R"({"transaction":{"transaction_CODE":"HI1512000001","transaction_NOTE":"A+B"},"items":[],"payments":[]})";
        const QByteArray second =
            R"({"transaction":{"transaction_CODE":"HI1512000002"},"items":[{"x":1}],"payments":[]})";
        const QByteArray firstAgain =
            R"({"transaction":{"transaction_CODE":"HI1512000001","transaction_VOID_FLAG":1},"items":[],"payments":[]})";
        QCOMPARE(save(first), QStringLiteral("success"));
        QCOMPARE(save(second), QStringLiteral("success"));
        QCOMPARE(m_server->savedTransactions(), (QList<QByteArray>{first, second}));
        // Saving a code again replaces the earlier entry in its old position: the list stays at
        // two, with firstAgain ahead of second.
        QCOMPARE(save(firstAgain), QStringLiteral("success"));
        QCOMPARE(m_server->savedTransactions(), (QList<QByteArray>{firstAgain, second}));
        QCOMPARE(save("not json"), QStringLiteral("failed"));
        // Valid JSON is not enough; without a transaction member it is refused, and the size check
        // below shows that neither refusal was stored.
        QCOMPARE(save(R"({"items":[]})"), QStringLiteral("failed"));
        QCOMPARE(m_server->savedTransactions().size(), 2);

        const QJsonArray today = parsed(get("/api_get/getTransactionToday").body).array();
        QCOMPARE(today.size(), 2);
        const QJsonObject header = today.at(0).toObject().value(QLatin1String("transaction")).toObject();
        QCOMPARE(header.value(QLatin1String("transaction_CODE")).toString(), QStringLiteral("HI1512000001"));
        QCOMPARE(header.value(QLatin1String("transaction_VOID_FLAG")).toInt(), 1);

        // A configured answer is served instead, verbatim.
        m_server->setTransactionsTodayJson(R"({"data":[]})");
        QCOMPARE(get("/api_get/getTransactionToday").body, QByteArray(R"({"data":[]})"));
    }

    void referenceListsHaveTheirShapes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("idMember");
        QTest::addColumn<QString>("nameMember");
        QTest::newRow("statuses") << QByteArray("/api_get/getStatus") << "status_ID"
                                  << "status_NAME";
        QTest::newRow("payment types") << QByteArray("/api_get/getPaymentType") << "payment_type_ID"
                                       << "payment_type_NAME";
        QTest::newRow("discounts") << QByteArray("/api_get/getDiscount") << "discount_percentage_ID"
                                   << "discount_percentage_NAME";
    }
    void referenceListsHaveTheirShapes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, idMember);
        QFETCH(QString, nameMember);
        const Reply reply = get(path);
        QCOMPARE(reply.contentType, QByteArray("application/json; charset=utf-8"));
        const QJsonArray list = parsed(reply.body).array();
        QVERIFY(list.size() >= 3);
        for (const QJsonValue &row : list) {
            // toString() returns an empty string for a JSON number, so this also requires the IDs
            // to be sent as text.
            QVERIFY(!row.toObject().value(idMember).toString().isEmpty());
            QVERIFY(!row.toObject().value(nameMember).toString().isEmpty());
        }
    }

    void menuIsServedAndConfigurable()
    {
        const QJsonObject menu = parsed(get("/api_get/getMenu").body).object();
        QVERIFY(!menu.isEmpty());
        // Iterating over a QJsonObject gives the values without their keys. The member "0" looked
        // up in each is the item's first price entry.
        for (const QJsonValue &item : menu) {
            QVERIFY(item.toObject().value(QLatin1String("menu_NAME")).isString());
            const QJsonObject first = item.toObject().value(QLatin1String("0")).toObject();
            QVERIFY(first.value(QLatin1String("category_ID")).isString());
            QVERIFY(first.value(QLatin1String("menu_pricelist_PRICE")).isString());
        }
        // The setters accept JSON of a different shape from the default lists, and it is served
        // verbatim. This lets a test feed a client an unexpected null, array or object.
        m_server->setMenuJson("null");
        m_server->setStatusesJson("[1]");
        m_server->setPaymentTypesJson("{}");
        m_server->setDiscountsJson("null");
        QCOMPARE(get("/api_get/getMenu").body, QByteArray("null"));
        QCOMPARE(get("/api_get/getStatus").body, QByteArray("[1]"));
        QCOMPARE(get("/api_get/getPaymentType").body, QByteArray("{}"));
        QCOMPARE(get("/api_get/getDiscount").body, QByteArray("null"));
    }

    void demoMenuFileIsAMenu()
    {
        // SELVANE_DEMO_MENU has to be defined by the build as a string literal, since
        // QStringLiteral accepts nothing else.
        QFile file(QStringLiteral(SELVANE_DEMO_MENU));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject menu = parsed(file.readAll()).object();
        QVERIFY(menu.size() >= 5);
        for (const QJsonValue &item : menu) {
            QVERIFY(item.toObject().value(QLatin1String("menu_NAME")).isString());
            int entries = 0;
            // Price entries are recognised by being objects; plain members such as menu_NAME are
            // passed over and not counted.
            for (const QJsonValue &entry : item.toObject())
                if (entry.isObject()) {
                    ++entries;
                    QVERIFY_CONTAINS(entry.toObject(), QLatin1String("menu_pricelist_ID"));
                    QVERIFY_CONTAINS(entry.toObject(), QLatin1String("menu_pricelist_PRICE"));
                }
            QVERIFY(entries >= 1);
            QVERIFY(
                item.toObject().value(QLatin1String("0")).toObject().contains(QLatin1String("category_ID")));
        }
    }

    // An unknown path gives 404, a known path with the wrong method 405. Paths must match exactly:
    // "/api" lacks the final slash and counts as unknown.
    void unknownPathsAndMethods_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api_get/getNothing") << 404;
        QTest::newRow("api without slash") << QByteArray("POST") << QByteArray("/api") << 404;
        QTest::newRow("get on api") << QByteArray("GET") << QByteArray("/api/") << 405;
        QTest::newRow("post on a list") << QByteArray("POST") << QByteArray("/api_get/getMenu") << 405;
    }
    void unknownPathsAndMethods()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QNetworkRequest req = request(path);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // Every row sends the same form body, the GET rows included, so the status depends on
        // method and path alone.
        const Reply reply = QCoro::waitFor(send(m_nam.get(), req, method, "post=login"));
        QCOMPARE(reply.status.toInt(), status);
        QCOMPARE(m_server->requests().size(), 1);
    }
};

// The guiless variant creates a QCoreApplication, enough for the event loop and the network. The
// moc file is included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFakeStoreServer)
#include "test_fake_store_server.moc"
