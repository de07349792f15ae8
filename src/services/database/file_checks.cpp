// Whether the database file takes writes, asked once at start-up so that the sign-in screen can warn
// before anyone takes an order that could not be saved.

#include "services/database/connection.h"
#include "services/database/schema.h"
#include "utils/error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace selvane {

namespace {
// SQLite's SQLITE_BUSY: the file is taken by another program for now, which is not a read-only file.
constexpr int kBusy = 5;
} // namespace

bool Connection::isWritable()
{
    QSqlDatabase db = database();
    // A write that is rolled back: stamping the version it already has touches the file's first page, which
    // a read-only file (or a folder where the journal cannot be made) refuses.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return q.lastError().nativeErrorCode().toInt() == kBusy;
    const bool written = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
    const bool busy = !written && q.lastError().nativeErrorCode().toInt() == kBusy;
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return written || busy;
}

} // namespace selvane
