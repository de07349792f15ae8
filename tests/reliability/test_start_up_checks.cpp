// A database file that takes no writes is named on the sign-in screen before anyone takes an order; the
// till still starts, so that history can be read.

#include "read_only_path.h"
#include "support/compare.h"
#include "support/shell_fixture.h"

#include "services/database_service.h"
#include "support/test_db.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QScopeGuard>

using namespace selvane;
using selvane::test::Shell;

class TestStartUpChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writableFileShowsNoWarning()
    {
        Shell s;
        QVERIFY(s.exposed);
        auto *warning = s.find<QLabel>(QStringLiteral("readOnlyWarning"));
        QVERIFY(warning);
        QVERIFY(!warning->isVisible());
    }

    // A till number other than 1 to 9 stops the start with the setting's name, before any screen exists.
    void badTillNumberStopsTheStart()
    {
        test::TestEnv env;
        qputenv("SELVANE_TILL_NUMBER", "12");
        const auto unset = qScopeGuard([] { qunsetenv("SELVANE_TILL_NUMBER"); });
        try {
            delete selvane::main(0, nullptr);
            QFAIL("the till started with till number 12");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("SELVANE_TILL_NUMBER")), qPrintable(e.message()));
        }
    }

    void readOnlyFileIsNamedOnTheSignInScreen()
    {
        std::unique_ptr<test::ReadOnlyPath> readOnly;
        Shell s(true, [&readOnly] {
            // A till that has been used, whose file has since become read-only.
            DatabaseService().getStoreProfile();
            DatabaseService::closeConnection();
            readOnly = std::make_unique<test::ReadOnlyPath>(DatabaseService::databasePath());
        });
        // Before the shell's temporary folder goes, which an immutable file would keep.
        const auto release = qScopeGuard([&readOnly] { readOnly->release(); });
        if (!readOnly->active())
            QSKIP("no way to make a file read-only for this user here");
        QVERIFY(s.exposed);
        auto *warning = s.find<QLabel>(QStringLiteral("readOnlyWarning"));
        QVERIFY(warning);
        QTRY_VERIFY(warning->isVisible());
        QVERIFY_CONTAINS(warning->text(), QDir::toNativeSeparators(DatabaseService::databasePath()));
        // The store can still be read: the header shows the stored profile, and an administrator signs in.
        QCOMPARE(s.find<QLabel>(QStringLiteral("storeNameLabel"))->text(), QStringLiteral("Selvane Store"));
        s.signIn(QStringLiteral("admin"), QString::fromLatin1(test::TestEnv::kAdminPassword));
    }

    // The day's first sign-in writes the day's backup beside the database; a second one does not.
    void firstSignInOfTheDayBacksUp()
    {
        Shell s;
        QVERIFY(s.exposed);
        const QDir backups(
            QFileInfo(DatabaseService::databasePath()).dir().filePath(QStringLiteral("backups")));
        QCOMPARE(backups.entryList(QDir::Files).size(), 0);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        QCOMPARE(backups.entryList(QDir::Files).size(), 1);
    }

    // A damaged file is named on the sign-in screen with the newest backup that opens cleanly. Restoring
    // asks first, with the backup's date and time and that what was saved after it is lost; a no changes
    // nothing. A yes brings back every sale the backup held, keeps the damaged file aside, and the till
    // signs in.
    void damagedFileIsOfferedItsBackup()
    {
        test::FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 5))));
        test::ClockGuard guard(clock);
        QByteArray damaged;
        Shell s(true, [&damaged] {
            test::Db db;
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE, transaction_NOT_DELETED, "
                                   "transaction_DATE) VALUES ('HI0101001', 1, '2026-01-01T08:00:00.000')"));
            QVERIFY(db.dailyBackupIfDue());
            DatabaseService::closeConnection();
            QFile f(DatabaseService::databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, 'x'));
            f.seek(0);
            damaged = f.readAll();
        });
        QVERIFY(s.exposed);
        auto *warning = s.find<QLabel>(QStringLiteral("damagedDatabaseWarning"));
        auto *restore = s.find<QPushButton>(QStringLiteral("restoreOfferedBackupButton"));
        QVERIFY(warning && restore);
        QTRY_VERIFY(warning->isVisible());
        QVERIFY(restore->isVisible());
        const QString backupName = DatabaseService().listBackups().value(0).name;
        QVERIFY(!backupName.isEmpty());
        QVERIFY2(warning->text().contains(backupName), qPrintable(warning->text()));
        QCOMPARE(s.find<QLabel>(QStringLiteral("storeNameLabel"))->text(), QStringLiteral("Selvane POS"));

        const auto aside = [] {
            return QDir(QFileInfo(DatabaseService::databasePath()).path())
                .entryList({QStringLiteral("selvane.db.replaced-*")}, QDir::Files);
        };
        auto *login = s.top<LoginScreen>();
        QVERIFY(login);
        QSignalSpy finished(login, &LoginScreen::restoreFinished);
        const auto answer = [&](const char *button) {
            QTest::mouseClick(restore, Qt::LeftButton);
            auto *question = test::openDialog<QMessageBox>();
            QVERIFY(question);
            QCOMPARE(question->objectName(), QStringLiteral("confirmRestoreDialog"));
            QVERIFY_CONTAINS(question->text(), QStringLiteral("selvane-2026-03-02_08-00-05-n1.db"));
            QVERIFY_CONTAINS(question->text(), QStringLiteral("02-03-2026 08:00:05"));
            QVERIFY_CONTAINS(question->informativeText(),
                             QStringLiteral("Penjualan, shift, akun dan perubahan lain yang disimpan setelah "
                                            "waktu itu tidak ada di dalam cadangan ini"));
            test::click(question->findChild<QPushButton *>(QLatin1String(button)));
            QVERIFY(finished.wait(5000));
        };

        answer("cancelRestoreButton");
        QVERIFY(warning->isVisible());
        QVERIFY(restore->isVisible());
        QVERIFY(aside().isEmpty());
        QVERIFY(DatabaseService::databaseDamage());

        answer("confirmRestoreButton");
        QTRY_VERIFY(!warning->isVisible());
        QVERIFY(!restore->isVisible());
        QCOMPARE(s.find<QLabel>(QStringLiteral("storeNameLabel"))->text(), QStringLiteral("Selvane Store"));
        QCOMPARE(DatabaseService().getOrderHistory().size(), 1);
        QCOMPARE(aside().size(), 1);
        QFile kept(QFileInfo(DatabaseService::databasePath()).dir().filePath(aside().first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
    }

    // Without a usable backup the screen says where it looked and offers nothing.
    void damagedFileWithoutBackup()
    {
        Shell s(true, [] {
            DatabaseService().getStoreProfile();
            DatabaseService::closeConnection();
            QFile f(DatabaseService::databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, 'x'));
        });
        auto *warning = s.find<QLabel>(QStringLiteral("damagedDatabaseWarning"));
        QTRY_VERIFY(warning->isVisible());
        QVERIFY_CONTAINS(warning->text(), QStringLiteral("Tidak ada cadangan"));
        QVERIFY(!s.find<QPushButton>(QStringLiteral("restoreOfferedBackupButton"))->isVisible());
    }
};

QTEST_MAIN(TestStartUpChecks)
#include "test_start_up_checks.moc"
