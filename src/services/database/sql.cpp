/*
 * Turns statement text and a list of values into an executed query or its fetched result, and
 * builds the text of simple parameterized statements. run() chains prepare() and exec(), and
 * rows() and scalar() read from what run() returns. The overloads without a database go to
 * Connection::database(). The builders paste table and column names in unescaped, so only values
 * travel as binds.
 */
#include "services/database/sql.h"

#include "services/database/connection.h"
#include "utils/error.h"

#include <QSqlError>
#include <QSqlRecord>

namespace selvane::sql {

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    // Has to be set before the statement executes; the driver then need not cache rows, but a
    // caller can't step back.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw Error(q.lastError().text());
    return q;
}

QSqlQuery prepare(const QString &statement) { return prepare(Connection::database(), statement); }

void exec(QSqlQuery &query, const QVariantList &binds)
{
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), binds.at(i));
    if (!query.exec())
        throw Error(query.lastError().text());
}

QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    QSqlQuery q = prepare(db, statement);
    exec(q, binds);
    return q;
}

QSqlQuery run(const QString &statement, const QVariantList &binds)
{
    return run(Connection::database(), statement, binds);
}

QList<QVariantMap> rows(const QString &statement, const QVariantList &binds)
{
    QSqlQuery q = run(statement, binds);
    QList<QVariantMap> rows;
    // Columns of the same name share one key and the later one wins, so a join needs aliases.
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

QVariant scalar(const QString &statement, const QVariantList &binds)
{
    QSqlQuery q = run(statement, binds);
    // A NULL in the first column still gives a valid QVariant, so isValid() tells whether there
    // was a row and isNull() alone doesn't.
    return q.next() ? q.value(0) : QVariant();
}

QString marks(qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return text;
}

QString inList(qsizetype count)
{
    // A count of 0 gives " IN ()", which SQLite accepts and which matches nothing.
    QString in = QStringLiteral(" IN (");
    for (qsizetype i = 0; i < count; ++i)
        in += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return in + u')';
}

QString insert(QLatin1String table, const QList<QLatin1String> &columns)
{
    QString text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += columns.at(i);
    }
    return text + QStringLiteral(") VALUES (") + marks(columns.size()) + u')';
}

// The binds follow the text: the columns' values in their order, then the key's value last.
QString update(QLatin1String table, const QList<QLatin1String> &columns, QLatin1String key)
{
    QString text = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += columns.at(i) + QStringLiteral(" = ?");
    }
    return text + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?");
}

QString deleteWhere(QLatin1String table, QLatin1String key)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?");
}

} // namespace selvane::sql
