#include "services/database/connection.h"

#include "services/database/schema.h"
#include "services/database/shift_store.h"
#include "services/database/sql.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>

namespace selvane {

namespace {
const QString kConnectionName = QStringLiteral("selvane");
// Every open of the file counts, so that nothing read before it is taken for what the file holds after.
quint64 openingCount = 0;

qint64 userVersion(const QSqlDatabase &db)
{
    QSqlQuery q = sql::run(db, QStringLiteral("PRAGMA user_version"));
    if (!q.next())
        throw Error(q.lastError().text());
    return q.value(0).toLongLong();
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    return sql::run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    {table})
        .next();
}

// A file made before the till's own tables existed gets them now. A file that cannot be written stays
// readable without them: its orders are listed without line notes.
void addLocalTables(const QSqlDatabase &db)
{
    try {
        for (const QString &statement : schema::createLocalTableStatements())
            sql::run(db, statement);
    } catch (const Error &e) {
        logLine(QStringLiteral("Line notes cannot be kept in this database file: ") + e.message());
    }
}

// A sale and its shift record were once two writes: a till stopped between them left the sale in no
// shift, and the Z expected less cash than the drawer held. Such sales join their shift now. A file that
// cannot be written is read as it is.
void recordOrphanedSales(const QSqlDatabase &db)
{
    try {
        const qint64 recorded = ShiftStore::recordUnrecorded(db);
        if (recorded > 0)
            logLine(QStringLiteral("%1 orders stored without their shift record were recorded in their shift")
                        .arg(recorded));
    } catch (const Error &e) {
        logLine(QStringLiteral("Orders without their shift record cannot be recorded now: ") + e.message());
    }
}

// SQLite's primary result codes for a file that is damaged or no database at all.
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

// A file that opens but cannot serve: the sign-in screen offers a backup in its place.
class DamagedFile : public Error
{
public:
    using Error::Error;
};

// The reason the last open found the file damaged; none after a good open.
std::optional<QString> &lastDamage()
{
    static std::optional<QString> damage;
    return damage;
}

// Every open checks the file first, before anything writes to it: a damaged file is named at once rather
// than failing a sale later, and no seed row goes into it.
void checkIntact(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
        if (code == kCorrupt || code == kNotADatabase)
            throw DamagedFile(QCoreApplication::translate("Connection", "The database file is damaged: ") +
                              q.lastError().text());
        throw Error(q.lastError().text());
    }
    QStringList found;
    while (q.next() && found.size() < 3)
        found << q.value(0).toString();
    if (found != QStringList{QStringLiteral("ok")})
        throw DamagedFile(QCoreApplication::translate("Connection", "The database file is damaged: ") +
                          found.join(QStringLiteral("; ")));
}

// Steps 1 to 3 of opening the file; throws on any failure and leaves closing to the caller.
void prepare(QSqlDatabase &db)
{
    ++openingCount;
    if (!db.open())
        throw Error(db.lastError().text());
    checkIntact(db);
    // Durable settings on every open: rollback journal, and a commit is on disk before it returns.
    sql::run(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    sql::run(db, QStringLiteral("PRAGMA synchronous = FULL"));

    const qint64 version = userVersion(db);
    if (version != schema::kVersion) {
        sql::run(db, QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            if (version == 0) {
                for (const QString &statement : schema::createTableStatements())
                    sql::run(db, statement);
                for (const QString &statement : schema::createLocalTableStatements())
                    sql::run(db, statement);
                for (const QString &statement : schema::createIndexStatements())
                    sql::run(db, statement);
                schema::seedDefaults(db);
            }
            sql::run(db, QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
            sql::run(db, QStringLiteral("COMMIT"));
        } catch (...) {
            // Not the place to report it: the error goes on to the caller after the rollback.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    // Older files get the lookup indexes too; a file without its tables (stamped by another version)
    // has nothing to index.
    if (tableExists(db, QStringLiteral("cafe_transaction"))) {
        addLocalTables(db);
        for (const QString &statement : schema::createIndexStatements())
            sql::run(db, statement);
        if (tableExists(db, QStringLiteral("till_shift_order")))
            recordOrphanedSales(db);
    }
    schema::seedDefaults(db);
}
} // namespace

QString Connection::path()
{
    const QString fileName = QStringLiteral("selvane.db");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return QDir::current().filePath(fileName);
    // A folder that is known but unusable is an error: a second file elsewhere would hide the stored
    // sales and split the new ones between two files.
    const QString shown = QDir::toNativeSeparators(dir);
    if (!QDir().mkpath(dir))
        throw Error(
            QCoreApplication::translate("Connection", "The data folder %1 cannot be created").arg(shown));
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("write-check-XXXXXX")));
    if (!probe.open())
        throw Error(QCoreApplication::translate("Connection", "The data folder %1 cannot be written: %2")
                        .arg(shown, probe.errorString()));
    return QDir(dir).filePath(fileName);
}

quint64 Connection::openings() { return openingCount; }

QSqlDatabase Connection::ifOpen()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return {};
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    return db.isOpen() ? db : QSqlDatabase();
}

QSqlDatabase Connection::database()
{
    QSqlDatabase open = ifOpen();
    if (open.isValid())
        return open;

    QSqlDatabase db = QSqlDatabase::contains(kConnectionName)
                          ? QSqlDatabase::database(kConnectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    try {
        const QString file = path();
        if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
            logLine(QStringLiteral("No per-user data folder is known; using ") +
                    QDir::toNativeSeparators(file));
        db.setDatabaseName(file);
        prepare(db);
        lastDamage().reset();
        return db;
    } catch (const DamagedFile &e) {
        db.close();
        lastDamage() = e.message();
        logLine(QStringLiteral("Error opening database: ") + e.message());
        throw;
    } catch (const Error &e) {
        db.close();
        logLine(QStringLiteral("Error opening database: ") + e.message());
        throw;
    } catch (const std::exception &e) {
        db.close();
        logLine(QStringLiteral("Error opening database: ") + QString::fromUtf8(e.what()));
        throw Error(QString::fromUtf8(e.what()));
    }
}

std::optional<QString> Connection::damage() { return lastDamage(); }

void Connection::close()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
}

} // namespace selvane
