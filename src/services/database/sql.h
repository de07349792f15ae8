#pragma once

// The one way the stores run a statement: prepare, bind by position, execute, and throw selvane::Error
// with the driver's text (never a bound value) on failure. Statements run on the process-wide connection
// unless one is given.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace selvane::sql {

// A prepared, forward-only statement.
QSqlQuery prepare(const QSqlDatabase &db, const QString &statement);
QSqlQuery prepare(const QString &statement);

// Binds the values by position (when there are any; a statement run again keeps what was bound before)
// and executes.
void exec(QSqlQuery &query, const QVariantList &binds = {});

// prepare() and exec() in one.
QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &binds = {});
QSqlQuery run(const QString &statement, const QVariantList &binds = {});

// Every row of a statement as column maps.
QList<QVariantMap> rows(const QString &statement, const QVariantList &binds = {});

// The first column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QString &statement, const QVariantList &binds = {});

// "?, ?, ?" with one mark per value.
QString marks(qsizetype count);

// " IN (?,?,?)" with one mark per value.
QString inList(qsizetype count);

// "INSERT INTO table (a, b) VALUES (?, ?)".
QString insert(QLatin1String table, const QList<QLatin1String> &columns);

// "UPDATE table SET a = ?, b = ? WHERE key = ?".
QString update(QLatin1String table, const QList<QLatin1String> &columns, QLatin1String key);

// "DELETE FROM table WHERE key = ?".
QString deleteWhere(QLatin1String table, QLatin1String key);

} // namespace selvane::sql
