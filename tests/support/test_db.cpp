/*
 * Hands each statement and its bound values straight to the matching sql function; nothing is
 * caught here, so an exception reaches the test unchanged.
 */
#include "support/test_db.h"

#include "services/database/sql.h"

namespace selvane::test {

QSqlQuery Db::exec(const QString &statement, const QVariantList &binds) { return sql::run(statement, binds); }

QList<QVariantMap> Db::select(const QString &statement, const QVariantList &binds)
{
    return sql::rows(statement, binds);
}

QVariant Db::scalar(const QString &statement, const QVariantList &binds)
{
    return sql::scalar(statement, binds);
}

} // namespace selvane::test
