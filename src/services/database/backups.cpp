#include "services/database/backups.h"

#include "services/database/connection.h"
#include "services/database/file_replace.h"
#include "services/database/schema.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace selvane {

namespace {
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// selvane-2026-03-07_14-05-09-n42.db: the clock's stamp, and the number that counts the backups made, by
// which they are ordered (a clock set wrong cannot make a new backup look old). Files named before the number
// was kept are selvane-2026-03-07_14-05-09.db, with "-2", "-3" for a second backup in the same second.
const QRegularExpression &backupName()
{
    static const QRegularExpression re(
        QStringLiteral("^selvane-(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-n(\\d+)|-(\\d+))?\\.db$"));
    return re;
}

// Backups being written by this process, whose numbers are taken though their files are not there yet.
QSet<QString> &backupsUnderWay()
{
    static QSet<QString> paths;
    return paths;
}

qint64 sequenceOf(const QString &name) { return backupName().match(name).captured(2).toLongLong(); }

QString nowStamp() { return dates::toLocalDateTime(Clock::instance().now()).toString(kStampFormat); }

// A plain sqlite3 handle that closes itself.
class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        // SQLite takes UTF-8 file names on every platform (the local 8-bit encoding of Windows is not UTF-8,
        // and a folder named "Cadangan Café" would not be found).
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString message =
                m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw Error(QCoreApplication::translate("Backups", "%1 cannot be opened: %2")
                            .arg(QDir::toNativeSeparators(path), message));
        }
        // A sale being committed holds the file for a moment: wait for it rather than fail.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    sqlite3 *get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
};

// The first column of each row of a statement; throws with the driver's text.
QStringList column(const Handle &db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(db.error());
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Error(db.error());
    return out;
}

void exec(const Handle &db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw Error(text);
    }
}

// A table of the till and the columns it reads and writes.
struct TableShape {
    QString name;
    QStringList columns;
};

QStringList columnsOf(const Handle &db, const QString &table)
{
    return column(db, (QStringLiteral("SELECT name FROM pragma_table_info('") + table + QStringLiteral("')"))
                          .toUtf8()
                          .constData());
}

// The tables that `statements` make, read back from a database in memory: the till's own CREATE statements
// are the one place where its tables and columns are written.
QList<TableShape> shapesOf(const QStringList &statements)
{
    Handle memory(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const QString &statement : statements)
        exec(memory, statement);
    QList<TableShape> shapes;
    for (const QString &table :
         column(memory, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                        "ESCAPE '\\'"))
        shapes << TableShape{table, columnsOf(memory, table)};
    return shapes;
}

// What the file lacks of the till's tables and their columns; none when it has them all. The counter
// printer's and the tendered amounts' tables are made on first use, so a file without them is whole; one
// that has them needs their columns.
std::optional<QString> schemaGap(const Handle &db)
{
    static const QList<TableShape> required = shapesOf(schema::shapeStatements());
    static const QList<TableShape> madeOnFirstUse =
        shapesOf({schema::createCounterPrinterTableStatement(), schema::createTenderTableStatement()});
    const QStringList tables = column(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    const auto gap = [&db](const TableShape &table) -> std::optional<QString> {
        const QStringList columns = columnsOf(db, table.name);
        for (const QString &name : table.columns) {
            if (!columns.contains(name))
                return table.name + QStringLiteral(" has no column ") + name;
        }
        return std::nullopt;
    };
    for (const TableShape &table : required) {
        if (!tables.contains(table.name))
            return QStringLiteral("no table ") + table.name;
        if (std::optional<QString> missing = gap(table))
            return missing;
    }
    for (const TableShape &table : madeOnFirstUse) {
        if (tables.contains(table.name)) {
            if (std::optional<QString> missing = gap(table))
                return missing;
        }
    }
    return std::nullopt;
}

QString asidePath(const QString &path, const QString &stamp)
{
    QString candidate = path + QStringLiteral(".replaced-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".replaced-") + stamp + u'-' + QString::number(n);
    return candidate;
}

void renameOrThrow(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        throw Error(QCoreApplication::translate("Backups", "%1 cannot be renamed to %2")
                        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

// Pages copied per step: a step holds the source's read lock for a moment only, so that a sale being
// committed meanwhile waits no longer than that.
constexpr int kPagesPerStep = 256;

// Copies every page, a step at a time. A commit by another connection between two steps starts the copy
// over (SQLite does so itself); after such a restart the rest goes in one step, so that a busy till cannot
// keep the copy from ending. A source busy in the middle of a commit is tried again for a while.
int copyPages(sqlite3_backup *backup)
{
    QElapsedTimer busy;
    int lastRemaining = -1;
    int pages = kPagesPerStep;
    while (true) {
        const int rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_OK) {
            busy.invalidate();
            const int remaining = sqlite3_backup_remaining(backup);
            if (lastRemaining >= 0 && remaining > lastRemaining)
                pages = -1;
            lastRemaining = remaining;
            continue;
        }
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            return rc;
        if (!busy.isValid())
            busy.start();
        else if (busy.elapsed() > 10000)
            return rc;
        sqlite3_sleep(20);
    }
}

void rotate()
{
    const QList<BackupFile> all = Backups::list();
    for (qsizetype i = Backups::kKept; i < all.size(); ++i) {
        if (!QFile::remove(all.at(i).path))
            logLine(QStringLiteral("Old backup could not be removed: ") + all.at(i).path);
    }
}

// The next backup's path: its number one above every backup of the folder and every one under way.
QString nextBackupPath()
{
    const QDir dir(Backups::folder());
    qint64 last = 0;
    for (const BackupFile &b : Backups::list())
        last = std::max(last, b.sequence);
    for (const QString &path : std::as_const(backupsUnderWay()))
        last = std::max(last, sequenceOf(QFileInfo(path).fileName()));
    const QString stamp = nowStamp();
    QString path;
    do {
        path = dir.filePath(QStringLiteral("selvane-%1-n%2.db").arg(stamp).arg(++last));
    } while (QFileInfo::exists(path));
    return path;
}

// A backup's copy and its check: a copy that does not open cleanly must not push a good one out of the
// kept ones. Touches no Qt SQL connection, so that it can run on a worker thread.
void writeCheckedCopy(const QString &source, const QString &path)
{
    Backups::copyDatabase(source, path);
    if (const std::optional<QString> why = Backups::problem(path)) {
        QFile::remove(path);
        throw Error(QCoreApplication::translate("Backups", "Backup is not usable: ") + *why);
    }
}

void finishBackup(const QString &path)
{
    rotate();
    logLine(QStringLiteral("Backup written: ") + QDir::toNativeSeparators(path));
}

// Runs `work` on a thread of its own and resumes when it has ended, with what it threw.
QCoro::Task<> onWorker(std::function<void()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    auto error = std::make_shared<std::exception_ptr>();
    QFuture<void> done = promise->future();
    promise->start();
    QThread *thread = QThread::create([work = std::move(work), promise, error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    co_await done;
    if (*error)
        std::rethrow_exception(*error);
}

std::filesystem::path fsPath(const QString &path) { return QFile(path).filesystemFileName(); }

// Whether two names lead to the same file: one file under two names (links, another spelling), or, where
// one is not there yet, the same folder and the same name (compared without case: a name that differs from
// the database file's by case alone is refused rather than risked on Windows).
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec)
        return true;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    const QString dirA = QFileInfo(fa.absolutePath()).canonicalFilePath();
    const QString dirB = QFileInfo(fb.absolutePath()).canonicalFilePath();
    return !dirA.isEmpty() && dirA.compare(dirB, Qt::CaseInsensitive) == 0 &&
           fa.fileName().compare(fb.fileName(), Qt::CaseInsensitive) == 0;
}

// Keeps the file `path` also under `aside` while it stays where it is: a second name for the same file
// where the file system has them, else a copy.
void keepAside(const QString &path, const QString &aside)
{
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(path), fsPath(aside), ec);
    if (!ec)
        return;
    if (!QFile::copy(path, aside)) {
        QFile::remove(aside);
        throw Error(QCoreApplication::translate("Backups", "%1 cannot be kept as %2")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)));
    }
}

void replaceOrThrow(const QString &from, const QString &to)
{
    if (!replaceFile(from, to))
        throw Error(QCoreApplication::translate("Backups", "%1 cannot be renamed to %2")
                        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

// A journal left by a write that was cut off belongs to the file: SQLite plays it back into the file on
// the first read, which is done here before the file is kept aside, so that the kept file is whole.
void settleJournal(const QString &path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    try {
        Handle db(path, SQLITE_OPEN_READWRITE);
        column(db, "SELECT COUNT(*) FROM sqlite_master");
    } catch (const Error &) {
        // A file that cannot be read is put aside with its journal beside it.
    }
}
} // namespace

QString Backups::folder()
{
    const QString dir = QFileInfo(Connection::path()).dir().filePath(QStringLiteral("backups"));
    if (!QDir().mkpath(dir))
        throw Error(QCoreApplication::translate("Backups", "The backup folder %1 cannot be created")
                        .arg(QDir::toNativeSeparators(dir)));
    return dir;
}

void Backups::copyDatabase(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw Error(
            QCoreApplication::translate("Backups", "%1 does not exist").arg(QDir::toNativeSeparators(from)));
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    {
        Handle source(from, SQLITE_OPEN_READONLY);
        Handle target(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
        if (!backup)
            throw Error(QCoreApplication::translate("Backups", "Backup could not start: ") + target.error());
        const int rc = copyPages(backup);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errstr(rc));
            QFile::remove(part);
            throw Error(QCoreApplication::translate("Backups", "Backup failed: ") + message);
        }
    }
    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        QFile::remove(part);
        throw Error(QCoreApplication::translate("Backups", "%1 cannot be replaced")
                        .arg(QDir::toNativeSeparators(to)));
    }
    renameOrThrow(part, to);
}

QString Backups::backupNow()
{
    const QString path = nextBackupPath();
    writeCheckedCopy(Connection::path(), path);
    finishBackup(path);
    return path;
}

QCoro::Task<QString> Backups::backupNowAsync()
{
    const QString path = nextBackupPath();
    const QString source = Connection::path();
    backupsUnderWay().insert(path);
    // A named function rather than a temporary in the awaited expression: such temporaries are destroyed
    // twice by GCC 12's coroutines.
    std::function<void()> copy = [source, path] { writeCheckedCopy(source, path); };
    try {
        co_await onWorker(std::move(copy));
    } catch (...) {
        backupsUnderWay().remove(path);
        throw;
    }
    backupsUnderWay().remove(path);
    finishBackup(path);
    co_return path;
}

void Backups::backupTo(const QString &target)
{
    const QString live = Connection::path();
    const QStringList own{live, live + QStringLiteral("-journal"), live + QStringLiteral("-wal"),
                          live + QStringLiteral("-shm")};
    for (const QString &file : own) {
        if (sameFile(target, file))
            throw Error(QCoreApplication::translate(
                            "Backups", "A backup cannot be written over the till's own database file %1")
                            .arg(QDir::toNativeSeparators(file)));
    }
    copyDatabase(live, target);
    logLine(QStringLiteral("Backup written: ") + QDir::toNativeSeparators(target));
}

namespace {
bool hasBackupOfToday()
{
    const QDate today = dates::toLocalDateTime(Clock::instance().now()).date();
    const QList<BackupFile> all = Backups::list();
    return std::any_of(all.begin(), all.end(),
                       [&today](const BackupFile &b) { return b.taken.date() == today; });
}
} // namespace

std::optional<QString> Backups::dailyBackupIfDue()
{
    // Never from a file that does not open: its copy would only push good backups out.
    Connection::database();
    if (hasBackupOfToday())
        return std::nullopt;
    return backupNow();
}

QCoro::Task<std::optional<QString>> Backups::dailyBackupIfDueAsync()
{
    Connection::database();
    if (hasBackupOfToday())
        co_return std::nullopt;
    co_return co_await backupNowAsync();
}

QList<BackupFile> Backups::list()
{
    struct Keyed {
        BackupFile file;
        int serial;
    };
    QList<Keyed> found;
    const QDir dir(folder());
    for (const QString &name : dir.entryList({QStringLiteral("selvane-*.db")}, QDir::Files)) {
        const QRegularExpressionMatch m = backupName().match(name);
        if (!m.hasMatch())
            continue;
        const QDateTime taken = QDateTime::fromString(m.captured(1), kStampFormat);
        if (!taken.isValid())
            continue;
        found << Keyed{{dir.filePath(name), name, taken, m.captured(2).toLongLong()},
                       m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()};
    }
    // The order of making; files named before the number was kept come after, by their stamps.
    std::sort(found.begin(), found.end(), [](const Keyed &a, const Keyed &b) {
        if (a.file.sequence != b.file.sequence)
            return a.file.sequence > b.file.sequence;
        return a.file.taken != b.file.taken ? a.file.taken > b.file.taken : a.serial > b.serial;
    });
    QList<BackupFile> out;
    for (const Keyed &k : found)
        out << k.file;
    return out;
}

std::optional<QString> Backups::problem(const QString &file)
{
    try {
        Handle db(file, SQLITE_OPEN_READONLY);
        const QStringList check = column(db, "PRAGMA quick_check");
        if (check != QStringList{QStringLiteral("ok")})
            return QStringLiteral("damaged: ") + check.mid(0, 3).join(QStringLiteral("; "));
        if (const std::optional<QString> missing = schemaGap(db))
            return QStringLiteral("not a database of this till (") + *missing + u')';
        const qint64 version = column(db, "PRAGMA user_version").value(0).toLongLong();
        if (version > schema::kVersion)
            return QStringLiteral("made by a newer version of the till (schema %1)").arg(version);
    } catch (const Error &e) {
        return e.message();
    }
    return std::nullopt;
}

std::optional<BackupFile> Backups::newestUsable()
{
    for (const BackupFile &b : list()) {
        if (!problem(b.path))
            return b;
    }
    return std::nullopt;
}

QString Backups::restore(const QString &backup)
{
    if (const std::optional<QString> why = problem(backup))
        throw Error(QCoreApplication::translate("Backups", "The backup %1 cannot be used: %2")
                        .arg(QDir::toNativeSeparators(backup), *why));
    const QString path = Connection::path();
    const QString journal = path + QStringLiteral("-journal");
    const QString incoming = path + QStringLiteral(".restoring");
    const QString stamp = nowStamp();

    // The backup goes beside the database file first, and is checked there: a copy cut short or spoilt on
    // the way never takes the file's place.
    QFile::remove(incoming);
    QFile::remove(incoming + QStringLiteral("-journal"));
    copyDatabase(backup, incoming);
    if (const std::optional<QString> why = problem(incoming)) {
        QFile::remove(incoming);
        throw Error(QCoreApplication::translate("Backups", "The copy of the backup %1 cannot be used: %2")
                        .arg(QDir::toNativeSeparators(backup), *why));
    }

    Connection::close();
    settleJournal(path);
    // The replaced file is kept aside under the time of the restore while it still stands in its place;
    // a journal of it (one that could not be played back) goes aside with it, since left behind it would
    // be played into the restored file.
    QString aside;
    QString asideJournal;
    try {
        if (QFileInfo::exists(path)) {
            aside = asidePath(path, stamp);
            keepAside(path, aside);
        }
        if (QFileInfo::exists(journal)) {
            asideJournal = asidePath(journal, stamp);
            renameOrThrow(journal, asideJournal);
        }
        replaceOrThrow(incoming, path);
    } catch (...) {
        // Nothing restored: the file in place stays as it was, and its journal goes back beside it.
        if (!asideJournal.isEmpty())
            QFile::rename(asideJournal, journal);
        if (!aside.isEmpty())
            QFile::remove(aside);
        QFile::remove(incoming);
        throw;
    }
    logLine(QStringLiteral("Database restored from ") + QDir::toNativeSeparators(backup) +
            (aside.isEmpty()
                 ? QString()
                 : QStringLiteral("; the replaced file is kept as ") + QDir::toNativeSeparators(aside)));
    try {
        Connection::database();
    } catch (const std::exception &e) {
        throw RestoredButNotOpened(
            QCoreApplication::translate("Backups",
                                        "The backup %1 is now the database file, but the file cannot be "
                                        "opened again: %2")
                    .arg(QDir::toNativeSeparators(backup), errorText(e)) +
                (aside.isEmpty()
                     ? QString()
                     : QCoreApplication::translate("Backups", " (the replaced file is kept as %1)")
                           .arg(QDir::toNativeSeparators(aside))),
            aside);
    }
    return aside;
}

} // namespace selvane
