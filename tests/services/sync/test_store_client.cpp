/*
 * Checks how StoreClient carries requests to a store server and how the StoreResponse it hands
 * back becomes text or JSON. Most tests build a test::SyncEnv, give its fake server an answer for
 * one path, drive a get or postForm to its end with test::run, and then compare the response, the
 * requests the server recorded and the log. Statuses such as 302 and 500 come back as ordinary
 * responses, while a failed exchange is thrown as an Error, in some cases a
 * ServerUnreachableError. A slot ending in _data fills the table whose rows feed the slot of the
 * same name.
 */
#include "services/sync/store_client.h"
#include "support/sync_fixture.h"
#include "utils/error.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

using namespace selvane;
using namespace std::chrono_literals;

class TestStoreClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin which decoder the content type selects. UTF-8, named or implied by a JSON type,
    // is strict and rejects malformed bytes; us-ascii rejects bytes above 0x7F; a missing type, a
    // missing charset on another type and an unknown charset fall to Latin-1, which has a
    // character for every byte.
    void decodesByCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // The same four letters in two encodings: the last one is C3 A9 in UTF-8 but the single
        // byte E9 in Latin-1. A lone E9 opens a longer UTF-8 sequence that never continues, so the
        // second array serves as the malformed UTF-8 body.
        const QByteArray eAcuteUtf8 = "caf\xC3\xA9";
        const QByteArray eAcuteLatin1 = "caf\xE9";
        const QString cafe = QString::fromUtf8("caf\xC3\xA9");
        QTest::newRow("utf-8 named") << QByteArray("text/plain; charset=utf-8") << eAcuteUtf8 << true << cafe;
        QTest::newRow("utf-8 quoted, upper case")
            << QByteArray("text/plain; charset=\"UTF-8\"") << eAcuteUtf8 << true << cafe;
        QTest::newRow("utf-8 invalid bytes")
            << QByteArray("application/json; charset=utf-8") << eAcuteLatin1 << false << QString();
        QTest::newRow("json without charset is utf-8")
            << QByteArray("application/json") << eAcuteUtf8 << true << cafe;
        QTest::newRow("json without charset, invalid")
            << QByteArray("application/json") << eAcuteLatin1 << false << QString();
        QTest::newRow("latin-1 named")
            << QByteArray("text/html; charset=ISO-8859-1") << eAcuteLatin1 << true << cafe;
        // Read byte by byte as Latin-1, C3 becomes U+00C3 and A9 becomes U+00A9. The expected text
        // therefore has five characters, written here as the UTF-8 pairs C3 83 and C2 A9.
        QTest::newRow("other type without charset is latin-1")
            << QByteArray("text/plain") << eAcuteUtf8 << true << QString::fromUtf8("caf\xC3\x83\xC2\xA9");
        QTest::newRow("no content type is latin-1") << QByteArray() << eAcuteLatin1 << true << cafe;
        QTest::newRow("unknown charset is latin-1")
            << QByteArray("text/plain; charset=windows-1252") << eAcuteLatin1 << true << cafe;
        QTest::newRow("us-ascii plain") << QByteArray("text/plain; charset=us-ascii") << QByteArray("cafe")
                                        << true << QStringLiteral("cafe");
        QTest::newRow("us-ascii with a high byte")
            << QByteArray("text/plain; charset=US-ASCII") << eAcuteLatin1 << false << QString();
    }
    void decodesByCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        test::SyncEnv env;
        fake::Response answer = fake::Response::json(body);
        answer.contentType = contentType;
        env.server.setResponse("/api_get/getStatus", answer);
        // The request succeeds even when the body cannot be decoded. Decoding happens only in
        // text(), so status and raw bytes are checked for good and bad rows alike before the
        // outcome splits.
        const StoreResponse response = test::run(StoreClient().get(QStringLiteral("/api_get/getStatus")));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, body);
        if (ok)
            QCOMPARE(response.text(), text);
        else
            QVERIFY_THROWS_EXCEPTION(ResponseFormatError, response.text());
    }

    // A body's JSON read straight from its bytes is the JSON of its text, failures included.
    void jsonOfABodyIsThatOfItsText_data()
    {
        // The rows carry no expected result, because the route through text() is the reference for
        // the route through the bytes. A new row needs only a content type and a body.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QByteArray json = "application/json";
        QTest::newRow("byte-order mark first") << json << QByteArray("\xEF\xBB\xBF{\"a\":1}");
        QTest::newRow("byte-order mark inside a string") << json << QByteArray("[\"x\xEF\xBB\xBFy\"]");
        // The key "e" occurs twice within one object, so both routes must agree on which value
        // survives as well as on the nesting.
        QTest::newRow("siblings at the same depth, a repeated key")
            << json << QByteArray(R"([{"a":{"b":1,"c":[2]},"d":3},{"e":{"f":4},"a":5,"e":6},[],{}])");
        // ED A0 80 would encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate") << json << QByteArray("[\"\xED\xA0\x80\"]");
        // C0 AF spells the slash, 2F, in two bytes where one is enough; UTF-8 forbids such
        // overlong forms.
        QTest::newRow("overlong slash") << json << QByteArray("[\"\xC0\xAF\"]");
        QTest::newRow("truncated sequence") << json << QByteArray("[\"caf\xC3\"]");
        // E9 followed by a quote is not UTF-8, so this body parses only if the byte route honours
        // the named charset too.
        QTest::newRow("latin-1 named")
            << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("{\"n\":\"caf\xE9\"}");
        QTest::newRow("not json") << json << QByteArray("{\"a\":");
        // The 600 brackets are also never closed, so both routes must stop with the same message,
        // not merely both fail.
        QTest::newRow("too deep") << json << QByteArray(600, '[');
    }
    void jsonOfABodyIsThatOfItsText()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const StoreResponse response{200, body, contentType};
        // Being generic, the lambda calls parseJson on the decoded text and on the whole response
        // alike. An empty message means success; a failure pairs its message with a default Json.
        const auto read = [](const auto &from) -> std::pair<Json, QString> {
            try {
                return {StoreClient::parseJson(from), QString()};
            } catch (const ResponseFormatError &e) {
                return {Json(), e.message()};
            }
        };
        // response.text() is evaluated before read() is entered, so a decoding failure would slip
        // past the catch inside read(). The outer try turns it into the same kind of pair.
        const auto [fromText, textFailure] = [&]() -> std::pair<Json, QString> {
            try {
                return read(response.text());
            } catch (const ResponseFormatError &e) {
                return {Json(), e.message()};
            }
        }();
        const auto [fromBytes, bytesFailure] = read(response);
        // Comparing messages first settles whether both routes succeeded. If both failed alike,
        // the two default values also dump alike and the next check passes.
        QCOMPARE(bytesFailure, textFailure);
        QCOMPARE(json::dumpCompactText(fromBytes), json::dumpCompactText(fromText));
    }

    void formFieldsArriveIntact()
    {
        test::SyncEnv env;
        // Holds the characters that form encoding gives a meaning of their own (plus, ampersand,
        // equals, percent and space), along with a non-ASCII letter and a date with an offset.
        const QString note = QString::fromUtf8("A+B & C=D 100% caf\xC3\xA9 2025-03-07T10:00:00+07:00");
        const StoreResponse response = test::run(
            StoreClient().postForm(QStringLiteral("/api/"), {{QStringLiteral("post"), QStringLiteral("echo")},
                                                             {QStringLiteral("note"), note}}));
        QCOMPARE(response.status, 200);
        const auto received = env.server.requests("/api/");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().method, QByteArray("POST"));
        QCOMPARE(received.first().formValue(QStringLiteral("note")), note);
        // Decoding correctly would still permit several encodings, so the exact bytes are pinned:
        // a space becomes "+", a real plus %2B, and the accented letter its two UTF-8 bytes
        // %C3%A9. The fields keep the order they were passed in.
        QCOMPARE(
            received.first().body,
            QByteArray("post=echo&note=A%2BB+%26+C%3DD+100%25+caf%C3%A9+2025-03-07T10%3A00%3A00%2B07%3A00"));
    }

    void redirectIsNotFollowed()
    {
        test::SyncEnv env;
        fake::Response redirect = fake::Response::json("");
        redirect.status = 302;
        // The target lies on the same fake server, so a client that followed it would leave a
        // second recorded request and the count of 1 below would fail.
        redirect.extraHeaders = {{"Location", env.server.baseUrl().toUtf8() + "/api_get/getStatus"}};
        env.server.setResponse("/api_get/getMenu", redirect);
        const StoreResponse response = test::run(StoreClient().get(QStringLiteral("/api_get/getMenu")));
        QCOMPARE(response.status, 302);
        QCOMPARE(env.server.requests().size(), 1);
    }

    void errorStatusIsAnAnswer()
    {
        test::SyncEnv env;
        env.server.setResponse("/api_get/getMenu", fake::Response::json("kaput", 500));
        const StoreResponse response = test::run(StoreClient().get(QStringLiteral("/api_get/getMenu")));
        // The 500 is not thrown, and the body, which is not JSON, arrives untouched. Judging the
        // status is left to the caller.
        QCOMPARE(response.status, 500);
        QCOMPARE(response.body, QByteArray("kaput"));
    }

    // A connection that breaks is a failed exchange; a server that cannot be reached at all, or that never
    // answers within the request deadline (the standard one when the caller names none), is unreachable.
    void noAnswerIsUnreachable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("message");
        // Qt's HTTP stack sends a request once more by itself when the connection closes before any byte of
        // the answer; a drop in mid-body is final.
        QTest::newRow("dropped before any byte")
            << "before" << 2 << false << "Server unreachable: Connection closed";
        QTest::newRow("dropped mid-body") << "mid" << 1 << false << "Server unreachable: Connection closed";
        // The 400 ms in the message come from the RequestDeadline in the test body, so the two
        // have to change together.
        QTest::newRow("never answers")
            << "never" << 1 << true << "Server unreachable: no answer within 400 ms";
        QTest::newRow("connection refused")
            << "refused" << 0 << true << "Server unreachable: Connection refused";
    }
    void noAnswerIsUnreachable()
    {
        QFETCH(QString, how);
        QFETCH(int, requests);
        QFETCH(bool, unreachable);
        QFETCH(QString, message);
        test::SyncEnv env;
        // get() is called below without a deadline of its own, so this object, which must live
        // until the request ends, supplies the limit.
        const test::RequestDeadline shortDeadline(400ms);
        fake::Response answer = fake::Response::json(R"([{"status_ID":"1","status_NAME":"Baru"}])");
        answer.drop = how == u"before" ? fake::Response::Drop::BeforeAnyByte
                      : how == u"mid"  ? fake::Response::Drop::MidBody
                                       : fake::Response::Drop::None;
        answer.neverAnswer = how == u"never";
        env.server.setResponse("/api_get/getStatus", answer);
        // Nothing reaches the fake server in this row, so the answer prepared above goes unused
        // and the expected request count is 0.
        if (how == u"refused")
            env.useDeadServer();
        QElapsedTimer clock;
        clock.start();
        try {
            test::run(StoreClient().get(QStringLiteral("/api_get/getStatus")));
            QFAIL("the request must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), message);
            // The cast gives null for an Error of another type, so one comparison checks both
            // directions: the dropped rows must not be reported as unreachable.
            QCOMPARE(dynamic_cast<const ServerUnreachableError *>(&e) != nullptr, unreachable);
        }
        QCOMPARE(env.server.requests().size(), requests);
        // The lower bound leaves 50 ms for timer inaccuracy, and the upper one tolerates a slow
        // machine while still catching a wait that ignored the short deadline.
        if (how == u"never")
            QVERIFY2(clock.elapsed() >= 350 && clock.elapsed() < 3000,
                     qPrintable(QString::number(clock.elapsed())));
    }

    void noBaseAddressFailsAtOnce()
    {
        test::SyncEnv env;
        env.useNoServer();
        QElapsedTimer clock;
        clock.start();
        try {
            test::run(StoreClient().get(QStringLiteral("/api_get/getStatus")));
            QFAIL("must fail without a base address");
        } catch (const Error &e) {
            // text() puts "Exception: " in front, whereas message(), used by the other tests,
            // gives the bare words.
            QCOMPARE(e.text(),
                     QStringLiteral("Exception: Server unreachable: no store server address configured"));
            QVERIFY(dynamic_cast<const ServerUnreachableError *>(&e));
        }
        // Less than a second shows that the missing address is noticed up front and not by running
        // into a deadline.
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(env.log(),
                 QStringList{QStringLiteral("No store server address configured (server/base_url or "
                                            "SELVANE_SERVER_URL); GET /api_get/getStatus not sent")});
        QVERIFY(env.server.requests().isEmpty());
    }

    // The server's address and port are known only at run time, so the rows use the placeholders
    // BASE and PORT, which the test replaces.
    void baseAddressForms_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("usable");
        QTest::newRow("trailing slash") << QStringLiteral("BASE/") << true;
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1:PORT") << false;
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:PORT") << false;
    }
    void baseAddressForms()
    {
        QFETCH(QString, base);
        QFETCH(bool, usable);
        test::SyncEnv env;
        base.replace(QStringLiteral("BASE"), env.server.baseUrl())
            .replace(QStringLiteral("PORT"), QString::number(env.server.port()));
        qputenv("SELVANE_SERVER_URL", base.toUtf8());
        if (usable) {
            QCOMPARE(test::run(StoreClient().get(QStringLiteral("/api_get/getStatus"))).status, 200);
            // The base ends in a slash and the path starts with one; the recorded path proves they
            // were joined without doubling it.
            QCOMPARE(env.server.requests().first().path, QByteArray("/api_get/getStatus"));
        } else {
            QVERIFY_THROWS_EXCEPTION(Error,
                                     test::run(StoreClient().get(QStringLiteral("/api_get/getStatus"))));
            QVERIFY(env.server.requests().isEmpty());
            QCOMPARE(env.log().size(), 1);
            QVERIFY(env.log().first().startsWith(
                QStringLiteral("Store server address is not an http or https address: ")));
        }
    }

    // An https address is used as given: the request goes out over TLS (its first byte opens a TLS
    // handshake record) instead of being refused as an unusable address.
    void httpsAddressGoesOutOverTls()
    {
        test::SyncEnv env;
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&listener, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = listener.nextPendingConnection();
            // The inner lambda takes socket by value because that pointer is a local of the outer
            // lambda and is gone when readyRead fires. received belongs to the test, which
            // outlives the request, so a reference is enough.
            connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] {
                received += socket->readAll();
                socket->abort(); // no TLS here: the client sees the connection fail
            });
        });
        qputenv("SELVANE_SERVER_URL",
                QStringLiteral("https://127.0.0.1:%1").arg(listener.serverPort()).toUtf8());
        try {
            test::run(StoreClient().get(QStringLiteral("/api_get/getStatus"), 5000ms));
            QFAIL("the connection was dropped");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Server unreachable: ")), qPrintable(e.message()));
        }
        QVERIFY(env.log().isEmpty());
        // Must precede the next line, since at(0) on an empty array is out of range.
        QVERIFY(!received.isEmpty());
        QCOMPARE(int(quint8(received.at(0))), 0x16);
    }

    void eventLoopRunsWhileWaiting()
    {
        test::SyncEnv env;
        fake::Response slow = fake::Response::json(R"([])");
        slow.delayMs = 1000;
        env.server.setResponse("/api_get/getStatus", slow);
        int ticks = 0;
        QTimer ticker;
        // A timer with interval 0 fires whenever the event loop has nothing else to do, so ticks
        // measures how freely the loop turned. A wait that blocked the thread for the 1000 ms
        // delay would leave it close to zero.
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        const StoreResponse response = test::run(StoreClient().get(QStringLiteral("/api_get/getStatus")));
        QCOMPARE(response.status, 200);
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY2(ticks > 100, qPrintable(QString::number(ticks)));
    }

    void deadlineAbortsATrickle()
    {
        test::SyncEnv env;
        // At one byte every 20 ms, the 202 bytes take about four seconds, far past the 500 ms
        // limit. Leading spaces are valid JSON whitespace.
        fake::Response trickle = fake::Response::json(QByteArray(200, ' ') + "[]");
        trickle.trickleChunk = 1;
        trickle.trickleIntervalMs = 20; // bytes keep coming: only a wall-clock limit ends this
        env.server.setResponse("/api_get/getStatus", trickle);
        QElapsedTimer clock;
        clock.start();
        try {
            test::run(StoreClient().get(QStringLiteral("/api_get/getStatus"), 500ms));
            QFAIL("the deadline must end the request");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Server unreachable: no answer within 500 ms"));
        }
        QVERIFY(clock.elapsed() >= 450 && clock.elapsed() < 2500);
        // With the standard deadline the same answer arrives whole.
        const StoreResponse whole = test::run(StoreClient().get(QStringLiteral("/api_get/getStatus")));
        QCOMPARE(whole.body.trimmed(), QByteArray("[]"));
    }
};

// Supplies a main with a QCoreApplication, hence an event loop without any GUI. The .moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStoreClient)
#include "test_store_client.moc"
