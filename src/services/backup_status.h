#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace selvane {

// How the till's automatic backups have gone: the last one tried and, apart from it, the last one written.
struct AutomaticBackupState {
    QDateTime lastTried; // local time; invalid when no automatic backup is on record
    bool lastFailed = false;
    QString lastError; // why the last one failed, as the backup's error says it
    // The last automatic backup written, or the newest backup of the folder when none is on record; the
    // name is empty when there is neither.
    QString lastGoodName;
    QString lastGoodPath;
    QDateTime lastGoodTaken; // local time
};

// The automatic backups (the day's at the first sign-in, and the one right after each Z) with a record of
// their outcome, so that a failure reaches the administrator instead of only a log line. The record is a
// small file beside the database file rather than a table in it: a restore must not bring back an older
// record, and a backup that fails because of the database file must still be recorded.
class BackupStatus
{
public:
    // The day's backup when it is due (Backups::dailyBackupIfDue). Never throws: returns why it failed,
    // none when it was written or was not due. A backup tried is recorded either way.
    static std::optional<QString> dailyBackupIfDue();
    // The backup after Z report `zNumber` (Backups::backupNow), recorded and returned the same way.
    static std::optional<QString> backupAfterZ(qint64 zNumber);
    // The same two with the copy on a worker thread: the event loop turns while they run.
    static QCoro::Task<std::optional<QString>> dailyBackupIfDueAsync();
    static QCoro::Task<std::optional<QString>> backupAfterZAsync(qint64 zNumber);

    // What the record says; never throws (a record that cannot be read counts as none).
    static AutomaticBackupState current();

    // The record file: "backup-status.ini" in the database file's folder.
    static QString recordFile();
};

} // namespace selvane
