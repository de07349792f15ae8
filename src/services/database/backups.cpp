#include "services/database/backups.h"

#include "services/database/connection.h"
#include "services/database/order_tables.h"
#include "services/database/schema.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace selvane {

namespace {
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// selvane-2026-03-07_14-05-09.db, or with "-2", "-3" for a second backup in the same second.
const QRegularExpression &backupName()
{
    static const QRegularExpression re(
        QStringLiteral("^selvane-(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?\\.db$"));
    return re;
}

QString nowStamp() { return dates::toLocalDateTime(Clock::instance().now()).toString(kStampFormat); }

// A plain sqlite3 handle that closes itself.
class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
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

// What the file lacks of the till's ten tables and of the order tables' columns; none when it has them all.
std::optional<QString> schemaGap(const Handle &db)
{
    namespace ot = order_tables;
    const QStringList tables = column(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    for (const char *name : {"store_profile", "local_users", "cafe_transaction",
                             "cafe_transaction_menu_order", "cafe_transaction_payment", "categories",
                             "products", "discounts", "payment_types", "order_statuses"}) {
        if (!tables.contains(QLatin1String(name)))
            return QStringLiteral("no table ") + QLatin1String(name);
    }
    const auto has = [&db](QLatin1String table, QLatin1String id,
                           const QList<QLatin1String> &written) -> std::optional<QString> {
        const QStringList columns =
            column(db, (QStringLiteral("SELECT name FROM pragma_table_info('") + table + QStringLiteral("')"))
                           .toUtf8()
                           .constData());
        for (const QLatin1String &name : QList<QLatin1String>{id} + written) {
            if (!columns.contains(name))
                return table + QStringLiteral(" has no column ") + name;
        }
        return std::nullopt;
    };
    if (auto gap = has(ot::order::table, ot::order::id, ot::order::written()))
        return gap;
    if (auto gap = has(ot::line::table, ot::line::id, ot::line::written()))
        return gap;
    return has(ot::payment::table, ot::payment::id, ot::payment::written());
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

void rotate()
{
    const QList<BackupFile> all = Backups::list();
    for (qsizetype i = Backups::kKept; i < all.size(); ++i) {
        if (!QFile::remove(all.at(i).path))
            logLine(QStringLiteral("Old backup could not be removed: ") + all.at(i).path);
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
        // All pages in one step: the copy is one consistent read of the committed file. A writer in the
        // middle of its commit makes the step busy for a moment; it is tried again for a while.
        QElapsedTimer waited;
        waited.start();
        int rc;
        while (true) {
            rc = sqlite3_backup_step(backup, -1);
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited.elapsed() > 10000)
                break;
            sqlite3_sleep(20);
        }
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
    const QDir dir(folder());
    const QString stamp = nowStamp();
    QString path = dir.filePath(QStringLiteral("selvane-%1.db").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("selvane-%1-%2.db").arg(stamp).arg(n));
    copyDatabase(Connection::path(), path);
    // A copy that does not open cleanly must not push a good one out of the kept ones.
    if (const std::optional<QString> why = problem(path)) {
        QFile::remove(path);
        throw Error(QCoreApplication::translate("Backups", "Backup is not usable: ") + *why);
    }
    rotate();
    logLine(QStringLiteral("Backup written: ") + QDir::toNativeSeparators(path));
    return path;
}

void Backups::backupTo(const QString &target)
{
    copyDatabase(Connection::path(), target);
    logLine(QStringLiteral("Backup written: ") + QDir::toNativeSeparators(target));
}

std::optional<QString> Backups::dailyBackupIfDue()
{
    // Never from a file that does not open: its copy would only push good backups out.
    Connection::database();
    const QDate today = dates::toLocalDateTime(Clock::instance().now()).date();
    for (const BackupFile &b : list()) {
        if (b.taken.date() == today)
            return std::nullopt;
    }
    return backupNow();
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
        found << Keyed{{dir.filePath(name), name, taken},
                       m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
    }
    std::sort(found.begin(), found.end(), [](const Keyed &a, const Keyed &b) {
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
    const QString stamp = nowStamp();
    Connection::close();

    // The replaced file, and its journal with it (a journal left behind would be played into the
    // restored file), are kept aside under the time of the restore.
    QString aside;
    QString asideJournal;
    if (QFileInfo::exists(path)) {
        aside = asidePath(path, stamp);
        renameOrThrow(path, aside);
    }
    if (QFileInfo::exists(journal)) {
        asideJournal = asidePath(journal, stamp);
        renameOrThrow(journal, asideJournal);
    }
    try {
        copyDatabase(backup, path);
    } catch (...) {
        // Nothing restored: the file that was there goes back in its place.
        QFile::remove(path);
        if (!aside.isEmpty())
            QFile::rename(aside, path);
        if (!asideJournal.isEmpty())
            QFile::rename(asideJournal, journal);
        throw;
    }
    logLine(QStringLiteral("Database restored from ") + QDir::toNativeSeparators(backup) +
            (aside.isEmpty()
                 ? QString()
                 : QStringLiteral("; the replaced file is kept as ") + QDir::toNativeSeparators(aside)));
    Connection::database();
    return aside;
}

} // namespace selvane
