#pragma once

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

    // A backup of the database file into folder(), named "selvane-<date>_<time>.db" by the clock; only the
    // newest kKept of the folder's backups are kept. Returns the new file's path.
    static QString backupNow();
    // A backup of the database file to a file of the administrator's choosing.
    static void backupTo(const QString &target);
    // The day's backup: made when folder() holds none of today's date yet. Returns its path when made.
    static std::optional<QString> dailyBackupIfDue();

    // The backups of folder(), newest first.
    static QList<BackupFile> list();
    // Why the file cannot serve as the till's database: it is not a database, fails SQLite's quick check,
    // lacks one of the ten tables or a column of the order tables, or was made by a newer schema; none when
    // it opens cleanly.
    static std::optional<QString> problem(const QString &file);
    // The newest backup of folder() that opens cleanly.
    static std::optional<BackupFile> newestUsable();

    // Puts `backup` in place of the database file: the file it replaces is kept beside it under a name
    // with the time ("selvane.db.replaced-<date>_<time>"), never deleted, and the connection is opened
    // again on the restored file. Refuses a backup that does not open cleanly. Returns the path the
    // replaced file was kept as (empty when there was none).
    static QString restore(const QString &backup);
};

} // namespace selvane
