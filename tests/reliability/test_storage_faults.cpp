// What a café's computer does to the database file: a data folder that cannot be made, a read-only file, a
// full disk, the file locked by another program. A confirmed sale is never lost, a failed one leaves
// nothing behind, and the till says clearly what is wrong.

#include "read_only_path.h"
#include "support/compare.h"
#include "support/saved_orders.h"

#include "services/cart_service.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "utils/error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace selvane;

namespace {

// A small till: the seed catalogue, sales of two lines and one or two payments.
class Till
{
public:
    Till()
    {
        db.savePaymentTypes({paymentType(1, "Cash"), paymentType(2, "EDC")});
        for (const ProductModel &p : db.getProducts())
            m_products.append(std::make_shared<const ProductModel>(p));
    }

    // Saves a sale; on success it is confirmed and remembered with the rows it must have.
    qint64 sell(int serial)
    {
        CartService cart;
        const ProductRef &a = m_products.at(serial % m_products.size());
        const ProductRef &b = m_products.at((serial + 1) % m_products.size());
        cart.addToCart(a, a->defaultPrice(), a->variants.first().code);
        cart.addToCart(a, a->defaultPrice(), a->variants.first().code);
        cart.addToCart(b, b->defaultPrice(), b->variants.first().code);
        QList<Payment> pays{Payment{QStringLiteral("Cash"), cart.total()}};
        if (serial % 2)
            pays.prepend(Payment{QStringLiteral("EDC"), 1000.0});
        test::saveOrder(db, QStringLiteral("HI0101%1").arg(serial, 6, 10, QLatin1Char('0')), cart,
                        QStringLiteral("Tamu"), pays, std::nullopt, QStringLiteral("4"));
        const qint64 id = db.getLastTransactionId().value_or(0);
        confirmed.insert(id, {3, qint64(pays.size())});
        return id;
    }

    qint64 orderCount()
    {
        return test::Db().scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")).toLongLong();
    }

    // The file is sound, every confirmed sale is there with all its rows, and nothing else is.
    void verifyNothingLost()
    {
        QCOMPARE(test::Db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        QCOMPARE(orderCount(), qint64(confirmed.size()));
        for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it) {
            const std::optional<OrderEntry> order = db.getTransactionDetails(it.key());
            QVERIFY2(order, qPrintable(QStringLiteral("order %1 lost").arg(it.key())));
            const qint64 lines =
                test::Db()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_menu_order "
                                           "WHERE transaction_menu_order_transaction_ID = ?"),
                            {it.key()})
                    .toLongLong();
            const qint64 payments =
                test::Db()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_payment "
                                           "WHERE transaction_payment_transaction_ID = ?"),
                            {it.key()})
                    .toLongLong();
            QCOMPARE(lines, it->first);
            QCOMPARE(payments, it->second);
        }
        const qint64 orphans =
            test::Db()
                .scalar(QStringLiteral(
                    "SELECT (SELECT COUNT(*) FROM cafe_transaction_menu_order WHERE "
                    "transaction_menu_order_transaction_ID NOT IN (SELECT transaction_ID FROM "
                    "cafe_transaction)) + (SELECT COUNT(*) FROM cafe_transaction_payment WHERE "
                    "transaction_payment_transaction_ID NOT IN (SELECT transaction_ID FROM "
                    "cafe_transaction))"))
                .toLongLong();
        QCOMPARE(orphans, 0);
    }

    test::TestEnv env;
    DatabaseService db;
    QHash<qint64, std::pair<qint64, qint64>> confirmed; // id -> line rows, payments

private:
    static QVariantMap paymentType(int id, const char *name)
    {
        return {{QStringLiteral("id"), QString::number(id)},
                {QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("payment_type_NOT_DELETED"), 1}};
    }

    QList<ProductRef> m_products;
};

// The largest file this process may write, while the guard lives: past it a write fails as on a full disk
// (the file system answers a short write or EFBIG). It needs no privileges, and unlike a size limit
// inside SQLite it fails the real write path: the journal and the file on disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the default would end the process
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    bool set() const { return m_set; }
    void lift()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_oldHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_oldHandler);
        m_set = false;
        m_oldHandler = SIG_ERR;
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_ERR;
    bool m_set = false;
};

QProcessEnvironment hostEnvironment(const QString &dataHome, const QString &configHome)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    e.insert(QStringLiteral("SELVANE_ADMIN_PASSWORD"), QStringLiteral("Host-Test-Password"));
    e.insert(QStringLiteral("SELVANE_RECOVERY_PIN"), QStringLiteral("97531"));
    e.remove(QStringLiteral("SELVANE_SERVER_URL"));
    return e;
}

} // namespace

class TestStorageFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_workingDir = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(m_workingDir); }

    // A data folder that is known but cannot be made or written is an error that names it; no second file
    // appears in the working directory.
    void unusableDataFolderIsAnError_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("cannot be created: a file stands in the way") << false;
        QTest::newRow("exists but cannot be written") << true;
    }
    void unusableDataFolderIsAnError()
    {
        QFETCH(bool, exists);
        test::TestEnv env;
        const QString work = QDir(env.dir()).filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        QVERIFY(QDir::setCurrent(work));

        std::unique_ptr<test::ReadOnlyPath> readOnly;
        if (exists) {
            qputenv("XDG_DATA_HOME",
                    QFile::encodeName(QDir(env.dir()).filePath(QStringLiteral("locked-data"))));
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QVERIFY(QDir().mkpath(folder));
            readOnly = std::make_unique<test::ReadOnlyPath>(folder);
            if (!readOnly->active())
                QSKIP("no way to make a folder read-only for this user here");
        } else {
            QFile blocker(QDir(env.dir()).filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/data")));
        }
        const QString folder =
            QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

        try {
            DatabaseService().getStoreProfile();
            QFAIL("the store opened without its data folder");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(folder), qPrintable(e.message()));
        }
        QVERIFY_CONTAINS(env.logLines().join(u'\n'), folder);
        QVERIFY(!QFile::exists(QDir(work).filePath(QStringLiteral("selvane.db"))));
    }

    // The till itself stops at start-up with the folder's name, before any screen exists.
    void tillStopsWhenTheDataFolderCannotBeMade()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("work"))));

        QProcess host;
        host.setProcessEnvironment(hostEnvironment(blocker.fileName() + QStringLiteral("/data"),
                                                   dir.filePath(QStringLiteral("config"))));
        host.setWorkingDirectory(dir.filePath(QStringLiteral("work")));
        host.start(QStringLiteral(HOST_PROGRAM), {});
        QVERIFY(host.waitForStarted(10000));
        QSignalSpy finished(&host, &QProcess::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 1);
        const QString err = QString::fromUtf8(host.readAllStandardError());
        QVERIFY2(err.contains(blocker.fileName() + QStringLiteral("/data/Selvane/selvane-pos")),
                 qPrintable(err));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("work/selvane.db"))));
    }

    // A read-only file opens and reads; the start-up check says so, and a sale fails without a trace.
    void readOnlyFileReadsButRefusesSales()
    {
        Till till;
        till.sell(1);
        QVERIFY(till.db.isWritable());
        DatabaseService::closeConnection();

        test::ReadOnlyPath readOnly(till.env.databasePath());
        if (!readOnly.active())
            QSKIP("no way to make a file read-only for this user here");
        QVERIFY(!till.db.isWritable());
        QCOMPARE(till.db.getOrderHistory().size(), 1);
        QVERIFY_THROWS_EXCEPTION(Error, till.sell(2));

        readOnly.release();
        DatabaseService::closeConnection();
        QVERIFY(till.db.isWritable());
        till.sell(3);
        till.verifyNothingLost();
    }

    // A read-only file made before the line notes had a table of their own still shows its orders; the
    // notes table is added once the file can be written again.
    void readOnlyOlderFileStillReads()
    {
        Till till;
        till.sell(1);
        test::Db().exec(QStringLiteral("DROP TABLE cafe_transaction_menu_order_note"));
        DatabaseService::closeConnection();

        test::ReadOnlyPath readOnly(till.env.databasePath());
        if (!readOnly.active())
            QSKIP("no way to make a file read-only for this user here");
        till.env.clearLog();
        QCOMPARE(till.db.getOrderHistory().size(), 1);
        QCOMPARE(till.db.getTransactionDetails(1)->items.size(), 2);
        QCOMPARE(till.env.logLines().size(), 1);
        QVERIFY(till.env.logLines().first().startsWith(
            QStringLiteral("Line notes cannot be kept in this database file: ")));

        readOnly.release();
        DatabaseService::closeConnection();
        till.sell(2);
        QVERIFY(test::Db()
                    .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = "
                                           "'cafe_transaction_menu_order_note'"))
                    .isValid());
        till.verifyNothingLost();
    }

    // The file cannot grow: the sale that needs room fails and leaves nothing; every confirmed sale stays;
    // once there is room again, saving goes on on the same connection.
    void fullDiskFailsOneSaleAndLosesNothing()
    {
        Till till;
        for (int i = 0; i < 5; ++i)
            till.sell(i);
        const QString path = till.env.databasePath();

        FileSizeLimit limit(rlim_t(QFileInfo(path).size()));
        if (!limit.set())
            QSKIP("the file size limit cannot be set here");
        QString failure;
        int serial = 100;
        for (; serial < 5000 && failure.isEmpty(); ++serial) {
            try {
                till.sell(serial);
            } catch (const Error &e) {
                failure = e.message();
            }
        }
        QVERIFY2(!failure.isEmpty(), "the file never filled up");
        qInfo("the file was full after %d more sales: %s", serial - 100, qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("full")) || failure.contains(QStringLiteral("I/O")),
                 qPrintable(failure));
        limit.lift();

        till.verifyNothingLost();
        till.sell(serial + 1);
        till.verifyNothingLost();
        // And after a restart of the till.
        DatabaseService::closeConnection();
        till.verifyNothingLost();
    }

    // Another program holds the file: after the busy wait the sale fails with a clear error, nothing is
    // lost, and it goes through once the other program lets go.
    void lockedFileFailsAfterTheBusyWait()
    {
        Till till;
        till.sell(1);

        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {till.env.databasePath()});
        QVERIFY(holder.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(holder.peek(16).startsWith("held"), 10000);

        QElapsedTimer waited;
        waited.start();
        try {
            till.sell(2);
            QFAIL("saved while another program held the file");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("locked")), qPrintable(e.message()));
            qInfo("refused while locked: %s", qPrintable(e.message()));
        }
        // It waited for the other program before giving up instead of failing at once.
        QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));

        holder.write("release\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        till.verifyNothingLost();
        till.sell(3);
        till.verifyNothingLost();
    }

private:
    QString m_workingDir;
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
