/*
 * Turns orders already in memory into CSV bytes, in two tables: one row per order, or one row per
 * order line. The order table is split into a head and rows so that a long export can be made in
 * slices: the head once, then the rows of each slice appended in turn. The line table is made in
 * one piece and adds a balancing row where an order's total differs from the sum of its lines.
 * Both need entries with their lines and payments loaded; header-only entries would give empty
 * items and nothing paid.
 */
#include "services/order_export.h"

#include "models/product_model.h"
#include "utils/csv.h"

#include <QStringList>

#include <cmath>

namespace selvane {

namespace {
// Tells a missing column (invalid) or a database NULL (null) from a real value. Zero and an empty,
// non-null text count as present, so an order whose code is "" shows that and not its id.
bool present(const QVariant &v) { return v.isValid() && !v.isNull(); }
} // namespace

QByteArray ordersCsv(const QList<OrderEntry> &orders) { return ordersCsvHead() + ordersCsvRows(orders); }

QByteArray ordersCsvHead()
{
    // The byte order mark is only valid at the very start of a file, which is why it is here and
    // not in ordersCsvRows. The headings match the cells there by position alone, so change both
    // together.
    return QByteArray(csv::kByteOrderMark) +
           csv::lines({csv::Row{QStringLiteral("Order Code"), QStringLiteral("Date"),
                                QStringLiteral("Customer"), QStringLiteral("Status"), QStringLiteral("Items"),
                                QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Payments"),
                                QStringLiteral("Note"), QStringLiteral("Uploaded")}});
}

QByteArray ordersCsvRows(const QList<OrderEntry> &orders)
{
    QList<csv::Row> rows;
    rows.reserve(orders.size());
    for (const OrderEntry &order : orders) {
        const Row &t = order.transaction;
        const QVariant code = t.value(QStringLiteral("transaction_CODE"));
        const QVariant status = t.value(QStringLiteral("status_name"));
        QStringList items;
        for (const Row &item : order.items)
            items << item.value(QStringLiteral("product_name")).toString() + QStringLiteral(" x") +
                         QString::number(item.value(QStringLiteral("quantity")).toLongLong());
        // The sum and the names are gathered in one pass, so Payments lists just the methods whose
        // money is in Paid; two cash payments show as "Cash; Cash". A row without the deletion
        // flag reads as 0 and is skipped too.
        double paid = 0;
        QStringList methods;
        for (const Row &p : order.payments) {
            // A payment the store server has since deleted is no longer money taken, as in the reports.
            if (p.value(QStringLiteral("transaction_payment_NOT_DELETED")).toLongLong() != 1)
                continue;
            paid += p.value(QStringLiteral("transaction_payment_NOMINAL")).toDouble();
            methods << p.value(QStringLiteral("method_name")).toString();
        }
        // A missing total stays an empty value instead of turning into 0, which would read as an
        // order that cost nothing.
        const QVariant total = t.value(QStringLiteral("transaction_GRAND_TOTAL"));
        rows << csv::Row{
            present(code) ? code.toString() : t.value(QStringLiteral("transaction_ID")).toString(),
            t.value(QStringLiteral("transaction_DATE")).toString(),
            t.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(),
            present(status) ? status.toString() : QStringLiteral("Unknown"),
            items.join(QStringLiteral("; ")),
            present(total) ? QVariant(total.toDouble()) : QVariant(),
            paid,
            methods.join(QStringLiteral("; ")),
            t.value(QStringLiteral("transaction_NOTE")).toString(),
            t.value(QStringLiteral("is_synced")).toInt() == 1 ? QStringLiteral("Yes") : QStringLiteral("No")};
    }
    return csv::lines(rows);
}

QByteArray salesLinesCsv(const QList<OrderEntry> &orders)
{
    QList<csv::Row> rows;
    rows << csv::Row{QStringLiteral("Order Code"), QStringLiteral("Date"),     QStringLiteral("Customer"),
                     QStringLiteral("Product"),    QStringLiteral("Variant"),  QStringLiteral("Quantity"),
                     QStringLiteral("Unit Price"), QStringLiteral("Discount"), QStringLiteral("Line Total"),
                     QStringLiteral("Note")};
    for (const OrderEntry &order : orders) {
        const Row &t = order.transaction;
        const QVariant code = t.value(QStringLiteral("transaction_CODE"));
        const QString shownCode =
            present(code) ? code.toString() : t.value(QStringLiteral("transaction_ID")).toString();
        double linesTotal = 0;
        for (const Row &item : order.items) {
            const qint64 quantity = item.value(QStringLiteral("quantity")).toLongLong();
            const double price = item.value(QStringLiteral("price")).toDouble();
            // The stored discount is per unit. Two units at 15000 with 1000 off each give a
            // discount of 2000 and a line total of 28000.
            const double discount =
                item.value(QStringLiteral("discount_amount")).toDouble() * double(quantity);
            const QString variantId = item.value(QStringLiteral("pricelist_id")).toString();
            QString variant;
            // Ids are compared as text, and the first match wins. When no variant matches, the
            // column stays empty and the line is still written.
            for (const ProductVariant &v :
                 ProductModel::decodeVariants(item.value(QStringLiteral("variants_json")))) {
                if (v.id == variantId) {
                    variant = v.name;
                    break;
                }
            }
            rows << csv::Row{shownCode,
                             t.value(QStringLiteral("transaction_DATE")).toString(),
                             t.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(),
                             item.value(QStringLiteral("product_name")).toString(),
                             variant,
                             quantity,
                             price,
                             discount,
                             price * double(quantity) - discount,
                             item.value(QStringLiteral("note")).toString()};
            // Must stay the same sum as the Line Total cell above, or the balancing row below
            // would no longer bring the rows to the order's total.
            linesTotal += price * double(quantity) - discount;
        }
        // The order discount on a line of its own: what the lines leave above the order's total, so that
        // the line totals add up to the net sales.
        const QVariant total = t.value(QStringLiteral("transaction_GRAND_TOTAL"));
        // With lines of 28000 and a total of 25000 this is 3000, and the extra row's -3000 brings
        // the sum back to 25000. A total above the lines makes it negative, so the row adds
        // instead. Without a total there is nothing to balance, hence 0.
        const double orderDiscount = present(total) ? linesTotal - total.toDouble() : 0.0;
        // The tolerance keeps rounding noise from making a row: 0.1 + 0.2 - 0.3 is about 5.6e-17
        // in doubles, not 0.
        if (std::abs(orderDiscount) > 1e-9) {
            // Quantity and unit price stay empty so that adding up the Quantity column counts only
            // units sold. The discount's name goes into the Variant column.
            rows << csv::Row{shownCode,
                             t.value(QStringLiteral("transaction_DATE")).toString(),
                             t.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(),
                             QStringLiteral("Order Discount"),
                             t.value(QStringLiteral("discount_name")).toString(),
                             QVariant(),
                             QVariant(),
                             orderDiscount,
                             -orderDiscount,
                             QString()};
        }
    }
    // The heading row is already in `rows`, so the results of two calls cannot simply be joined as
    // the slices of ordersCsvRows can.
    return csv::document(rows);
}

} // namespace selvane
