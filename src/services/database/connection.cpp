#include "services/database/schema.h"
#include "services/database_service.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QDir>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace selvane {

namespace {
const QString kConnectionName = QStringLiteral("selvane");
const QString kFileName = QStringLiteral("selvane.db");

QSqlDatabase openedConnection()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return {};
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    return db.isOpen() ? db : QSqlDatabase();
}

void runOn(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw Error(q.lastError().text());
}

qint64 userVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw Error(q.lastError().text());
    return q.value(0).toLongLong();
}

bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    if (!q.exec())
        throw Error(q.lastError().text());
    return q.next();
}

// Steps 1 to 3 of opening the file; throws on any failure and leaves closing to the caller.
void prepare(QSqlDatabase &db)
{
    if (!db.open())
        throw Error(db.lastError().text());
    // Durable settings on every open: rollback journal, and a commit is on disk before it returns.
    runOn(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    runOn(db, QStringLiteral("PRAGMA synchronous = FULL"));

    const qint64 version = userVersion(db);
    if (version != schema::kVersion) {
        runOn(db, QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            if (version == 0) {
                for (const QString &sql : schema::createTableStatements())
                    runOn(db, sql);
                for (const QString &sql : schema::createIndexStatements())
                    runOn(db, sql);
                schema::seedDefaults(db);
            }
            runOn(db, QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
            runOn(db, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    // Older files get the lookup indexes too; a file without its tables (stamped by another version)
    // has nothing to index.
    if (tableExists(db, QStringLiteral("cafe_transaction"))) {
        for (const QString &sql : schema::createIndexStatements())
            runOn(db, sql);
    }
    schema::seedDefaults(db);
}
} // namespace

QString DatabaseService::databasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return QDir::current().filePath(kFileName);
    // A folder that is known but unusable is an error: a second file elsewhere would hide the stored
    // sales and split the new ones between two files.
    const QString shown = QDir::toNativeSeparators(dir);
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("The data folder %1 cannot be created").arg(shown));
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("write-check-XXXXXX")));
    if (!probe.open())
        throw Error(
            QStringLiteral("The data folder %1 cannot be written: %2").arg(shown, probe.errorString()));
    return QDir(dir).filePath(kFileName);
}

QSqlDatabase DatabaseService::database()
{
    QSqlDatabase open = openedConnection();
    if (open.isValid())
        return open;

    {
        QSqlDatabase db = QSqlDatabase::contains(kConnectionName)
                              ? QSqlDatabase::database(kConnectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        try {
            const QString path = databasePath();
            if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
                logLine(QStringLiteral("No per-user data folder is known; using ") +
                        QDir::toNativeSeparators(path));
            db.setDatabaseName(path);
            prepare(db);
            return db;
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
}

void DatabaseService::closeConnection()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
}

QSqlQuery DatabaseService::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Error(q.lastError().text());
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw Error(q.lastError().text());
    return q;
}

QList<QVariantMap> DatabaseService::select(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    QList<QVariantMap> rows;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rec.fieldName(i);
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < n; ++i)
            row.insert(names.at(i), q.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

QVariant DatabaseService::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

DatabaseService::Transaction::Transaction(DatabaseService &db, const char *mode) : m_db(db)
{
    m_db.exec(QStringLiteral("BEGIN ") + QLatin1String(mode));
}

DatabaseService::Transaction::~Transaction()
{
    if (m_open && QSqlDatabase::contains(kConnectionName)) {
        // Never throws: a destructor that threw would end the program.
        QSqlQuery q(QSqlDatabase::database(kConnectionName, false));
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void DatabaseService::Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace selvane
