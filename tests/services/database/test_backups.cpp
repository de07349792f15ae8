// Backups of the database file made with SQLite's online backup API, their rotation by the order of making,
// the restore that keeps the replaced file aside, and folders named with any characters.

#include "support/sales_fixture.h"
#include "support/compare.h"
#include "support/run_task.h"

#include "utils/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace selvane;
using namespace std::chrono_literals;

namespace {
// A file opened behind the till's back, closed and forgotten when it goes.
class Raw
{
public:
    explicit Raw(const QString &path)
    {
        static int serial = 0;
        m_name = QStringLiteral("raw-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    ~Raw() { QSqlDatabase::removeDatabase(m_name); }
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    QStringList codes() const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.exec(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction ORDER BY transaction_ID"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    QString m_name;
    bool m_open = false;
};

QStringList storedCodes(test::Db &db)
{
    QStringList out;
    for (const auto &row :
         db.select(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction ORDER BY transaction_ID")))
        out << row.value(QStringLiteral("transaction_CODE")).toString();
    return out;
}

void sell(test::SalesShop &shop, const QString &code)
{
    CartService cart;
    cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
    test::saveOrder(shop.db, code, cart, QStringLiteral("Sari"), test::payments(QStringLiteral("Cash:20000")),
                    std::nullopt, QStringLiteral("4"));
}

// Spoils the closed database file: its header (no database at all) or a page of its tables (damaged).
void spoil(const QString &path, bool header)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    if (header) {
        f.write(QByteArray(100, 'x'));
    } else {
        // Every page after the first holds a table; garbage over them all fails SQLite's quick check.
        const qint64 page = 4096;
        for (qint64 at = page; at + page <= f.size(); at += page) {
            f.seek(at);
            f.write(QByteArray(int(page), '\xa5'));
        }
    }
}
} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A backup taken while a sale is half saved (its transaction open on the till's own connection) is
    // whole, passes the integrity check and holds only the sales that were committed.
    void backupDuringASaveHoldsOnlyCommittedSales()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        shop.db.exec(QStringLiteral("BEGIN"));
        shop.db.exec(
            QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE, transaction_NOT_DELETED) "
                           "VALUES ('HI0305002', 1)"));
        const std::optional<QString> path = shop.db.dailyBackupIfDue();
        shop.db.exec(QStringLiteral("COMMIT"));
        QVERIFY(path);
        QCOMPARE(QFileInfo(*path).dir().absolutePath(),
                 QFileInfo(shop.env.databasePath()).dir().filePath(QStringLiteral("backups")));
        QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("selvane-2025-05-03_14-07-00-n1.db"));
        Raw copy(*path);
        QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(copy.codes(), QStringList{QStringLiteral("HI0305001")});
        QCOMPARE(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_menu_order")).toInt(), 1);
        QCOMPARE(storedCodes(shop.db),
                 (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305002")}));
        QVERIFY(!QFileInfo::exists(*path + QStringLiteral(".part")));
    }

    // A second program holding the file in the middle of its own write (RESERVED lock) does not stop the
    // backup, and its uncommitted rows are not in it.
    void backupWhileAnotherConnectionWrites()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(shop.env.databasePath());
        QVERIFY(other.open());
        {
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('X')")));
            const QString target = QDir(shop.env.dir()).filePath(QStringLiteral("usb/copy.db"));
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            shop.db.backupTo(target);
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            Raw copy(target);
            QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(copy.codes(), QStringList{QStringLiteral("HI0305001")});
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // Backup, more sales, restore: the restored file holds what the backup held, the replaced file is kept
    // aside whole, and the till goes on saving on the reopened connection.
    void restoreRoundTrip()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        const std::optional<QString> backup = shop.db.dailyBackupIfDue();
        QVERIFY(backup);
        sell(shop, QStringLiteral("HI0305002"));
        shop.clock.advance(90min);

        const QString aside = shop.db.restoreBackup(*backup);
        QCOMPARE(QFileInfo(aside).fileName(), QStringLiteral("selvane.db.replaced-2025-05-03_15-37-00"));
        QCOMPARE(storedCodes(shop.db), QStringList{QStringLiteral("HI0305001")});
        Raw replaced(aside);
        QCOMPARE(replaced.codes(), (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305002")}));
        sell(shop, QStringLiteral("HI0305003"));
        QCOMPARE(storedCodes(shop.db),
                 (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305003")}));
        QVERIFY(shop.db.isWritable());
    }

    // A file that is not a sound database of this till refuses to serve as a backup, with the reason, and
    // nothing is replaced.
    void restoreRefusesABadBackup_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << QString() << QStringLiteral("file is not a database");
        QTest::newRow("another program's database")
            << QStringLiteral("DROP TABLE products")
            << QStringLiteral("not a database of this till (no table products)");
        QTest::newRow("an order column missing")
            << QStringLiteral("DROP INDEX idx_transaction_code; ALTER TABLE cafe_transaction DROP COLUMN "
                              "transaction_CODE")
            << QStringLiteral("cafe_transaction has no column transaction_CODE");
        QTest::newRow("a newer schema") << QStringLiteral("PRAGMA user_version = 7")
                                        << QStringLiteral("newer version of the till (schema 7)");
        QTest::newRow("no shifts") << QStringLiteral("DROP TABLE till_shift_order; DROP TABLE till_shift")
                                   << QStringLiteral("(no table till_shift)");
        QTest::newRow("no line notes") << QStringLiteral("DROP TABLE cafe_transaction_menu_order_note")
                                       << QStringLiteral("(no table cafe_transaction_menu_order_note)");
        QTest::newRow("a store profile column missing")
            << QStringLiteral("ALTER TABLE store_profile DROP COLUMN receipt_footer")
            << QStringLiteral("(store_profile has no column receipt_footer)");
        QTest::newRow("an account column missing")
            << QStringLiteral("ALTER TABLE local_users DROP COLUMN role")
            << QStringLiteral("(local_users has no column role)");
        QTest::newRow("a shift column missing")
            << QStringLiteral("ALTER TABLE till_shift DROP COLUMN z_report")
            << QStringLiteral("(till_shift has no column z_report)");
        QTest::newRow("a printer table without its columns")
            << QStringLiteral(
                   "DROP TABLE IF EXISTS counter_printer; CREATE TABLE counter_printer (id INTEGER "
                   "PRIMARY KEY, kind TEXT)")
            << QStringLiteral("(counter_printer has no column host)");
    }
    void restoreRefusesABadBackup()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        const QString bad = QDir(shop.env.dir()).filePath(QStringLiteral("bad.db"));
        if (change.isEmpty()) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'z'));
        } else {
            shop.db.backupTo(bad);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bad"));
                db.setDatabaseName(bad);
                QVERIFY(db.open());
                QSqlQuery q(db);
                for (const QString &statement : change.split(u';'))
                    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bad"));
        }
        const std::optional<QString> why = shop.db.backupProblem(bad);
        QVERIFY(why);
        QVERIFY2(why->contains(reason), qPrintable(*why));
        QVERIFY_THROWS_EXCEPTION(Error, shop.db.restoreBackup(bad));
        QCOMPARE(storedCodes(shop.db), QStringList{QStringLiteral("HI0305001")});
        QCOMPARE(QDir(QFileInfo(shop.env.databasePath()).path())
                     .entryList({QStringLiteral("selvane.db.*")}, QDir::Files),
                 QStringList());
    }

    // A backup without the counter printer's table (a till that never had one) is whole: the table is made
    // on first use.
    void backupWithoutAPrinterTableIsRestored()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        const QString backup = QDir(shop.env.dir()).filePath(QStringLiteral("no-printer.db"));
        shop.db.backupTo(backup);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(backup);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS counter_printer")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
        const std::optional<QString> why = shop.db.backupProblem(backup);
        QVERIFY2(!why, qPrintable(why.value_or(QString())));
        shop.db.restoreBackup(backup);
        QVERIFY(!shop.db.getCounterPrinter().isSet());
    }

    // A backup that passes every check but cannot serve once in place (here a trigger refuses the seed
    // account the open writes): the restore says that the file was replaced, and where the old one is.
    void restoreThatCannotReopenSaysTheFileWasReplaced()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        const QString backup = QDir(shop.env.dir()).filePath(QStringLiteral("locked.db"));
        shop.db.backupTo(backup);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(backup);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM local_users")));
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER no_accounts BEFORE INSERT ON local_users BEGIN "
                                          "SELECT RAISE(ABORT, 'accounts are locked'); END")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
        QVERIFY(!shop.db.backupProblem(backup));
        sell(shop, QStringLiteral("HI0305002"));

        try {
            shop.db.restoreBackup(backup);
            QFAIL("the restore reported no failure");
        } catch (const RestoredButNotOpened &e) {
            QVERIFY2(e.message().contains(QStringLiteral("is now the database file")),
                     qPrintable(e.message()));
            QVERIFY_CONTAINS(e.message(), QDir::toNativeSeparators(e.aside()));
            Raw replaced(e.aside());
            QCOMPARE(replaced.codes(),
                     (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305002")}));
        }
        Raw inPlace(shop.env.databasePath());
        QCOMPARE(inPlace.scalar(QStringLiteral("SELECT COUNT(*) FROM local_users")).toInt(), 0);
        QCOMPARE(inPlace.codes(), QStringList{QStringLiteral("HI0305001")});
    }

    // "Backup Sekarang" never writes over the database file or its journal, whatever name leads there; the
    // till goes on saving into the file it has.
    void backupToRefusesTheDatabaseFile_data()
    {
        QTest::addColumn<QString>("target"); // in the database file's folder
        QTest::newRow("the file") << QStringLiteral("selvane.db");
        QTest::newRow("its journal") << QStringLiteral("selvane.db-journal");
        QTest::newRow("by way of another folder") << QStringLiteral("backups/../selvane.db");
        QTest::newRow("in capitals") << QStringLiteral("SELVANE.DB");
#ifndef Q_OS_WIN
        QTest::newRow("a link to it") << QStringLiteral("link.db");
#endif
    }
    void backupToRefusesTheDatabaseFile()
    {
        QFETCH(QString, target);
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        shop.db.backupFolder();
        const QDir data = QFileInfo(shop.env.databasePath()).dir();
        if (target == QLatin1String("link.db"))
            QVERIFY(QFile::link(shop.env.databasePath(), data.filePath(target)));
        try {
            shop.db.backupTo(data.filePath(target));
            QFAIL("the backup was written over the database file");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QStringLiteral("own database file"));
        }
        sell(shop, QStringLiteral("HI0305002"));
        DatabaseService::closeConnection();
        QCOMPARE(storedCodes(shop.db),
                 (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305002")}));
    }

    // Folders named with letters beyond ASCII (a Windows user "José", a stick's folder "Cadangan Café"):
    // the daily backup, "Backup Sekarang", the check of a file and the restore all find their files.
    void foldersWithAnyCharacters()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
#ifndef Q_OS_WIN
        // The data folder itself under such a name; on Windows it is the user profile's, which the system
        // names.
        DatabaseService::closeConnection();
        const QString moved = QDir(shop.env.dir()).filePath(QStringLiteral("Jos\u00e9/data"));
        QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
        QVERIFY(QDir().rename(QDir(shop.env.dir()).filePath(QStringLiteral("data")), moved));
        qputenv("XDG_DATA_HOME", moved.toUtf8());
        QVERIFY_CONTAINS(shop.env.databasePath(), QStringLiteral("Jos\u00e9"));
#endif
        const std::optional<QString> daily = shop.db.dailyBackupIfDue();
        QVERIFY(daily);
        QVERIFY(!shop.db.backupProblem(*daily));

        const QString stick = QDir(shop.env.dir()).filePath(QStringLiteral("Cadangan Caf\u00e9"));
        QVERIFY(QDir().mkpath(stick));
        const QString copy = QDir(stick).filePath(QStringLiteral("kas Jos\u00e9.db"));
        shop.db.backupTo(copy);
        const std::optional<QString> why = shop.db.backupProblem(copy);
        QVERIFY2(!why, qPrintable(why.value_or(QString())));

        sell(shop, QStringLiteral("HI0305002"));
        const QString aside = shop.db.restoreBackup(copy);
        QCOMPARE(storedCodes(shop.db), QStringList{QStringLiteral("HI0305001")});
        QVERIFY(QFileInfo::exists(aside));
        sell(shop, QStringLiteral("HI0305003"));
        shop.db.restoreBackup(*daily);
        QCOMPARE(storedCodes(shop.db), QStringList{QStringLiteral("HI0305001")});
    }

    // The backups are ordered by the order in which they were made, not by the clock's stamp in their
    // names: a clock set years back or ahead never makes rotation delete the backup just written, nor
    // offers an older one as the newest. Backups named before the number was kept count as the oldest.
    void rotationKeepsTheLastMade_data()
    {
        QTest::addColumn<int>("yearsOff");
        QTest::addColumn<QString>("offStamp");
        QTest::newRow("clock set years back") << -3 << QStringLiteral("selvane-2022-05-");
        QTest::newRow("clock set years ahead") << 2 << QStringLiteral("selvane-2027-05-");
    }
    void rotationKeepsTheLastMade()
    {
        QFETCH(int, yearsOff);
        QFETCH(QString, offStamp);
        test::SalesShop shop;
        const QDir folder(shop.db.backupFolder());
        for (const char *legacy : {"selvane-2030-01-01_00-00-00.db", "selvane-2030-01-01_00-00-00-2.db"}) {
            QFile f(folder.filePath(QLatin1String(legacy)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList made; // in the order of making
        for (int day = 0; day < 12; ++day) {
            made << Backups::backupNow();
            shop.clock.advance(24h);
        }
        const TimePoint today = shop.clock.now();
        shop.clock.advance(std::chrono::hours(24 * 365 * yearsOff));
        made << Backups::backupNow();
        QVERIFY_CONTAINS(QFileInfo(made.last()).fileName(), offStamp);
        shop.clock.set(today);
        made << Backups::backupNow();

        QStringList expected;
        for (const QString &path : std::as_const(made))
            expected.prepend(QFileInfo(path).fileName());
        QStringList listed;
        for (const BackupFile &b : shop.db.listBackups())
            listed << b.name;
        QCOMPARE(listed, expected);
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), [&] {
            QStringList names = expected;
            names.sort();
            return names;
        }());
        const std::optional<BackupFile> offered = shop.db.newestUsableBackup();
        QVERIFY(offered);
        QCOMPARE(offered->path, made.last());
    }

    // The copies after a Z and at the day's first sign-in run on a worker thread: what they write, and what
    // they throw, comes back as the plain copy's.
    void backupOnAWorkerThread()
    {
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        const std::optional<QString> daily = test::run(shop.db.dailyBackupIfDueAsync());
        QVERIFY(daily);
        QCOMPARE(Raw(*daily).codes(), QStringList{QStringLiteral("HI0305001")});
        QVERIFY(!test::run(shop.db.dailyBackupIfDueAsync()));
        const QString second = test::run(Backups::backupNowAsync());
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("selvane-2025-05-03_14-07-00-n2.db"));
        QCOMPARE(shop.db.listBackups().size(), 2);

        DatabaseService::closeConnection();
        spoil(shop.env.databasePath(), true);
        try {
            test::run(Backups::backupNowAsync());
            QFAIL("a backup of a file that is no database was reported written");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QStringLiteral("Backup failed"));
        }
        QCOMPARE(QDir(shop.db.backupFolder()).entryList(QDir::Files).size(), 2);
    }

    // A damaged database file is found on open; the newest backup that opens cleanly is offered, and its
    // restore brings back every sale it held while the damaged file stays untouched beside it.
    void damagedFileIsOfferedItsBackup_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("not a database") << true;
        QTest::newRow("damaged pages") << false;
    }
    void damagedFileIsOfferedItsBackup()
    {
        QFETCH(bool, header);
        test::SalesShop shop;
        sell(shop, QStringLiteral("HI0305001"));
        sell(shop, QStringLiteral("HI0305002"));
        const std::optional<QString> good = shop.db.dailyBackupIfDue();
        QVERIFY(good);
        // A newer backup that is itself spoilt is passed over.
        shop.clock.advance(24h);
        const std::optional<QString> spoilt = shop.db.dailyBackupIfDue();
        QVERIFY(spoilt);
        spoil(*spoilt, true);

        DatabaseService::closeConnection();
        spoil(shop.env.databasePath(), header);
        QFile damagedFile(shop.env.databasePath());
        QVERIFY(damagedFile.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = damagedFile.readAll();
        damagedFile.close();

        QVERIFY(!DatabaseService::databaseDamage());
        QVERIFY_THROWS_EXCEPTION(Error, shop.db.getStoreProfile());
        QVERIFY(DatabaseService::databaseDamage());
        QVERIFY_THROWS_EXCEPTION(Error, shop.db.dailyBackupIfDue());
        QCOMPARE(shop.db.listBackups().size(), 2);

        const std::optional<BackupFile> offer = shop.db.newestUsableBackup();
        QVERIFY(offer);
        QCOMPARE(offer->path, *good);
        const QString aside = shop.db.restoreBackup(offer->path);
        QVERIFY(!DatabaseService::databaseDamage());
        QCOMPARE(storedCodes(shop.db),
                 (QStringList{QStringLiteral("HI0305001"), QStringLiteral("HI0305002")}));
        QCOMPARE(shop.db.getOrderHistory().size(), 2);
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);
    }

    // One automatic backup a day; the newest 14 are kept, and files of other names in the folder stay.
    void dailyBackupsKeepTheNewestFourteen()
    {
        test::SalesShop shop;
        const QString folder = shop.db.backupFolder();
        QFile foreign(QDir(folder).filePath(QStringLiteral("keep-me.db")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();

        QStringList made;
        for (int day = 0; day < 16; ++day) {
            const std::optional<QString> path = shop.db.dailyBackupIfDue();
            QVERIFY(path);
            made << QFileInfo(*path).fileName();
            shop.clock.advance(2h);
            QVERIFY(!shop.db.dailyBackupIfDue()); // the same day again
            shop.clock.advance(22h);
        }
        QCOMPARE(made.first(), QStringLiteral("selvane-2025-05-03_14-07-00-n1.db"));
        QCOMPARE(made.last(), QStringLiteral("selvane-2025-05-18_14-07-00-n16.db"));
        QStringList expected = made.mid(2);
        std::reverse(expected.begin(), expected.end());
        QStringList listed;
        for (const BackupFile &b : shop.db.listBackups())
            listed << b.name;
        QCOMPARE(listed, expected);
        QStringList onDisk = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(onDisk.size(), 15);
        QVERIFY_CONTAINS(onDisk, QStringLiteral("keep-me.db"));
    }

    // Two backups in one second get names that still sort newest first.
    void twoBackupsInOneSecond()
    {
        test::SalesShop shop;
        const QString first = Backups::backupNow();
        const QString second = Backups::backupNow();
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("selvane-2025-05-03_14-07-00-n2.db"));
        const QList<BackupFile> listed = shop.db.listBackups();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).path, second);
        QCOMPARE(listed.at(1).path, first);
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "test_backups.moc"
