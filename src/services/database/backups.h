#pragma once

#include "utils/error.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace selvane {

// One backup file of the till's own folder.
struct BackupFile {
    QString path;
    QString name;
    QDateTime taken; // local time, from the file's name
    // The order in which the folder's backups were made (a number kept in the name, counting up); 0 for a
    // file named before the number was kept, which counts as made before every numbered one.
    qint64 sequence = 0;
};

// A restore that put the backup in place of the database file, after which the file could not be opened
// again: the data now under the database file's name is the backup's, and the replaced file is kept aside.
class RestoredButNotOpened : public Error
{
public:
    RestoredButNotOpened(QString message, QString aside)
        : Error(std::move(message)), m_aside(std::move(aside))
    {}
    // Where the replaced file is kept (empty when there was none).
    const QString &aside() const { return m_aside; }

private:
    QString m_aside;
};

// Copies of the database file and their restore. Every copy is made with SQLite's online backup API
// through a read-only connection of its own, so that it is a consistent picture of the committed data even
// while the till is in the middle of saving a sale (an open transaction is not in it), and never a file
// copy that could catch a page half written.
class Backups
{
public:
    static constexpr int kKept = 14;

    // The "backups" folder beside the database file (created when missing).
    static QString folder();

    // Copies the database file `from` to the new file `to` (replaced when it exists) with the online backup
    // API. The copy is written beside `to` first and renamed into place once whole. Throws selvane::Error.
    static void copyDatabase(const QString &from, const QString &to);

    // A backup of the database file into folder(), named "selvane-<date>_<time>-n<number>.db" by the clock
    // and the order of making; only the newest kKept of the folder's backups are kept. Returns the new
    // file's path.
    static QString backupNow();
    // backupNow with the copy and its check on a worker thread of their own: the event loop goes on
    // turning meanwhile.
    static QCoro::Task<QString> backupNowAsync();
    // A backup of the database file to a file of the administrator's choosing. Refuses the database file
    // itself and its journal.
    static void backupTo(const QString &target);
    // The day's backup: made when folder() holds none of today's date yet. Returns its path when made.
    static std::optional<QString> dailyBackupIfDue();
    // dailyBackupIfDue with the copy on a worker thread, as backupNowAsync.
    static QCoro::Task<std::optional<QString>> dailyBackupIfDueAsync();

    // The backups of folder(), the last made first.
    static QList<BackupFile> list();
    // Why the file cannot serve as the till's database: it is not a database, fails SQLite's quick check,
    // lacks a table of the till or a column of one, or was made by a newer schema; none when it opens
    // cleanly.
    static std::optional<QString> problem(const QString &file);
    // The newest backup of folder() that opens cleanly.
    static std::optional<BackupFile> newestUsable();

    // Puts `backup` in place of the database file: the file it replaces is kept beside it under a name
    // with the time ("selvane.db.replaced-<date>_<time>"), never deleted, and the connection is opened
    // again on the restored file. Refuses a backup that does not open cleanly. Returns the path the
    // replaced file was kept as (empty when there was none).
    //
    // The backup is first copied beside the database file under a passing name and checked there, and
    // only then renamed over it in one step, so that a crash at any moment leaves either the old or the
    // restored file under the database file's name. Every selvane::Error thrown means nothing was
    // changed, except RestoredButNotOpened.
    static QString restore(const QString &backup);
};

} // namespace selvane
