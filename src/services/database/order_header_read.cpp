// The order history's header pages, read with SQLite's own statements on the connection's handle: the
// whole list of years of orders is read this way, and a row read straight into its typed record costs a
// fraction of one read through Qt SQL's values.

#include "services/database/connection.h"
#include "services/database/order_store.h"
#include "services/database/order_tables.h"
#include "services/database/sqlite_statement.h"
#include "utils/error.h"

#include <QHash>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>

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
    static const QString empty = QStringLiteral("");
    const int bytes = sqlite3_column_bytes(s, at);
    return bytes == 0 ? empty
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

// Hashes UTF-8 text held anywhere, so that a name is looked up in its row without a copy.
struct BytesHash : std::hash<std::string_view> {
    using is_transparent = void;
};

// Turns a page's rows into headers. The texts that recur from order to order are made once and shared:
// the status ids, and the customers' names (a café's regulars and its walk-ins, at most kNames different
// ones kept), so that most rows make one string, their code.
class HeaderReader
{
public:
    explicit HeaderReader(sqlite3 *db) : m_statuses(statusNames(db)) {}

    // Fills a new header, made in its place at the end of the page.
    void read(sqlite3_stmt *s, OrderHeader &h)
    {
        h.id = sqlite3_column_int64(s, kId);
        h.code = textOf(s, kCode);
        h.customerName = nameOf(s);
        const int statusType = sqlite3_column_type(s, kStatus);
        if (statusType == SQLITE_INTEGER) {
            const qint64 status = sqlite3_column_int64(s, kStatus);
            h.statusId = statusText(status);
            // Only an integer matches CAST(id AS INTEGER).
            if (const auto it = m_statuses.constFind(status); it != m_statuses.constEnd() && !it->isNull())
                h.statusName = *it;
        } else if (statusType != SQLITE_NULL) {
            h.statusId = valueOf(s, kStatus).toString();
        }
        h.uploaded = sqlite3_column_type(s, kSynced) == SQLITE_INTEGER
                         ? sqlite3_column_int64(s, kSynced) == 1
                         : valueOf(s, kSynced).toLongLong() == 1;
        const int totalType = sqlite3_column_type(s, kTotal);
        h.grandTotal = totalType == SQLITE_INTEGER || totalType == SQLITE_FLOAT
                           ? sqlite3_column_double(s, kTotal)
                           : valueOf(s, kTotal).toDouble();
    }

private:
    static constexpr std::size_t kNames = 4096;

    const QString &statusText(qint64 status)
    {
        if (const auto it = m_statusTexts.constFind(status); it != m_statusTexts.constEnd())
            return *it;
        return *m_statusTexts.insert(status, QString::number(status));
    }

    QString nameOf(sqlite3_stmt *s)
    {
        if (sqlite3_column_type(s, kCustomer) != SQLITE_TEXT)
            return textOf(s, kCustomer);
        const std::string_view bytes(reinterpret_cast<const char *>(sqlite3_column_text(s, kCustomer)),
                                     std::size_t(sqlite3_column_bytes(s, kCustomer)));
        if (const auto it = m_names.find(bytes); it != m_names.end())
            return it->second;
        const QString name = textOf(s, kCustomer);
        if (m_names.size() < kNames)
            m_names.emplace(std::string(bytes), name);
        return name;
    }

    const QHash<qint64, QString> m_statuses;
    QHash<qint64, QString> m_statusTexts;
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> m_names;
};

} // namespace

QList<OrderHeader> OrderStore::readHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                              QDeadlineTimer deadline)
{
    QList<OrderHeader> headers;
    sqlite3 *db = sqlite::handleOf(Connection::database());
    HeaderReader reader(db);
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
    while (!cursor.done && headers.size() < maxRows) {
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
            reader.read(s, headers.emplaceBack());
            ++seen;
            // Only where a page stops is its last date kept: a date read for every row would cost a text
            // each.
            if (headers.size() >= maxRows || (seen % 64 == 0 && deadline.hasExpired())) {
                stopped = true;
                cursor.started = true;
                cursor.date = valueOf(s, kDate);
                cursor.id = headers.constLast().id;
            }
        }
        if (stopped)
            break;
        cursor.walkEnded(datedPhase);
    }
    return headers;
}

} // namespace selvane
