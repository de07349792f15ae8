// Sign-in: the till's own accounts first, then the store server within 3 seconds.

#include "services/auth_service.h"
#include "support/sync_fixture.h"

#include <QElapsedTimer>

using namespace selvane;

namespace {
// The plus, ampersand, equals, percent and space all have a meaning in a URL-encoded form, so a
// slip in encoding would change the value that the server reads back.
const QString kServerPassword = QStringLiteral("Rahasia+&=% 1");

// Runs the sign-in coroutine to its end and hands back its result. The temporary AuthService lives
// until the full expression ends, so it outlasts the run. Each call makes a new one; the signed-in
// user is read through the static currentUser() instead.
std::optional<UserModel> signIn(const QString &user, const QString &password)
{
    return test::run(AuthService().authenticate(user, password));
}

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but the calling
// slot runs on.
void verifyNoPassword(const QStringList &log, const QString &password)
{
    for (const QString &line : log)
        QVERIFY2(!line.contains(password), qPrintable(line));
}
} // namespace

// Each test builds its own SyncEnv, so accounts, server answers and log lines from one test or
// data row are not carried into the next. The signed-in user is static, so a test that checks it
// first signs in or sets it.
class TestServerSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localAccountFirst()
    {
        test::SyncEnv env;
        // The server would refuse, and is never asked.
        const auto user = signIn(QStringLiteral("  admin "), QLatin1String(test::TestEnv::kAdminPassword));
        // QVERIFY leaves the slot on failure, so the lines below do not dereference an empty
        // optional.
        QVERIFY(user.has_value());
        // The name was typed with spaces around it, so this also shows that they are trimmed
        // before the lookup.
        QCOMPARE(user->username, QStringLiteral("admin"));
        QCOMPARE(user->role, QStringLiteral("admin"));
        QCOMPARE(AuthService::currentUser()->id, user->id);
        QVERIFY(env.server.requests().isEmpty());
        QVERIFY(env.log().isEmpty());

        // A local user whose password changed on the server still signs in locally.
        env.db.addUser(QStringLiteral("Budi"), QStringLiteral("lama"), QStringLiteral("kasir"),
                       QStringLiteral("budi"));
        // Password and display name both differ from the local account, so the result tells which
        // side answered: "Budi" is local, "Budi S" would be the server's.
        env.server.addUser(QStringLiteral("budi"), QStringLiteral("baru"), QStringLiteral("77"),
                           QStringLiteral("Budi S"));
        const auto budi = signIn(QStringLiteral("budi"), QStringLiteral("lama"));
        QVERIFY(budi.has_value());
        QCOMPARE(budi->name, QStringLiteral("Budi"));
        QVERIFY(env.server.requests().isEmpty());
    }

    void serverUserWithinTheLimit()
    {
        test::SyncEnv env;
        env.server.addUser(QStringLiteral("sari"), kServerPassword, QStringLiteral("41"),
                           QStringLiteral("Sari W"));
        const auto user = signIn(QStringLiteral(" sari  "), kServerPassword);
        QVERIFY(user.has_value());
        QCOMPARE(user->id, QStringLiteral("41"));
        QCOMPARE(user->name, QStringLiteral("Sari W"));
        QCOMPARE(user->username, QStringLiteral("sari"));
        // Neither the account set up above nor a server answer written out in this file carries a
        // role, yet the user must come out as kasir.
        QCOMPARE(user->role, QStringLiteral("kasir"));
        QCOMPARE(AuthService::currentUser()->id, QStringLiteral("41"));
        const auto received = env.server.postRequests("login");
        QCOMPARE(received.size(), 1);
        // The form is an ordered list of pairs, so the checks by index below also fix the order:
        // user name second, password third. The name must arrive trimmed and the password exactly
        // as typed, its inner space included.
        QCOMPARE(received[0].form.size(), 3);
        QCOMPARE(received[0].form[1], qMakePair(QStringLiteral("username"), QStringLiteral("sari")));
        QCOMPARE(received[0].form[2], qMakePair(QStringLiteral("password"), kServerPassword));
        // The server user is not written to the local accounts.
        QCOMPARE(env.db.getAllUsers().size(), 1);
        verifyNoPassword(env.log(), kServerPassword);
    }

    void slowButInTime()
    {
        test::SyncEnv env;
        env.server.addUser(QStringLiteral("sari"), kServerPassword, QStringLiteral("41"),
                           QStringLiteral("Sari W"));
        env.server.setHandler([](const fake::Request &) -> std::optional<fake::Response> {
            fake::Response answer = fake::Response::json(
                R"({"status":"success","data":{"admin_id":"41","admin_name":"Sari W","admin_username":"sari"}})");
            // Half of the 3000 ms limit, which leaves room for a slow machine while still showing
            // that a delayed answer is accepted.
            answer.delayMs = 1500;
            return answer;
        });
        QVERIFY(signIn(QStringLiteral("sari"), kServerPassword).has_value());
    }

    void trickleBeyondThreeSecondsFails()
    {
        test::SyncEnv env;
        // Someone is signed in beforehand so that the last check can tell a user left alone from
        // one cleared or replaced.
        AuthService::setCurrentUser({QStringLiteral("1"), QStringLiteral("Administrator"),
                                     QStringLiteral("admin"), QStringLiteral("admin")});
        // Bytes keep arriving every 100 ms, so no silence-based timeout would ever fire; the whole answer
        // would take about 4.5 seconds.
        fake::Response trickle = fake::Response::json(
            QByteArray(
                R"({"status":"success","data":{"admin_id":"41","admin_name":"Sari W","admin_username":"sari"}})") +
            QByteArray(60, ' '));
        // The JSON alone is 91 bytes, or 31 chunks of 3, which takes about 3 seconds and so sits
        // right at the limit. The 60 trailing spaces, which JSON allows, add 20 chunks and push
        // the end clearly past it.
        trickle.trickleChunk = 3;
        trickle.trickleIntervalMs = 100;
        env.server.setPostResponse("login", trickle);
        // The local check before the request costs a hash verification, as long as the machine makes it: the
        // upper bound is timed from the request's arrival.
        QElapsedTimer clock;
        QElapsedTimer sinceRequest;
        QObject::connect(&env.server, &fake::FakeStoreServer::requestReceived, &env.server, [&sinceRequest] {
            // Only the first request starts the timer; a repeated one would otherwise restart it
            // and hide time already spent.
            if (!sinceRequest.isValid())
                sinceRequest.start();
        });
        clock.start();
        QVERIFY(!signIn(QStringLiteral("sari"), kServerPassword).has_value());
        // Must come before the elapsed times are read, since a QElapsedTimer that was not started
        // gives no meaningful value.
        QVERIFY(sinceRequest.isValid());
        const qint64 elapsed = clock.elapsed();
        // The lower bound shows that the attempt waited for the limit instead of failing early,
        // with 100 ms of slack for timer precision. The upper bound allows one second beyond the
        // limit.
        QVERIFY2(elapsed >= 2900 && sinceRequest.elapsed() < 4000,
                 qPrintable(QStringLiteral("%1 ms in all, %2 ms after the request")
                                .arg(elapsed)
                                .arg(sinceRequest.elapsed())));
        QCOMPARE(env.log(), QStringList{QStringLiteral(
                                "Login Exception: Exception: Server unreachable: no answer within 3000 ms")});
        QCOMPARE(AuthService::currentUser()->id, QStringLiteral("1")); // unchanged by a failure
    }

    // A status of 0 is no HTTP status but the mark for a server that cannot be reached. A
    // well-formed refusal logs one line; an answer that cannot be used logs the error and then the
    // raw body.
    void refusalsAndBadAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("refused with a reason")
            << 200 << QByteArray(R"({"status":"error","message":"Akun dinonaktifkan"})")
            << QStringList{QStringLiteral("Login failed: Akun dinonaktifkan")};
        QTest::newRow("refused without a reason")
            << 200 << QByteArray(R"({"status":"failed"})")
            << QStringList{QStringLiteral("Login failed: Invalid credentials or unknown error.")};
        // The id must be a JSON string: a number is refused, not converted.
        QTest::newRow("admin_id a number")
            << 200
            << QByteArray(
                   R"({"status":"success","data":{"admin_id":41,"admin_name":"S","admin_username":"s"}})")
            << QStringList{
                   QStringLiteral("Login Exception: Exception: UserModel: admin_id must be a string"),
                   QStringLiteral(
                       R"(Raw response body: {"status":"success","data":{"admin_id":41,"admin_name":"S","admin_username":"s"}})")};
        QTest::newRow("data missing")
            << 200 << QByteArray(R"({"status":"success"})")
            << QStringList{QStringLiteral("Login Exception: The sign-in answer has no data object"),
                           QStringLiteral(R"(Raw response body: {"status":"success"})")};
        // The text after the prefix is the JSON library's own message, so a change in its wording
        // would fail this row.
        QTest::newRow("not JSON")
            << 200 << QByteArray("OK")
            << QStringList{QStringLiteral("Login Exception: [json.exception.parse_error.101] parse error at "
                                          "line 1, column 1: syntax "
                                          "error while parsing value - invalid literal; last read: 'O'"),
                           QStringLiteral("Raw response body: OK")};
        // The body is not JSON either, yet no parse error is expected: the status decides before
        // the body is read as JSON.
        QTest::newRow("status 500")
            << 500 << QByteArray("Server sibuk")
            << QStringList{
                   QStringLiteral("HTTP Error 500: Connection established but server returned error."),
                   QStringLiteral("Raw response body: Server sibuk")};
        QTest::newRow("server down")
            << 0 << QByteArray()
            << QStringList{
                   QStringLiteral("Login Exception: Exception: Server unreachable: Connection refused")};
    }
    void refusalsAndBadAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, log);
        test::SyncEnv env;
        if (status == 0)
            env.useDeadServer();
        else
            env.server.setPostResponse("login", fake::Response::json(body, status));
        QVERIFY(!signIn(QStringLiteral("sari"), kServerPassword).has_value());
        // Compares the whole list, so an extra, missing or reordered line fails too.
        QCOMPARE(env.log(), log);
    }

    void localErrorThenServer()
    {
        test::SyncEnv env;
        // Renaming the table makes the local lookup fail with an error, which is different from
        // finding no such user. The sign-in must log it and still go on to the server.
        env.db.exec(QStringLiteral("ALTER TABLE local_users RENAME TO moved_users"));
        env.server.addUser(QStringLiteral("sari"), kServerPassword, QStringLiteral("41"),
                           QStringLiteral("Sari W"));
        QVERIFY(signIn(QStringLiteral("sari"), kServerPassword).has_value());
        QCOMPARE(env.log().size(), 1);
        // Only the prefix is compared, because the rest of the line carries the error's own text.
        QVERIFY2(env.log().first().startsWith(QStringLiteral("Local auth exception: Exception: ")),
                 qPrintable(env.log().first()));
        verifyNoPassword(env.log(), kServerPassword);
    }
};

// Runs the tests under a QCoreApplication, which gives timers and sockets an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestServerSignIn)
#include "test_server_sign_in.moc"
