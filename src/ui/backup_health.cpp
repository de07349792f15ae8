/*
 * Builds the Indonesian sentences about automatic backups from a backup state and a moment. Both
 * failureNotice and statusLine put the failure, if there is one, before what lastGood says, and
 * lastGood gets its wording of elapsed time from age. The caller passes `now`, so nothing here
 * reads the clock.
 */
#include "ui/backup_health.h"

#include <QCoreApplication>

namespace selvane::backup_health {

namespace {
QString shown(const QDateTime &t) { return t.toString(QStringLiteral("dd-MM-yyyy HH:mm")); }
} // namespace

QString age(const QDateTime &taken, const QDateTime &now)
{
    const qint64 seconds = taken.secsTo(now);
    // Has to come first: a negative difference would also pass the next test and read as less than
    // an hour.
    if (seconds < 0)
        return QCoreApplication::translate("BackupHealth", "waktunya di masa depan, periksa jam komputer");
    if (seconds < 3600)
        return QCoreApplication::translate("BackupHealth", "kurang dari 1 jam yang lalu");
    // Hours run up to two days, so one day is never shown: 47 h 59 min gives 47 hours, 48 h gives
    // 2 days. The division drops the remainder.
    if (seconds < 48 * 3600)
        return QCoreApplication::translate("BackupHealth", "%1 jam yang lalu").arg(seconds / 3600);
    return QCoreApplication::translate("BackupHealth", "%1 hari yang lalu").arg(seconds / (24 * 3600));
}

QString lastGood(const AutomaticBackupState &state, const QDateTime &now)
{
    if (state.lastGoodName.isEmpty())
        return QCoreApplication::translate("BackupHealth", "Belum ada cadangan yang berhasil.");
    // One arg call fills all three places together, so a "%2" inside the backup's name is left as
    // it is.
    return QCoreApplication::translate("BackupHealth", "Cadangan terakhir yang berhasil: %1 (%2, %3).")
        .arg(state.lastGoodName, shown(state.lastGoodTaken), age(state.lastGoodTaken, now));
}

QString failureNotice(const AutomaticBackupState &state, const QDateTime &now)
{
    return QCoreApplication::translate("BackupHealth", "Cadangan otomatis gagal: %1. ").arg(state.lastError) +
           lastGood(state, now);
}

QString statusLine(const AutomaticBackupState &state, const QDateTime &now)
{
    if (state.lastFailed)
        return QCoreApplication::translate("BackupHealth", "Cadangan otomatis terakhir GAGAL pada %1: %2. ")
                   .arg(shown(state.lastTried), state.lastError) +
               lastGood(state, now);
    return lastGood(state, now);
}

} // namespace selvane::backup_health
