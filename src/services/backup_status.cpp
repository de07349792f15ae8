/*
 * Runs the automatic backups and keeps their outcome in a small ini record. The direct and the
 * coroutine entry points follow one pattern: note the time, run the backup, record the file
 * written or the error text, and return the error text or none. current() reads the record back
 * and turns to the backup folder when the record names no good backup. Trouble with the record
 * itself is only logged, so it does not change the result that a backup reports.
 */
#include "services/backup_status.h"

#include "services/database/backups.h"
#include "services/database/connection.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace selvane {

namespace {
const QString kTried = QStringLiteral("automatic/tried");
const QString kFailed = QStringLiteral("automatic/failed");
const QString kError = QStringLiteral("automatic/error");
const QString kGoodPath = QStringLiteral("automatic/good_path");
const QString kGoodTaken = QStringLiteral("automatic/good_taken");

QDateTime now() { return dates::toLocalDateTime(Clock::instance().now()); }

// current() parses these texts with the same format. If the two differed, the times would read
// back as invalid and the record would count as empty.
QString stamp(const QDateTime &t) { return t.toString(Qt::ISODateWithMs); }

// Writes the outcome of one automatic backup: `written` is the new file, or none with `error` saying why.
void record(const QDateTime &tried, const std::optional<QString> &written, const QString &error)
{
    // Declared outside the try block so that the last log line can still name the path.
    QString file;
    try {
        file = BackupStatus::recordFile();
        QSettings s(file, QSettings::IniFormat);
        s.setValue(kTried, stamp(tried));
        s.setValue(kFailed, !written);
        s.setValue(kError, error);
        // The good entries change only on success. After a backup written on Monday and a failure
        // on Tuesday, the record says tried on Tuesday, failed, with Monday's file still the last
        // good one.
        if (written) {
            s.setValue(kGoodPath, *written);
            s.setValue(kGoodTaken, stamp(tried));
        }
        // QSettings writes late and reports trouble through status() instead of throwing. Forcing
        // the write here makes the check below cover it.
        s.sync();
        if (s.status() == QSettings::NoError)
            return;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("The backup record could not be written: ") + errorText(e));
        return;
    }
    logLine(QStringLiteral("The backup record could not be written: ") + QDir::toNativeSeparators(file));
}

// Runs one automatic backup and records it; `label` begins the log line of a failure.
template <typename Run> std::optional<QString> runRecorded(const QString &label, Run run)
{
    // Taken before the run, so the record holds the time the backup began, not the time it ended.
    const QDateTime tried = now();
    try {
        // No file means that no backup was due. Nothing is recorded then, and the earlier outcome
        // stands.
        if (const std::optional<QString> written = run())
            record(tried, written, QString());
        return std::nullopt;
    } catch (const std::exception &e) {
        const QString why = errorText(e);
        logLine(label + why);
        record(tried, std::nullopt, why);
        return why;
    }
}

// The same as runRecorded, for a backup copied on a worker thread.
QCoro::Task<std::optional<QString>> runRecordedAsync(QString label, QCoro::Task<std::optional<QString>> run)
{
    const QDateTime tried = now();
    QString why;
    try {
        // An exception inside the task is rethrown at this await, so the handler below sees
        // failures of the backup as well.
        const std::optional<QString> written = co_await std::move(run);
        if (written)
            record(tried, written, QString());
        co_return std::nullopt;
    } catch (const std::exception &e) {
        why = errorText(e);
    }
    logLine(label + why);
    record(tried, std::nullopt, why);
    co_return why;
}

// Gives backupNowAsync() the optional result that runRecordedAsync() expects. The value is always
// present, so a backup after a Z report is recorded whether it is written or fails.
QCoro::Task<std::optional<QString>> backupNowAsOptional()
{
    co_return std::optional<QString>(co_await Backups::backupNowAsync());
}
} // namespace

QString BackupStatus::recordFile()
{
    // Worked out from the connection's path at each call, so the record follows the database file.
    return QFileInfo(Connection::path()).dir().filePath(QStringLiteral("backup-status.ini"));
}

std::optional<QString> BackupStatus::dailyBackupIfDue()
{
    return runRecorded(QStringLiteral("Daily backup failed: "), [] { return Backups::dailyBackupIfDue(); });
}

std::optional<QString> BackupStatus::backupAfterZ(qint64 zNumber)
{
    return runRecorded(QStringLiteral("The backup after Z report #%1 failed: ").arg(zNumber),
                       [] { return std::optional<QString>(Backups::backupNow()); });
}

QCoro::Task<std::optional<QString>> BackupStatus::dailyBackupIfDueAsync()
{
    return runRecordedAsync(QStringLiteral("Daily backup failed: "), Backups::dailyBackupIfDueAsync());
}

QCoro::Task<std::optional<QString>> BackupStatus::backupAfterZAsync(qint64 zNumber)
{
    return runRecordedAsync(QStringLiteral("The backup after Z report #%1 failed: ").arg(zNumber),
                            backupNowAsOptional());
}

AutomaticBackupState BackupStatus::current()
{
    AutomaticBackupState state;
    try {
        const QSettings s(recordFile(), QSettings::IniFormat);
        state.lastTried = QDateTime::fromString(s.value(kTried).toString(), Qt::ISODateWithMs);
        // The failure flag counts only together with a valid time. A missing key reads as an empty
        // text, which gives an invalid time and so no failure.
        state.lastFailed = state.lastTried.isValid() && s.value(kFailed).toBool();
        state.lastError = state.lastFailed ? s.value(kError).toString() : QString();
        state.lastGoodPath = s.value(kGoodPath).toString();
        state.lastGoodTaken = QDateTime::fromString(s.value(kGoodTaken).toString(), Qt::ISODateWithMs);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("The backup record could not be read: ") + errorText(e));
    }
    // A path without a valid time, or a time without a path, counts as no record. Both are dropped
    // before the folder is searched, so an empty folder does not leave half an entry behind.
    if (state.lastGoodPath.isEmpty() || !state.lastGoodTaken.isValid()) {
        // Nothing on record yet (a till from before the record, or backups put there by hand): the newest
        // backup of the folder is the last good one.
        state.lastGoodPath.clear();
        state.lastGoodTaken = {};
        try {
            const QList<BackupFile> all = Backups::list();
            if (!all.isEmpty()) {
                // Taking the first entry depends on Backups::list() putting the newest backup
                // first.
                state.lastGoodPath = all.first().path;
                state.lastGoodTaken = all.first().taken;
            }
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Backups could not be listed: ") + errorText(e));
        }
    }
    // The name is derived from the path, not stored, so the two cannot disagree; an empty path
    // gives an empty name.
    state.lastGoodName = QFileInfo(state.lastGoodPath).fileName();
    return state;
}

} // namespace selvane
