#pragma once

#include "services/database_service.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace selvane::test {

// The database service plus plain SQL on the same process-wide connection, for tests that set up rows the
// service has no operation for, break a table on purpose, or look at what was stored.
class Db : public DatabaseService
{
public:
    // Runs one statement with bound values; throws selvane::Error on failure. The query is forward-only.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    // All rows of a statement as column maps.
    QList<QVariantMap> select(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row (an invalid QVariant when there is no row).
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
};

} // namespace selvane::test
