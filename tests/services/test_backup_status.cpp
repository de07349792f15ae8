// The record of the automatic backups: each one tried leaves its outcome beside the database file, where a
// later start finds it, and the last good backup stays named through failures.

#include "services/backup_status.h"
#include "services/database_service.h"
#include "support/blocked_backup_folder.h"
#include "support/compare.h"
#include "support/test_env.h"
#include "utils/dates.h"

#include <QtTest>

using namespace selvane;
using namespace selvane::test;

namespace {
TimePoint at(int day, int hour, int minute = 0)
{
    return dates::fromLocalDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
}
} // namespace

class TestBackupStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAutomaticBackupIsRecorded()
    {
        TestEnv env;
        FixedClock clock(at(2, 8));
        ClockGuard guard(clock);
        DatabaseService().getStoreProfile();
        AutomaticBackupState state = BackupStatus::current();
        QVERIFY(!state.lastTried.isValid());
        QVERIFY(!state.lastFailed);
        QVERIFY(state.lastGoodName.isEmpty());

        QCOMPARE(BackupStatus::dailyBackupIfDue().value_or(QString()), QString());
        state = BackupStatus::current();
        QVERIFY(!state.lastFailed);
        QCOMPARE(state.lastTried, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        QCOMPARE(state.lastGoodName, QStringLiteral("selvane-2026-03-02_08-00-00-n1.db"));
        QCOMPARE(state.lastGoodTaken, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));

        // The backup after a Z fails: said, logged and recorded, and the morning's backup stays the last
        // good one.
        clock.set(at(2, 20, 30));
        BlockedBackupFolder blocked;
        const std::optional<QString> why = BackupStatus::backupAfterZ(7);
        QVERIFY(why);
        QVERIFY_CONTAINS(*why, QStringLiteral("backups"));
        QVERIFY_CONTAINS(env.logLines().join(u'\n'),
                         QStringLiteral("The backup after Z report #7 failed: ") + *why);
        // Read back as a new start reads it: from the file, with the connection closed.
        DatabaseService::closeConnection();
        state = BackupStatus::current();
        QVERIFY(state.lastFailed);
        QCOMPARE(state.lastError, *why);
        QCOMPARE(state.lastTried, QDateTime(QDate(2026, 3, 2), QTime(20, 30)));
        QCOMPARE(state.lastGoodName, QStringLiteral("selvane-2026-03-02_08-00-00-n1.db"));
        QVERIFY(QFileInfo::exists(BackupStatus::recordFile()));

        // The day's backup is not due again that day: nothing is tried, and the failure stays on record.
        blocked.release();
        QCOMPARE(BackupStatus::dailyBackupIfDue().value_or(QString()), QString());
        QVERIFY(BackupStatus::current().lastFailed);

        // A daily backup that fails is recorded the same way.
        clock.set(at(3, 7));
        BlockedBackupFolder again;
        QVERIFY(BackupStatus::dailyBackupIfDue());
        QCOMPARE(BackupStatus::current().lastTried, QDateTime(QDate(2026, 3, 3), QTime(7, 0)));
        again.release();

        // The next one written clears the failure and becomes the last good one.
        clock.set(at(3, 7, 45));
        QCOMPARE(BackupStatus::dailyBackupIfDue().value_or(QString()), QString());
        state = BackupStatus::current();
        QVERIFY(!state.lastFailed);
        QVERIFY(state.lastError.isEmpty());
        QCOMPARE(state.lastGoodName, QStringLiteral("selvane-2026-03-03_07-45-00-n2.db"));
    }

    // A till whose backups were made before the record existed names the newest of its folder.
    void withoutARecordTheNewestBackupIsTheLastGood()
    {
        TestEnv env;
        FixedClock clock(at(5, 9, 15));
        ClockGuard guard(clock);
        QVERIFY(DatabaseService().dailyBackupIfDue());
        QVERIFY(!QFileInfo::exists(BackupStatus::recordFile()));
        const AutomaticBackupState state = BackupStatus::current();
        QVERIFY(!state.lastFailed);
        QCOMPARE(state.lastGoodName, QStringLiteral("selvane-2026-03-05_09-15-00-n1.db"));
        QCOMPARE(state.lastGoodTaken, QDateTime(QDate(2026, 3, 5), QTime(9, 15)));
    }
};

QTEST_GUILESS_MAIN(TestBackupStatus)
#include "test_backup_status.moc"
