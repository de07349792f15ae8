#include "services/database/shift_store.h"

#include "services/database/connection.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QCoreApplication>

namespace selvane {

namespace {

QString eventName(ShiftEvent event)
{
    switch (event) {
    case ShiftEvent::Sale: return QStringLiteral("sale");
    case ShiftEvent::Hold: return QStringLiteral("hold");
    case ShiftEvent::Settle: return QStringLiteral("settle");
    case ShiftEvent::Void: return QStringLiteral("void");
    }
    return {};
}

std::optional<QString> optionalText(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

const QString kShiftColumns =
    QStringLiteral("id, till_number, opened_at, opened_by, opening_cash FROM till_shift ");

ShiftRecord shiftOf(const QVariantMap &row)
{
    ShiftRecord s;
    s.id = row.value(QStringLiteral("id")).toLongLong();
    s.tillNumber = optionalText(row.value(QStringLiteral("till_number")));
    s.openedAt = row.value(QStringLiteral("opened_at")).toString();
    s.openedBy = row.value(QStringLiteral("opened_by")).toString();
    s.openingCash = row.value(QStringLiteral("opening_cash")).toDouble();
    return s;
}

// The finished orders a shift sold: sold in it, or held earlier and paid in it.
const QString kShiftSales =
    QStringLiteral("SELECT DISTINCT o.transaction_id AS tid FROM till_shift_order o "
                   "JOIN cafe_transaction t ON t.transaction_ID = o.transaction_id "
                   "WHERE o.shift_id = ? AND o.event IN ('sale', 'settle') AND t.transaction_status_ID = 4 "
                   "AND t.transaction_NOT_DELETED = 1 AND t.transaction_VOID_FLAG = 0");

} // namespace

qint64 ShiftStore::open(double openingCash, const QString &user, const std::optional<QString> &tillNumber)
{
    Connection::database();
    Transaction tx;
    if (sql::scalar(QStringLiteral("SELECT id FROM till_shift WHERE closed_at IS NULL")).isValid())
        throw Error(QCoreApplication::translate("ShiftStore", "A shift is open already."));
    QSqlQuery q = sql::run(QStringLiteral("INSERT INTO till_shift (till_number, opened_at, opened_by, "
                                          "opening_cash) VALUES (?, ?, ?, ?)"),
                           {orNull(tillNumber), dates::nowIso(), user, openingCash});
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

std::optional<ShiftRecord> ShiftStore::current()
{
    const QList<QVariantMap> rows = sql::rows(QStringLiteral("SELECT ") + kShiftColumns +
                                              QStringLiteral("WHERE closed_at IS NULL ORDER BY id DESC"));
    if (rows.isEmpty())
        return std::nullopt;
    return shiftOf(rows.first());
}

bool ShiftStore::record(ShiftEvent event, qint64 transactionId)
{
    const std::optional<ShiftRecord> shift = current();
    if (!shift)
        return false;
    sql::run(QStringLiteral(
                 "INSERT INTO till_shift_order (shift_id, transaction_id, event, at) VALUES (?, ?, ?, ?)"),
             {shift->id, transactionId, eventName(event), dates::nowIso()});
    return true;
}

namespace {

// A figure of a count and an amount: the first row's `n` and `amount` of a statement.
struct CountAmount {
    qint64 count = 0;
    double amount = 0;
};

CountAmount countAmount(const QString &statement, const QVariantList &binds = {})
{
    const QVariantMap row = sql::rows(statement, binds).value(0);
    return {row.value(QStringLiteral("n")).toLongLong(), row.value(QStringLiteral("amount")).toDouble()};
}

// Sales, net, gross and the discounts of the shift's finished orders.
void addSales(ShiftReport &r, const QVariantList &id)
{
    const CountAmount sales = countAmount(
        QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(t.transaction_GRAND_TOTAL), 0) AS amount "
                       "FROM cafe_transaction t WHERE t.transaction_ID IN (") +
            kShiftSales + u')',
        id);
    r.salesCount = sales.count;
    r.net = sales.amount;

    const QVariantMap lines =
        sql::rows(QStringLiteral(
                      "SELECT COALESCE(SUM(m.transaction_menu_order_PRICE), 0) AS gross, "
                      "COALESCE(SUM(m.transaction_menu_order_DISCOUNT), 0) AS discount "
                      "FROM cafe_transaction_menu_order m WHERE m.transaction_menu_order_NOT_DELETED = 1 "
                      "AND m.transaction_menu_order_transaction_ID IN (") +
                      kShiftSales + u')',
                  id)
            .value(0);
    r.gross = lines.value(QStringLiteral("gross")).toDouble();
    r.itemDiscounts = lines.value(QStringLiteral("discount")).toDouble();
    r.orderDiscounts = r.gross - r.itemDiscounts - r.net;
}

// The payments of the shift's finished orders by method, and the cash they leave in the drawer.
void addPayments(ShiftReport &r, const QVariantList &id)
{
    // In the order the types are kept; a type no longer listed still counts, under the name it last had
    // (cash stays cash), or under its id when that name was never kept.
    const QList<QVariantMap> paid =
        sql::rows(QStringLiteral(
                      "SELECT COALESCE(pt.name, kept.name, CAST(p.transaction_payment_payment_type_ID AS "
                      "TEXT)) AS method, COUNT(*) AS n, COALESCE(SUM(p.transaction_payment_NOMINAL), 0) AS "
                      "amount, MIN(COALESCE(pt.rowid, 1e18)) AS position FROM cafe_transaction_payment p "
                      "LEFT JOIN payment_types pt ON p.transaction_payment_payment_type_ID = "
                      "CAST(pt.id AS INTEGER) LEFT JOIN till_payment_type_name kept ON kept.type_id = "
                      "p.transaction_payment_payment_type_ID WHERE p.transaction_payment_NOT_DELETED = 1 AND "
                      "p.transaction_payment_transaction_ID IN (") +
                      kShiftSales + QStringLiteral(") GROUP BY method ORDER BY position, method"),
                  id);
    for (const QVariantMap &row : paid) {
        ShiftPaymentTotal p{row.value(QStringLiteral("method")).toString(),
                            row.value(QStringLiteral("n")).toLongLong(),
                            row.value(QStringLiteral("amount")).toDouble()};
        if (p.method == QStringLiteral("Cash"))
            r.cashSales += p.amount;
        r.payments.append(p);
    }
    r.cashExpected = r.openingCash + r.cashSales;
}

// The codes of the shift's first and last finished sale.
void addCodeRange(ShiftReport &r, qint64 shiftId)
{
    const QList<QVariantMap> codes = sql::rows(
        QStringLiteral("SELECT t.transaction_CODE AS code FROM till_shift_order o JOIN cafe_transaction t "
                       "ON t.transaction_ID = o.transaction_id WHERE o.transaction_id IN (") +
            kShiftSales +
            QStringLiteral(") AND o.shift_id = ? AND o.event IN ('sale', 'settle') ORDER BY o.id"),
        {shiftId, shiftId});
    if (!codes.isEmpty()) {
        r.firstCode = codes.first().value(QStringLiteral("code")).toString();
        r.lastCode = codes.last().value(QStringLiteral("code")).toString();
    }
}

// The orders voided in the shift, and every order still held at the till.
void addVoidedAndHeld(ShiftReport &r, const QVariantList &id)
{
    const CountAmount voided = countAmount(
        QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(t.transaction_GRAND_TOTAL), 0) AS amount "
                       "FROM cafe_transaction t WHERE t.transaction_status_ID = 5 AND t.transaction_ID IN "
                       "(SELECT transaction_id FROM till_shift_order WHERE shift_id = ? AND event = 'void')"),
        id);
    r.voidCount = voided.count;
    r.voidAmount = voided.amount;

    // Every order still held at the till, whichever shift held it: it is what the drawer has not seen.
    const CountAmount held = countAmount(QStringLiteral(
        "SELECT COUNT(*) AS n, COALESCE(SUM(transaction_GRAND_TOTAL), 0) AS amount "
        "FROM cafe_transaction WHERE transaction_status_ID = 2 AND transaction_NOT_DELETED = 1 "
        "AND transaction_VOID_FLAG = 0"));
    r.heldOpenCount = held.count;
    r.heldOpenAmount = held.amount;
}

} // namespace

ShiftReport ShiftStore::figures(const ShiftRecord &shift, const QString &takenAt)
{
    ShiftReport r;
    r.shiftId = shift.id;
    r.tillNumber = shift.tillNumber;
    r.openedAt = shift.openedAt;
    r.openedBy = shift.openedBy;
    r.openingCash = shift.openingCash;
    r.takenAt = takenAt;

    const QVariantList id{shift.id};
    addSales(r, id);
    addPayments(r, id);
    addCodeRange(r, shift.id);
    addVoidedAndHeld(r, id);
    return r;
}

std::optional<ShiftReport> ShiftStore::snapshot()
{
    Transaction tx(Transaction::Mode::Deferred);
    const std::optional<ShiftRecord> shift = current();
    if (!shift)
        return std::nullopt;
    ShiftReport r = figures(*shift, dates::nowIso());
    tx.commit();
    return r;
}

ShiftReport ShiftStore::closeZ(double countedCash, const QString &user)
{
    Connection::database();
    Transaction tx;
    const std::optional<ShiftRecord> shift = current();
    if (!shift)
        throw Error(QCoreApplication::translate("ShiftStore", "No shift is open."));
    const QString now = dates::nowIso();
    ShiftReport r = figures(*shift, now);
    r.zNumber =
        sql::scalar(QStringLiteral("SELECT COALESCE(MAX(z_number), 0) + 1 FROM till_shift")).toLongLong();
    r.closedAt = now;
    r.closedBy = user;
    r.cashCounted = countedCash;
    r.cashDifference = countedCash - r.cashExpected;
    QSqlQuery q =
        sql::run(QStringLiteral("UPDATE till_shift SET closed_at = ?, closed_by = ?, counted_cash = ?, "
                                "z_number = ?, z_report = ? WHERE id = ? AND closed_at IS NULL"),
                 {now, user, countedCash, *r.zNumber, r.toJson(), shift->id});
    if (q.numRowsAffected() != 1)
        throw Error(QCoreApplication::translate("ShiftStore", "The shift is closed already."));
    tx.commit();
    return r;
}

QList<ShiftReport> ShiftStore::pastZReports()
{
    QList<ShiftReport> reports;
    for (const QVariantMap &row : sql::rows(QStringLiteral(
             "SELECT z_report FROM till_shift WHERE z_number IS NOT NULL ORDER BY z_number DESC")))
        reports.append(ShiftReport::fromJson(row.value(QStringLiteral("z_report")).toString()));
    return reports;
}

QList<qint64> ShiftStore::saleIds(qint64 shiftId)
{
    QList<qint64> ids;
    for (const QVariantMap &row : sql::rows(
             QStringLiteral("SELECT o.transaction_id AS tid FROM till_shift_order o WHERE o.shift_id = ? "
                            "AND o.transaction_id IN (") +
                 kShiftSales + QStringLiteral(") GROUP BY o.transaction_id ORDER BY MIN(o.id)"),
             {shiftId, shiftId}))
        ids << row.value(QStringLiteral("tid")).toLongLong();
    return ids;
}

namespace {

// The till's own orders of status 2, 4 or 5 that lack the record their status stands for, with the
// shift in which they were last stored. An order is the till's own when it carries its cashier's name
// (a pulled order has none). One that has no record at all is an orphan wherever it came from; one that
// has some (a hold, then a settle or void cut off) only while it is not uploaded since, because the
// server's copy of an uploaded order may have been settled or voided at another till. An order stored
// before the first shift, or while none was open, finds no shift and stays as it is.
const QString kUnrecorded = QStringLiteral(
    "SELECT shift, tid, event, stored FROM (SELECT t.transaction_ID AS tid, "
    "t.transaction_DATE_MODIFIED AS stored, "
    "CASE t.transaction_status_ID WHEN 2 THEN 'hold' WHEN 5 THEN 'void' ELSE "
    "CASE WHEN EXISTS (SELECT 1 FROM till_shift_order h WHERE h.transaction_id = t.transaction_ID "
    "AND h.event = 'hold') THEN 'settle' ELSE 'sale' END END AS event, "
    "(SELECT s.id FROM till_shift s WHERE s.opened_at <= t.transaction_DATE_MODIFIED AND "
    "(s.closed_at IS NULL OR t.transaction_DATE_MODIFIED <= s.closed_at) ORDER BY s.id DESC LIMIT 1) "
    "AS shift FROM cafe_transaction t "
    "WHERE t.transaction_status_ID IN (2, 4, 5) AND t.transaction_admin_name IS NOT NULL "
    "AND t.transaction_DATE_MODIFIED >= (SELECT MIN(opened_at) FROM till_shift) "
    "AND (NOT EXISTS (SELECT 1 FROM till_shift_order a WHERE a.transaction_id = t.transaction_ID) "
    "OR (t.is_synced = 0 AND NOT EXISTS (SELECT 1 FROM till_shift_order o WHERE o.transaction_id = "
    "t.transaction_ID AND o.event IN (CASE t.transaction_status_ID WHEN 2 THEN 'hold' WHEN 5 THEN 'void' "
    "ELSE 'sale' END, CASE t.transaction_status_ID WHEN 4 THEN 'settle' ELSE '' END))))) "
    "WHERE shift IS NOT NULL ORDER BY stored, tid");

} // namespace

qint64 ShiftStore::recordUnrecorded(const QSqlDatabase &db)
{
    // Read first: a file with nothing to record (every file the till writes now) is not written to.
    if (!sql::run(db, QStringLiteral("SELECT 1 FROM (") + kUnrecorded + QStringLiteral(") LIMIT 1")).next())
        return 0;
    sql::run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QSqlQuery q = sql::run(
            db, QStringLiteral("INSERT INTO till_shift_order (shift_id, transaction_id, event, at) ") +
                    kUnrecorded);
        const qint64 recorded = q.numRowsAffected();
        sql::run(db, QStringLiteral("COMMIT"));
        return recorded;
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

std::optional<ShiftReport> ShiftStore::zReport(qint64 zNumber)
{
    const QVariant text =
        sql::scalar(QStringLiteral("SELECT z_report FROM till_shift WHERE z_number = ?"), {zNumber});
    if (!text.isValid())
        return std::nullopt;
    return ShiftReport::fromJson(text.toString());
}

} // namespace selvane
