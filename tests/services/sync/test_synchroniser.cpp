// The synchroniser against the fake store server: a refresh runs its steps in order, a dead server costs one
// deadline for the whole refresh, and "upload soon" gathers its requests into as few uploads as it can.

#include "services/sync/synchroniser.h"
#include "support/sync_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace selvane;

namespace {

using Steps = Synchroniser::Steps;

const QStringList kLocalTables = {QStringLiteral("categories"), QStringLiteral("products"),
                                  QStringLiteral("discounts"), QStringLiteral("payment_types"),
                                  QStringLiteral("order_statuses")};

// The paths the server was asked for, in order ("getMenu", "/api/ save_transaction").
QStringList askedFor(const fake::FakeStoreServer &server)
{
    QStringList paths;
    for (const fake::Request &r : server.requests()) {
        if (r.path.startsWith("/api_get/"))
            paths << QString::fromLatin1(r.path.mid(9));
        else
            paths << QString::fromLatin1(r.path) + u' ' + r.formValue(QStringLiteral("post"));
    }
    return paths;
}

void neverAnswer(fake::FakeStoreServer &server)
{
    server.setHandler([](const fake::Request &) -> std::optional<fake::Response> {
        fake::Response silent;
        silent.neverAnswer = true;
        return silent;
    });
}

qint64 pendingCount(test::Db &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0"))
        .toLongLong();
}

// How many save requests carried each code.
QMap<QString, int> savesPerCode(const fake::FakeStoreServer &server, const QStringList &codes)
{
    QMap<QString, int> perCode;
    for (const fake::Request &r : server.postRequests("save_transaction")) {
        const QString data = r.formValue(QStringLiteral("transaction_data"));
        for (const QString &code : codes)
            if (data.contains(u'"' + code + u'"'))
                ++perCode[code];
    }
    return perCode;
}

} // namespace

class TestSynchroniser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QTRY_VERIFY(!Synchroniser::instance().isUploading()); }

    void healthyServerRunsEveryStepInOrder_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString save = QStringLiteral("/api/ save_transaction");
        QTest::newRow("dashboard") << Synchroniser::salesRefresh()
                                   << QStringList{save,
                                                  QStringLiteral("getTransactionToday"),
                                                  QStringLiteral("getMenu"),
                                                  QStringLiteral("getDiscount"),
                                                  QStringLiteral("getPaymentType"),
                                                  QStringLiteral("getStatus")};
        QTest::newRow("order page") << Synchroniser::catalogueRefresh()
                                    << QStringList{QStringLiteral("getMenu"), QStringLiteral("getDiscount"),
                                                   QStringLiteral("getPaymentType"),
                                                   QStringLiteral("getStatus"), save};
    }

    void healthyServerRunsEveryStepInOrder()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, expected);
        test::SyncEnv env;
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070001")));
        env.server.setStatusesJson(R"([{"status_ID": 9, "status_NAME": "Dari server"}])");
        test::run(Synchroniser::refresh(steps));
        QCOMPARE(askedFor(env.server), expected);
        QCOMPARE(pendingCount(env.db), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM order_statuses")).toInt(), 1);
    }

    // An error answer is not a dead server: the steps after it still ask.
    void errorAnswerDoesNotStopTheRefresh()
    {
        test::SyncEnv env;
        env.server.setResponse("/api_get/getMenu", fake::Response::json("{}", 500));
        env.server.setResponse("/api_get/getDiscount", fake::Response::json("not json"));
        test::run(Synchroniser::refresh(Synchroniser::catalogueRefresh()));
        QCOMPARE(askedFor(env.server),
                 (QStringList{QStringLiteral("getMenu"), QStringLiteral("getDiscount"),
                              QStringLiteral("getPaymentType"), QStringLiteral("getStatus")}));
    }

    // A server that accepts the connection and never answers holds a refresh for one deadline, not one per
    // step; the steps after the silent one keep the local data and the pending orders stay pending.
    void silentServerCostsOneDeadline_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("firstPath");
        QTest::newRow("dashboard") << Synchroniser::salesRefresh() << QStringLiteral("/api/");
        QTest::newRow("order page") << Synchroniser::catalogueRefresh() << QStringLiteral("/api_get/getMenu");
    }

    void silentServerCostsOneDeadline()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, firstPath);
        test::SyncEnv env;
        // Local lists from an earlier pull, and one sale not sent yet.
        test::run(Synchroniser::refresh(Synchroniser::catalogueRefresh()));
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070002")));
        const QStringList before = test::dumpTables(env.db, kLocalTables);
        env.server.clearRequests();
        env.clearLog();

        constexpr std::chrono::milliseconds deadline(400);
        const test::RequestDeadline shortDeadline(deadline);
        neverAnswer(env.server);
        QElapsedTimer clock;
        clock.start();
        test::run(Synchroniser::refresh(steps));
        const qint64 took = clock.elapsed();

        QVERIFY2(took >= deadline.count() && took < 2 * deadline.count(), qPrintable(QString::number(took)));
        QCOMPARE(env.server.requests().size(), 1);
        QCOMPARE(QString::fromLatin1(env.server.requests().first().path), firstPath);
        QCOMPARE(test::dumpTables(env.db, kLocalTables), before);
        QCOMPARE(pendingCount(env.db), 1);
        // Every step said that it fell back, with the error of the silent one.
        const QString unreachable = QStringLiteral("Exception: Server unreachable: no answer within 400 ms");
        const QStringList log = env.log();
        for (const QString &prefix : {QStringLiteral("Menu sync API failed, checking local data: "),
                                      QStringLiteral("Failed to sync transaction "),
                                      QStringLiteral("Upload stopped: the store server cannot be reached")}) {
            QVERIFY2(std::any_of(log.cbegin(), log.cend(),
                                 [&](const QString &line) { return line.startsWith(prefix); }),
                     qPrintable(prefix + u'\n' + log.join(u'\n')));
        }
        QVERIFY2(log.filter(unreachable).size() >= 4, qPrintable(log.join(u'\n')));
    }

    // The status follows every step that asks the server: offline once it cannot be reached (the orders
    // stored meanwhile counted as waiting), online again with nothing waiting once they went out; an error
    // answer is still an answer. Asking again sends the waiting orders.
    void statusFollowsTheServer()
    {
        using Link = Synchroniser::Link;
        test::SyncEnv env;
        Synchroniser &sync = Synchroniser::instance();
        QSignalSpy changed(&sync, &Synchroniser::statusChanged);
        env.useDeadServer();
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070021")));
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070022")));
        test::run(Synchroniser::refresh(Synchroniser::catalogueRefresh()));
        QCOMPARE(sync.status(), (Synchroniser::Status{Link::Offline, 2}));
        QVERIFY(!changed.isEmpty());

        env.useServer();
        env.server.setResponse("/api_get/getStatus", fake::Response::json("{}", 500));
        test::run(Synchroniser::refresh({Synchroniser::Step::Statuses}));
        QCOMPARE(sync.status(), (Synchroniser::Status{Link::Online, 2}));

        env.useDeadServer();
        test::run(Synchroniser::refresh({Synchroniser::Step::Statuses}));
        QCOMPARE(sync.status().link, Link::Offline);
        env.useServer();
        sync.retry();
        QTRY_COMPARE(sync.status(), (Synchroniser::Status{Link::Online, 0}));
        QCOMPARE(env.server.postRequests("save_transaction").size(), 2);
        // With nothing waiting, asking again asks for the smallest list.
        env.useDeadServer();
        sync.retry();
        QTRY_COMPARE(sync.status(), (Synchroniser::Status{Link::Offline, 0}));
    }

    // Requests of one turn make one upload; requests while it runs make one more after it, which sends what
    // the first could not see.
    void uploadSoonGathersRequests()
    {
        test::SyncEnv env;
        const QStringList codes = {QStringLiteral("HI2503070011"), QStringLiteral("HI2503070012"),
                                   QStringLiteral("HI2503070013")};
        fake::Response slow = fake::Response::json(R"({"status":"success"})");
        slow.delayMs = 300;
        env.server.queuePostResponse("save_transaction", slow);
        QSignalSpy finished(&Synchroniser::instance(), &Synchroniser::uploadsFinished);

        test::addTransaction(env.db, test::TxRow(codes.at(0)));
        Synchroniser::instance().uploadSoon();
        Synchroniser::instance().uploadSoon();
        QVERIFY(Synchroniser::instance().isUploading());
        QTRY_COMPARE(env.server.postRequests("save_transaction").size(), 1);
        // Stored while the first upload waits for its answer.
        test::addTransaction(env.db, test::TxRow(codes.at(1)));
        Synchroniser::instance().uploadSoon();
        test::addTransaction(env.db, test::TxRow(codes.at(2)));
        Synchroniser::instance().uploadSoon();

        QVERIFY(finished.wait(5000));
        QCOMPARE(savesPerCode(env.server, codes),
                 (QMap<QString, int>{{codes.at(0), 1}, {codes.at(1), 1}, {codes.at(2), 1}}));
        QCOMPARE(pendingCount(env.db), 0);
        QVERIFY(!Synchroniser::instance().isUploading());
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    // An upload that met a dead server is not followed by another one: the orders wait for the next upload.
    void uploadSoonAfterADeadServerWaitsOneDeadline()
    {
        test::SyncEnv env;
        constexpr std::chrono::milliseconds deadline(300);
        const test::RequestDeadline shortDeadline(deadline);
        neverAnswer(env.server);
        QSignalSpy finished(&Synchroniser::instance(), &Synchroniser::uploadsFinished);
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070021")));
        QElapsedTimer clock;
        clock.start();
        Synchroniser::instance().uploadSoon();
        QTRY_COMPARE(env.server.requests().size(), 1);
        test::addTransaction(env.db, test::TxRow(QStringLiteral("HI2503070022")));
        Synchroniser::instance().uploadSoon();
        QVERIFY(finished.wait(5000));
        const qint64 took = clock.elapsed();
        QVERIFY2(took < 2 * deadline.count(), qPrintable(QString::number(took)));
        QCOMPARE(env.server.requests().size(), 1);
        QCOMPARE(pendingCount(env.db), 2);
    }
};

QTEST_MAIN(TestSynchroniser)
#include "test_synchroniser.moc"
