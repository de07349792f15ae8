/*
 * Turns the stored orders into two reports: the current day's totals with its best-selling
 * products, and the money taken per payment method over a range of days. Both methods read result
 * columns by position, so a SELECT list and the code that reads it have to change together. They
 * differ on failure: the summary logs a failed statement and comes back empty, while the payment
 * totals let the error reach the caller.
 */
#include "services/database_service.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QSqlRecord>

namespace selvane
{

namespace
{

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double:
        return json::formatRealText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

// Rows as one plain line: [{column: value, ...}, ...], columns in statement order.
QString rowsText(const QList<QVariantList> &rows, const QStringList &names)
{
    QStringList parts;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < names.size(); ++i)
            cells << names.at(i) + QStringLiteral(": ") + valueText(row.at(i));
        parts << QLatin1Char('{') + cells.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// All rows of an executed statement, values in column order.
QList<QVariantList> readRows(QSqlQuery &q, QStringList &names)
{
    const QSqlRecord rec = q.record();
    names.clear();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        rows.append(std::move(row));
    }
    return rows;
}

// Pads month and day to two digits, so month 3 and day 7 become 03 and 07. SQLite's date() gives
// NULL for unpadded parts, and a range with NULL ends would match no row.
QString dayText(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

// Anything thrown inside the try drops what was already read, so the caller gets either the full
// summary or an empty one, never totals without their products.
SalesSummary DatabaseService::getTodaysSalesSummary()
{
    database(); // a store that cannot be opened is the caller's problem, not an empty day
    const QString nowText = dates::nowIso();
    // Keeps the part before the T, which is the calendar day. Both statements bind this one text,
    // so they cannot fall on different days around midnight.
    const QString today = nowText.left(nowText.indexOf(QLatin1Char('T')));
    try {
        QStringList totalNames;
        // COUNT and SUM without GROUP BY give one row even on a day with no orders, and COALESCE
        // turns the NULL sum of such a day into 0.
        QSqlQuery totals = exec(
            QStringLiteral("SELECT COUNT(transaction_ID) as transaction_count, "
                           "COALESCE(SUM(transaction_GRAND_TOTAL), 0) as total_sales FROM cafe_transaction "
                           "WHERE transaction_NOT_DELETED = 1 AND transaction_VOID_FLAG = 0 "
                           "AND transaction_status_ID = 4 AND date(transaction_DATE) = date(?)"),
            {today});
        const QList<QVariantList> totalRows = readRows(totals, totalNames);
        totals.finish();

        // Pricelist id 12 gives the pattern %"id":"12"%, which finds "id":"12" in a variant list
        // but not "id":"123", because the closing quote belongs to it. A NULL id makes the pattern
        // NULL and matches nothing. A line that matches two products counts under each, and
        // products sharing a name fall into one row.
        QStringList productNames;
        // Every finished line of the day joined to every product whose variant list matches its LIKE
        // pattern. Each distinct pattern is matched against the products once, not once per line.
        QSqlQuery products = exec(
            QStringLiteral(
                "WITH lines AS MATERIALIZED ("
                "SELECT m.transaction_menu_order_ID AS line_id, m.transaction_menu_order_PRICE AS price, "
                "m.transaction_menu_order_DISCOUNT AS discount, "
                "'%\"id\":\"' || m.transaction_menu_order_pricelist_ID || '\"%' AS pattern "
                "FROM cafe_transaction_menu_order m "
                "INNER JOIN cafe_transaction t ON m.transaction_menu_order_transaction_ID = t.transaction_ID "
                "WHERE m.transaction_menu_order_NOT_DELETED = 1 AND t.transaction_NOT_DELETED = 1 "
                "AND transaction_VOID_FLAG = 0 AND transaction_status_ID = 4 "
                "AND date(m.transaction_menu_order_DATE_CREATED) = date(?)), "
                "patterns AS MATERIALIZED (SELECT DISTINCT pattern FROM lines), "
                "matches AS MATERIALIZED (SELECT patterns.pattern, p.name FROM patterns "
                "INNER JOIN products p ON p.variants_json LIKE patterns.pattern) "
                "SELECT matches.name AS name, COUNT(lines.line_id) as quantity, "
                "CAST(SUM(lines.price - lines.discount) AS REAL) as total_revenue "
                "FROM lines INNER JOIN matches ON matches.pattern = lines.pattern "
                "GROUP BY matches.name ORDER BY quantity DESC"),
            {today});
        const QList<QVariantList> productRows = readRows(products, productNames);
        products.finish();

        logLine(QStringLiteral("salse data: ") + rowsText(totalRows, totalNames));
        logLine(QStringLiteral("popular products: ") + rowsText(productRows, productNames));

        SalesSummary summary;
        if (!totalRows.isEmpty()) {
            summary.totalSales = totalRows.first().at(1).isNull() ? 0.0 : totalRows.first().at(1).toDouble();
            summary.transactionCount =
                totalRows.first().at(0).isNull() ? 0 : totalRows.first().at(0).toLongLong();
        }
        for (const QVariantList &row : productRows)
            summary.popularProducts.append(
                {row.at(0).toString(), row.at(1).toLongLong(), row.at(2).toDouble()});
        return summary;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error fetching today's sales summary: ") + errorText(e));
        return {};
    }
}

PaymentMethodTotals DatabaseService::getSalesByPaymentMethod(const QDateTime &start, const QDateTime &end)
{
    // Both moments are moved to local time before the day is cut off, so the range follows the
    // till's calendar. SQLite keeps the written table order of a CROSS JOIN, which is how the two
    // forms below fix the leading table. A single day is a distance of 0, so 31 still means 32
    // days in the first form.
    const QDate first = start.toLocalTime().date(), last = end.toLocalTime().date();
    // Every payment row of a live order dated in the range, under each payment type whose id has the row's
    // integer value. Which table leads only decides the speed: for a few days the day index finds the
    // orders and their payments follow; over longer ranges one pass over the payments is cheaper.
    const QString from = first.daysTo(last) <= 31
                             ? QStringLiteral("FROM cafe_transaction t CROSS JOIN cafe_transaction_payment p "
                                              "ON p.transaction_payment_transaction_ID = t.transaction_ID ")
                             : QStringLiteral("FROM cafe_transaction_payment p CROSS JOIN cafe_transaction t "
                                              "ON p.transaction_payment_transaction_ID = t.transaction_ID ");
    // The id in payment_types is text, so it is cast once, '7' to 7, to compare with the integer
    // in the payment row. Types that share a name are added up in one total, and a method without
    // payments in the range gets no row.
    QSqlQuery q = exec(
        QStringLiteral(
            "WITH pt AS MATERIALIZED (SELECT CAST(id AS INTEGER) AS type_id, name FROM payment_types) "
            "SELECT pt.name as payment_method, SUM(p.transaction_payment_NOMINAL) as total_gain ") +
            from +
            QStringLiteral("INNER JOIN pt ON p.transaction_payment_payment_type_ID = pt.type_id "
                           "WHERE t.transaction_NOT_DELETED = 1 AND p.transaction_payment_NOT_DELETED = 1 "
                           "AND date(t.transaction_DATE) BETWEEN date(?) AND date(?) "
                           "GROUP BY pt.name"),
        {dayText(first), dayText(last)});
    PaymentMethodTotals totals;
    while (q.next()) {
        const QVariant name = q.value(0);
        const QVariant gain = q.value(1);
        if (name.isNull() || name.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("A payment type without a text name"));
        // SUM gives an integer when all its inputs are integers and a real otherwise, so both
        // kinds are accepted. It is NULL when every amount in the group is NULL, and that ends the
        // report with an error.
        if (gain.isNull() || (gain.typeId() != QMetaType::Double && gain.typeId() != QMetaType::LongLong))
            throw Error(QStringLiteral("A payment sum that is not a number"));
        totals.append({name.toString(), gain.toDouble()});
    }
    return totals;
}

} // namespace selvane
