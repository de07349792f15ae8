/*
 * Reads stored orders back as history entries, either as headers alone or with their lines and
 * payments, and voids an order. Each full read goes in a fixed order: the references, then the
 * headers, which create the entries and yield an index by order id, then the notes, lines and
 * payments, which are placed through that index. No headers means the later reads are skipped. The
 * two reads that can be split up stop at a deadline and keep nothing here between calls: one
 * resumes from the caller's cursor, the other from a position in the caller's list of ids.
 */
#include "services/database/order_store.h"

#include "services/database/connection.h"
#include "services/database/order_rows.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/sqlite_statement.h"
#include "services/database/transaction.h"
#include "models/order_status.h"
#include "utils/dates.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

// The order history's reads, voiding and the small look-ups. Saving is in order_save.cpp, the upload's
// reads and marks in order_upload_forms.cpp.

namespace selvane {

using namespace order_rows;

namespace {
namespace ot = order_tables;
// The text ends inside its WHERE clause, so callers append either " AND ..." or an ORDER BY
// straight to it. The column order matters too: the paged read picks id and date out of each row
// by position.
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
    QueryRows rows(headers);
    // The query has no ORDER BY; the last argument has readHeaders sort the entries once they are
    // all in memory.
    readHeaders(rows, entries, References::forHeaders(), true);
    return entries;
}

QList<OrderEntry> OrderStore::getNewestOrderHeaders(qsizetype count)
{
    // The date index walked backwards gives the order of getOrderHeaders(): newest date first, the highest
    // id first among equal dates, orders without a date last.
    QList<OrderEntry> entries;
    // SQLite sorts NULL below every other value, which is what puts undated orders last when
    // descending. It also takes a negative LIMIT as no limit, so a negative count returns all live
    // orders.
    QSqlQuery headers =
        sql::run(headerSelect() + QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                     ot::order::id + QStringLiteral(" DESC LIMIT ?"),
                 {qint64(count)});
    QueryRows rows(headers);
    readHeaders(rows, entries, References::forHeaders());
    return entries;
}

// Appends up to maxRows headers and moves the cursor past the ones taken, so passing the same
// cursor again continues the list. The loop can make more than one walk for a page, as when the
// dated orders run out before the page is full. A maxRows of 0 or less returns nothing and leaves
// the cursor alone.
QList<OrderEntry> OrderStore::getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                                 QDeadlineTimer deadline)
{
    QList<OrderEntry> entries;
    const References refs = References::forHeaders();
    const QString newestFirst = QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                                ot::order::id + QStringLiteral(" DESC");
    // Each page walks the date index backwards from where the last one stopped: orders with a date first
    // (those of the last date already read are passed over), then those without one, highest id first.
    while (!cursor.done && entries.size() < maxRows) {
        QString where;
        QVariantList binds;
        const bool datedPhase = cursor.inDatedOrders();
        // The date is compared with <= because orders sharing the last date may still be unread;
        // the row pick below drops those already returned. Undated orders need no such pick, since
        // the id alone marks the place. With neither condition the walk starts at the newest
        // order.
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
        QueryRows rows(q);
        // Within one date the ids descend, so the rows already returned are those with an id at or
        // above the last one. With the cursor at id 7 of some date, ids 9 and 7 of that date are
        // skipped and 5 is taken. compareStored keeps the equality test in line with SQLite's own
        // ordering in the query.
        readHeaders(rows, entries, refs, false, [&](const QVariantList &values) {
            if (datedPhase && compareStored(values.at(3), lastDate) == 0 &&
                values.at(0).toLongLong() >= lastId)
                return RowStep::Skip;
            // A full page stops only on meeting one more row, so `stopped` means that something is
            // left in this walk. The deadline is looked at after 64, 128, ... rows taken, never
            // before the first: a call whose deadline has already passed still gets ahead.
            if (before + seen >= maxRows || (seen % 64 == 0 && seen > 0 && deadline.hasExpired())) {
                stopped = true;
                return RowStep::Stop;
            }
            ++seen;
            return RowStep::Take;
        });
        q.finish();
        // The cursor follows the last entry taken, not the last row looked at, so the row that
        // caused the stop is read again by the next page. A walk that took nothing leaves the
        // position as it was.
        if (entries.size() > before) {
            const Row &last = entries.constLast().transaction;
            cursor.started = true;
            cursor.date = last.value(ot::order::date);
            cursor.id = last.value(ot::order::id).toLongLong();
        }
        // A stopped walk must not be reported as ended, or the rest of its orders would be passed
        // over. Only a walk that ran out of rows tells the cursor so.
        if (stopped)
            break;
        cursor.walkEnded(datedPhase);
    }
    return entries;
}

// The whole list is one slice without a deadline, so the callback runs once, or not at all for an
// empty list.
QList<OrderEntry> OrderStore::getOrderContents(const QList<qint64> &ids)
{
    QList<OrderEntry> entries;
    readOrderContents(ids, 0, ids.size(), QDeadlineTimer::Forever,
                      [&entries](QList<OrderEntry> &&slice) { entries = std::move(slice); });
    return entries;
}

// Returns the position of the first id not yet read, to be passed as `from` next time; ids.size()
// means all are done. The deadline is checked only between slices, so at least one is read. With
// 10 ids in slices of 4, the positions after each slice are 4, 8 and 10, and a deadline passing
// during the second returns 8. Orders marked deleted are read too, as the header query filters by
// id alone.
qsizetype OrderStore::readOrderContents(const QList<qint64> &ids, qsizetype from, qsizetype sliceSize,
                                        QDeadlineTimer deadline,
                                        const std::function<void(QList<OrderEntry> &&)> &take)
{
    from = std::clamp<qsizetype>(from, 0, ids.size());
    if (from == ids.size())
        return from;
    // The ids of a slice go to SQLite as one value, a JSON array read back as a table: a list of any length
    // binds one value (a history of a busy year passes the bound-value limit of the Windows library), and
    // the statements are made once for every slice of the call. SQLite's own statements read the rows.
    sqlite3 *db = sqlite::handleOf(Connection::database());
    const References refs = References::read();
    const QString in = QStringLiteral(" IN (SELECT value FROM json_each(?1))");
    sqlite::Statement headers(db, QStringLiteral("SELECT * FROM ") + ot::order::table +
                                      QStringLiteral(" WHERE ") + ot::order::id + in);
    std::optional<sqlite::Statement> notes;
    // A statement naming a missing table cannot be prepared, so without the notes table there is
    // none and the notes stay empty.
    if (refs.hasLineNotes)
        notes.emplace(db, notesSelect() + QStringLiteral(" WHERE ") + ot::lineNote::orderId + in);
    // The rows have to come in id order: saving numbers an order's notes by the position of their
    // line as inserted. linesSelect() already ends in a condition, hence the bare AND.
    sqlite::Statement lines(db, linesSelect() + QStringLiteral("AND ") + ot::line::orderId + in +
                                    QStringLiteral(" ORDER BY ") + ot::line::id);
    sqlite::Statement pays(db, QStringLiteral("SELECT * FROM ") + ot::payment::table +
                                   QStringLiteral(" WHERE ") + ot::payment::orderId + in +
                                   QStringLiteral(" ORDER BY ") + ot::payment::id);
    // SQLite refuses a new binding on a statement that has been stepped and not reset, so the
    // reset comes first on every reuse.
    const auto run = [](sqlite::Statement &s, const QVariant &array) -> sqlite::Statement & {
        s.reset();
        s.bind(1, array);
        return s;
    };
    // An empty slice would never move `from` on, and the loop would go round until the deadline.
    sliceSize = std::max<qsizetype>(sliceSize, 1);
    do {
        const QList<qint64> slice = ids.mid(from, sliceSize);
        from += slice.size();
        // Ids 12, 7 and 30 become the text [12,7,30].
        QString text = QStringLiteral("[");
        text.reserve(slice.size() * 8 + 2);
        for (qsizetype i = 0; i < slice.size(); ++i) {
            if (i > 0)
                text += u',';
            text += QString::number(slice.at(i));
        }
        text += u']';
        const QVariant array(text);

        QList<OrderEntry> entries;
        StatementRows headerRows(run(headers, array));
        const OrderIndex index = readHeaders(headerRows, entries, refs);
        if (!entries.isEmpty()) {
            LineNotes lineNotes;
            if (notes) {
                StatementRows noteRows(run(*notes, array));
                lineNotes = readLineNotes(noteRows);
            }
            StatementRows lineRows(run(lines, array));
            readLineGroups(lineRows, entries, index, lineNotes, refs);
            StatementRows payRows(run(pays, array));
            readPayments(payRows, entries, index, refs);
        }
        // In the order asked for.
        QHash<qint64, qsizetype> at;
        // The IN query returns headers in whatever order SQLite finds them, so they are put back
        // in the slice's order by id. An id without an order is left out, and one listed twice in
        // the slice yields its entry twice.
        for (qsizetype i = 0; i < entries.size(); ++i)
            at.insert(entries.at(i).transaction.value(ot::order::id).toLongLong(), i);
        QList<OrderEntry> ordered;
        ordered.reserve(entries.size());
        for (const qint64 id : slice) {
            const auto it = at.constFind(id);
            if (it != at.constEnd())
                ordered.append(entries.at(*it));
        }
        // Called for each slice, even with an empty list when none of its ids has an order; `from`
        // counts ids, not entries.
        take(std::move(ordered));
    } while (from < ids.size() && !deadline.hasExpired());
    return from;
}

QList<OrderEntry> OrderStore::getOrderHistory()
{
    QList<OrderEntry> entries;
    const References refs = References::read();
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                 QStringLiteral(" WHERE ") + ot::order::notDeleted + QStringLiteral(" = 1"));
    QueryRows headerRows(headers);
    const OrderIndex index = readHeaders(headerRows, entries, refs, true);
    headers.finish();
    if (entries.isEmpty())
        return entries;

    const LineNotes notes = readLineNotes(refs);
    // Lines, and the payments below, are read for all orders at once. Those of an order that is
    // not live have no place in the index, which holds only the headers read above.
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("ORDER BY ") + ot::line::id);
    QueryRows lineRows(lines);
    readLineGroups(lineRows, entries, index, notes, refs);
    lines.finish();

    QSqlQuery pays = sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table +
                              QStringLiteral(" ORDER BY ") + ot::payment::id);
    QueryRows payRows(pays);
    readPayments(payRows, entries, index, refs);
    return entries;
}

// Finds an order whether or not it is marked deleted, and gives nullopt when the id names none.
std::optional<OrderEntry> OrderStore::getTransactionDetails(qint64 transactionId)
{
    QList<OrderEntry> entries;
    const References refs = References::read();
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                     QStringLiteral(" WHERE ") + ot::order::id + QStringLiteral(" = ?"),
                                 {transactionId});
    QueryRows headerRows(headers);
    const OrderIndex index = readHeaders(headerRows, entries, refs);
    headers.finish();
    if (entries.isEmpty())
        return std::nullopt;

    const LineNotes notes = readLineNotes(refs, QStringLiteral(" = ?"), {transactionId});
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("AND ") + ot::line::orderId +
                                   QStringLiteral(" = ? ORDER BY ") + ot::line::id,
                               {transactionId});
    QueryRows lineRows(lines);
    readLineGroups(lineRows, entries, index, notes, refs);
    lines.finish();

    // Unlike the other full reads, this one leaves out payments that are no longer live.
    QSqlQuery pays =
        sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table + QStringLiteral(" WHERE ") +
                     ot::payment::orderId + QStringLiteral(" = ? AND ") + ot::payment::notDeleted +
                     QStringLiteral(" = 1 ORDER BY ") + ot::payment::id,
                 {transactionId});
    QueryRows payRows(pays);
    readPayments(payRows, entries, index, refs);
    return entries.first();
}

// Orders marked deleted count as well, so their codes still show as taken.
bool OrderStore::codeExists(const QString &code)
{
    return sql::scalar(QStringLiteral("SELECT 1 FROM ") + ot::order::table + QStringLiteral(" WHERE ") +
                           ot::order::code + QStringLiteral(" = ? LIMIT 1"),
                       {code})
        .isValid();
}

std::optional<qint64> OrderStore::getLastTransactionId()
{
    // MAX over an empty table gives one row holding NULL, which becomes nullopt. Deleted orders
    // count towards the highest id.
    const QVariant last = sql::scalar(QStringLiteral("SELECT MAX(") + ot::order::id +
                                      QStringLiteral(") as last_id FROM ") + ot::order::table);
    if (last.isNull())
        return std::nullopt;
    return last.toLongLong();
}

// The order stays live under the void status, so the history still lists it, and its lines and
// payments are untouched. Clearing the synced mark makes the row count as changed since it was
// last synced. alsoWrite runs before the commit, so that its writes are committed together with
// the voiding.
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
