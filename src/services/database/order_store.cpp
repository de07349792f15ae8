#include "services/database/order_store.h"

#include "services/database/connection.h"
#include "services/database/order_rows.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "models/order_status.h"
#include "utils/dates.h"

#include <QHash>

#include <limits>

// The order history's reads, voiding and the small look-ups. Saving is in order_save.cpp, the upload's
// reads and marks in order_upload_forms.cpp.

namespace selvane {

using namespace order_rows;

namespace {
namespace ot = order_tables;
QString headerSelect()
{
    return QStringLiteral("SELECT ") +
           QStringList{ot::order::id,       ot::order::code,   ot::order::customerName, ot::order::date,
                       ot::order::statusId, ot::order::synced, ot::order::grandTotal,   ot::order::discountId}
               .join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + ot::order::table + QStringLiteral(" WHERE ") + ot::order::notDeleted +
           QStringLiteral(" = 1");
}
} // namespace

QList<OrderEntry> OrderStore::getOrderHeaders()
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(headerSelect());
    readHeaders(headers, entries, true);
    return entries;
}

QList<OrderEntry> OrderStore::getNewestOrderHeaders(qsizetype count)
{
    // The date index walked backwards gives the order of getOrderHeaders(): newest date first, the highest
    // id first among equal dates, orders without a date last.
    QList<OrderEntry> entries;
    QSqlQuery headers =
        sql::run(headerSelect() + QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                     ot::order::id + QStringLiteral(" DESC LIMIT ?"),
                 {qint64(count)});
    readHeaders(headers, entries);
    return entries;
}

QList<OrderEntry> OrderStore::getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                                 QDeadlineTimer deadline)
{
    QList<OrderEntry> entries;
    const QString newestFirst = QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                                ot::order::id + QStringLiteral(" DESC");
    // Each page walks the date index backwards from where the last one stopped: orders with a date first
    // (those of the last date already read are passed over), then those without one, highest id first.
    while (!cursor.done && entries.size() < maxRows) {
        QString where;
        QVariantList binds;
        const bool datedPhase = cursor.inDatedOrders();
        if (datedPhase) {
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" <= ?");
            binds << cursor.date;
        } else if (cursor.started) {
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" IS NULL AND ") +
                    ot::order::id + QStringLiteral(" < ?");
            binds << cursor.id;
        }
        QSqlQuery q = sql::run(headerSelect() + where + newestFirst, binds);
        const QVariant lastDate = cursor.date;
        const qint64 lastId = cursor.id;
        const qsizetype before = entries.size();
        bool stopped = false;
        qsizetype seen = 0;
        // Column positions of headerSelect(): id first, date fourth.
        readHeaders(q, entries, false, [&](const QVariantList &values) {
            if (datedPhase && compareStored(values.at(3), lastDate) == 0 &&
                values.at(0).toLongLong() >= lastId)
                return RowStep::Skip;
            if (before + seen >= maxRows || (seen % 64 == 0 && seen > 0 && deadline.hasExpired())) {
                stopped = true;
                return RowStep::Stop;
            }
            ++seen;
            return RowStep::Take;
        });
        q.finish();
        if (entries.size() > before) {
            const Row &last = entries.constLast().transaction;
            cursor.started = true;
            cursor.date = last.value(ot::order::date);
            cursor.id = last.value(ot::order::id).toLongLong();
        }
        if (stopped)
            break;
        cursor.walkEnded(datedPhase);
    }
    return entries;
}

QList<OrderEntry> OrderStore::getOrderContents(const QList<qint64> &ids)
{
    QList<OrderEntry> entries;
    if (ids.isEmpty())
        return entries;
    // The ids go to SQLite as one value, a JSON array read back as a table: a list of any length binds one
    // value (a history of a busy year passes the bound-value limit of the Windows library), and no
    // statement is ever made again for a list of another length.
    QString array = QStringLiteral("[");
    array.reserve(ids.size() * 8 + 2);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            array += u',';
        array += QString::number(ids.at(i));
    }
    array += u']';
    const QVariantList binds{array};
    const QString in = QStringLiteral(" IN (SELECT value FROM json_each(?))");
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                     QStringLiteral(" WHERE ") + ot::order::id + in,
                                 binds);
    const OrderIndex index = readHeaders(headers, entries);
    headers.finish();
    if (entries.isEmpty())
        return entries;
    const LineNotes notes = readLineNotes(in, binds);
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("AND ") + ot::line::orderId + in +
                                   QStringLiteral(" ORDER BY ") + ot::line::id,
                               binds);
    readLineGroups(lines, entries, index, notes);
    QSqlQuery pays =
        sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table + QStringLiteral(" WHERE ") +
                     ot::payment::orderId + in + QStringLiteral(" ORDER BY ") + ot::payment::id,
                 binds);
    readPayments(pays, entries, index);

    // In the order asked for.
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < entries.size(); ++i)
        at.insert(entries.at(i).transaction.value(ot::order::id).toLongLong(), i);
    QList<OrderEntry> ordered;
    ordered.reserve(entries.size());
    for (const qint64 id : ids) {
        const auto it = at.constFind(id);
        if (it != at.constEnd())
            ordered.append(entries.at(*it));
    }
    return ordered;
}

QList<OrderEntry> OrderStore::getOrderHistory()
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                 QStringLiteral(" WHERE ") + ot::order::notDeleted + QStringLiteral(" = 1"));
    const OrderIndex index = readHeaders(headers, entries, true);
    headers.finish();
    if (entries.isEmpty())
        return entries;

    const LineNotes notes = readLineNotes();
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("ORDER BY ") + ot::line::id);
    readLineGroups(lines, entries, index, notes);

    QSqlQuery pays = sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table +
                              QStringLiteral(" ORDER BY ") + ot::payment::id);
    readPayments(pays, entries, index);
    return entries;
}

std::optional<OrderEntry> OrderStore::getTransactionDetails(qint64 transactionId)
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                     QStringLiteral(" WHERE ") + ot::order::id + QStringLiteral(" = ?"),
                                 {transactionId});
    const OrderIndex index = readHeaders(headers, entries);
    headers.finish();
    if (entries.isEmpty())
        return std::nullopt;

    const LineNotes notes = readLineNotes(QStringLiteral(" = ?"), {transactionId});
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("AND ") + ot::line::orderId +
                                   QStringLiteral(" = ? ORDER BY ") + ot::line::id,
                               {transactionId});
    readLineGroups(lines, entries, index, notes);

    QSqlQuery pays =
        sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table + QStringLiteral(" WHERE ") +
                     ot::payment::orderId + QStringLiteral(" = ? AND ") + ot::payment::notDeleted +
                     QStringLiteral(" = 1 ORDER BY ") + ot::payment::id,
                 {transactionId});
    readPayments(pays, entries, index);
    return entries.first();
}

bool OrderStore::codeExists(const QString &code)
{
    return sql::scalar(QStringLiteral("SELECT 1 FROM ") + ot::order::table + QStringLiteral(" WHERE ") +
                           ot::order::code + QStringLiteral(" = ? LIMIT 1"),
                       {code})
        .isValid();
}

std::optional<qint64> OrderStore::getLastTransactionId()
{
    const QVariant last = sql::scalar(QStringLiteral("SELECT MAX(") + ot::order::id +
                                      QStringLiteral(") as last_id FROM ") + ot::order::table);
    if (last.isNull())
        return std::nullopt;
    return last.toLongLong();
}

void OrderStore::voidOrder(qint64 transactionId, const std::function<void(qint64)> &alsoWrite)
{
    Connection::database();
    Transaction tx;
    QSqlQuery q = sql::run(
        sql::update(ot::order::table,
                    {ot::order::statusId, ot::order::notDeleted, ot::order::dateModified, ot::order::synced},
                    ot::order::id),
        {order_status::kVoid, 1, dates::nowIso(), 0, transactionId});
    // An id that names no order changes nothing, and gets no shift record either.
    if (alsoWrite && q.numRowsAffected() > 0)
        alsoWrite(transactionId);
    tx.commit();
}

} // namespace selvane
