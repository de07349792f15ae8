// The order history's header pages, read with SQLite's own statements on the connection's handle: the
// whole list of years of orders is read this way, each row's numbers and stored bytes copied into the
// history's list as they are, at a fraction of the cost of a read through Qt SQL's values.

#include "models/order_header_list.h"
#include "services/database/connection.h"
#include "services/database/order_store.h"
#include "services/database/order_tables.h"
#include "services/database/sqlite_statement.h"
#include "utils/error.h"

#include <QHash>

#include <sqlite3.h>

namespace selvane {

namespace ot = order_tables;
using sqlite::Statement;
using sqlite::valueOf;

namespace {

// Text as stored: null when the column is null, "" (not null) when it is empty.
QString textOf(sqlite3_stmt *s, int at)
{
    if (sqlite3_column_type(s, at) != SQLITE_TEXT)
        return sqlite3_column_type(s, at) == SQLITE_NULL ? QString() : valueOf(s, at).toString();
    const int bytes = sqlite3_column_bytes(s, at);
    return bytes == 0 ? QStringLiteral("")
                      : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, at)), bytes);
}

// Whether a stored value equals the cursor's, as SQLite compares them (an integer equals a real of its
// value).
bool sameAsCursor(sqlite3_stmt *s, int at, const QVariant &cursor)
{
    const QVariant v = valueOf(s, at);
    if (v.isNull() || cursor.isNull())
        return v.isNull() && cursor.isNull();
    const auto number = [](const QVariant &x) {
        return x.typeId() == QMetaType::LongLong || x.typeId() == QMetaType::Int ||
               x.typeId() == QMetaType::Double;
    };
    if (number(v) != number(cursor))
        return false;
    if (number(v))
        return v.typeId() == QMetaType::Double || cursor.typeId() == QMetaType::Double
                   ? v.toDouble() == cursor.toDouble()
                   : v.toLongLong() == cursor.toLongLong();
    return v.typeId() == cursor.typeId() && v == cursor;
}

// The status names (null where none is stored) by the integer value of their text id, the first in stored
// order where several share it.
QHash<qint64, QString> statusNames(sqlite3 *db)
{
    QHash<qint64, QString> names;
    Statement q(db,
                QStringLiteral("SELECT CAST(id AS INTEGER), name FROM order_statuses WHERE id IS NOT NULL "
                               "ORDER BY rowid"));
    while (q.step())
        if (!names.contains(sqlite3_column_int64(q.get(), 0)))
            names.insert(sqlite3_column_int64(q.get(), 0), textOf(q.get(), 1));
    return names;
}

// Column positions of the page's statement.
enum Column { kId, kCode, kCustomer, kDate, kStatus, kSynced, kTotal };

// A stored text column's bytes (text kept as stored, UTF-8 or not); any other stored value as the text Qt
// SQL makes of it; nothing when null.
template <typename Set> void setText(sqlite3_stmt *s, int at, sqlite3_value *v, Set set)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT)
        set(QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    else if (type != SQLITE_NULL)
        set(QByteArrayView(valueOf(s, at).toString().toUtf8()));
}

// Adds one row of the page's statement to the list. Each column is taken once as a value: every call on
// the statement locks the connection, a call on a value does not (the values are read on this thread, while
// the row stands, and only as the type they have).
void readRow(sqlite3_stmt *s, OrderHeaderList &into)
{
    sqlite3_value *synced = sqlite3_column_value(s, kSynced);
    sqlite3_value *total = sqlite3_column_value(s, kTotal);
    const int totalType = sqlite3_value_type(total);
    into.append(sqlite3_column_int64(s, kId),
                sqlite3_value_type(synced) == SQLITE_INTEGER ? sqlite3_value_int64(synced) == 1
                                                             : valueOf(s, kSynced).toLongLong() == 1,
                totalType == SQLITE_INTEGER || totalType == SQLITE_FLOAT ? sqlite3_value_double(total)
                                                                         : valueOf(s, kTotal).toDouble());
    setText(s, kCode, sqlite3_column_value(s, kCode), [&](QByteArrayView code) { into.setCode(code); });
    setText(s, kCustomer, sqlite3_column_value(s, kCustomer),
            [&](QByteArrayView name) { into.setCustomerName(name); });
    sqlite3_value *status = sqlite3_column_value(s, kStatus);
    const int statusType = sqlite3_value_type(status);
    if (statusType == SQLITE_INTEGER)
        into.setStatus(sqlite3_value_int64(status));
    else if (statusType != SQLITE_NULL)
        into.setStatusText(valueOf(s, kStatus).toString());
}

} // namespace

qsizetype OrderStore::readHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows, QDeadlineTimer deadline,
                                     OrderHeaderList &into)
{
    sqlite3 *db = sqlite::handleOf(Connection::database());
    // The status names of a list are read with its first rows.
    if (into.isEmpty())
        into.setStatusNames(statusNames(db));
    const qsizetype first = into.size();
    qsizetype read = 0;
    const QString select =
        QStringLiteral("SELECT ") +
        QStringList{ot::order::id,       ot::order::code,   ot::order::customerName, ot::order::date,
                    ot::order::statusId, ot::order::synced, ot::order::grandTotal}
            .join(QStringLiteral(", ")) +
        QStringLiteral(" FROM ") + ot::order::table + QStringLiteral(" WHERE ") + ot::order::notDeleted +
        QStringLiteral(" = 1");
    const QString newestFirst = QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                                ot::order::id + QStringLiteral(" DESC");
    // As getOrderHeaderPage: the date index walked backwards from where the last page stopped, the orders
    // of the last date already read passed over, then those without a date, highest id first.
    while (!cursor.done && read < maxRows) {
        const bool datedPhase = cursor.inDatedOrders();
        QString where;
        if (datedPhase)
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" <= ?");
        else if (cursor.started)
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" IS NULL AND ") +
                    ot::order::id + QStringLiteral(" < ?");
        Statement q(db, select + where + newestFirst);
        if (datedPhase)
            q.bind(1, cursor.date);
        else if (cursor.started)
            q.bind(1, cursor.id);
        bool stopped = false;
        bool pastCursor = !datedPhase;
        qsizetype seen = 0;
        while (!stopped && q.step()) {
            sqlite3_stmt *s = q.get();
            if (!pastCursor) {
                if (sameAsCursor(s, kDate, cursor.date) && sqlite3_column_int64(s, kId) >= cursor.id)
                    continue;
                pastCursor = true;
            }
            readRow(s, into);
            ++read;
            ++seen;
            // Only where a page stops is its last date kept: a date read for every row would cost a text
            // each.
            if (read >= maxRows || (seen % 64 == 0 && deadline.hasExpired())) {
                stopped = true;
                cursor.started = true;
                cursor.date = valueOf(s, kDate);
                cursor.id = into.id(into.size() - 1);
            }
        }
        if (stopped)
            break;
        cursor.walkEnded(datedPhase);
    }
    return into.size() - first;
}

} // namespace selvane
