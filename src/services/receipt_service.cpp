#include "services/receipt_service.h"

#include "services/cash_change.h"

#include "services/cart_service.h"
#include "utils/dates.h"
#include "utils/formatters.h"

namespace selvane
{

namespace
{

QString dateText(TimePoint t)
{
    return dates::toLocalDateTime(t).toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

QString itemTitle(const CartItem &item)
{
    QString title = item.product() ? item.product()->name : QString();
    if (item.size())
        title += QStringLiteral(" (") + *item.size() + QLatin1Char(')');
    return title;
}

// The label padded so that the value ends at the last column; a long label pushes the line past it.
QString labelValue(const QString &label, const QString &value, int width)
{
    return label.leftJustified(width - int(value.size()), QLatin1Char(' ')) + value;
}

} // namespace

QString ReceiptService::padCenter(const QString &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    const int gap = width - int(text.size());
    const int left = gap / 2;
    return QString(left, QLatin1Char(' ')) + text + QString(gap - left, QLatin1Char(' '));
}

QString ReceiptService::generateTextReceipt(const CartService &cart, const QString &orderId,
                                            const QString &customerName, const std::optional<QString> &note,
                                            const QList<QVariantMap> &payments,
                                            const StoreProfileModel &profile,
                                            const std::optional<QString> &cashierName,
                                            const std::optional<TimePoint> &date)
{
    const TimePoint printTime = Clock::instance().now();
    const TimePoint transactionTime = date.value_or(printTime);
    const bool reprint = date.has_value() && *date != printTime;
    const bool hasNote = note && !note->isEmpty();
    const int w = lineWidth(profile);
    const QString separator(w, QLatin1Char('-'));
    const QList<CartLine> lines = cart.cartItems();

    QStringList out;
    // Customer copy.
    out << QString();
    out << padCenter(profile.storeName, w);
    if (!profile.storeAddress.isEmpty())
        out << padCenter(profile.storeAddress, w);
    if (!profile.storePhone.isEmpty())
        out << padCenter(profile.storePhone, w);
    if (!profile.receiptHeader.isEmpty())
        out << padCenter(profile.receiptHeader, w);
    out << separator;
    out << QStringLiteral("Order ID         : ") + orderId;
    out << QStringLiteral("Date             : ") + dateText(transactionTime);
    if (reprint)
        out << QStringLiteral("Printed Date     : ") + dateText(printTime);
    out << QStringLiteral("Customer         : ") + customerName;
    if (cashierName && !cashierName->isEmpty())
        out << QStringLiteral("Cashier          : ") + *cashierName;
    if (hasNote)
        out << QStringLiteral("Note             : ") + *note;
    out << separator;
    out << QStringLiteral("Item").leftJustified(w, QLatin1Char(' '));
    out << separator;

    double runningSum = 0.0;
    for (const CartLine &line : lines) {
        const CartItem &item = line.first;
        const double price = item.price();
        const double amount = price * double(line.second);
        const double lineDiscount = CartService::lineDiscount(item, line.second);
        out << itemTitle(item).left(w);
        out << QString(QString::number(line.second) + QStringLiteral(" X ") + Formatters::formatPrice(price) +
                       QStringLiteral(" = ") + Formatters::formatPrice(amount))
                   .rightJustified(w, QLatin1Char(' '));
        if (lineDiscount > 0) {
            out << QString(QStringLiteral("Discount (") +
                           Formatters::formatPercent(item.discountPercentage()) + QStringLiteral("%) = -") +
                           Formatters::formatPrice(lineDiscount))
                       .rightJustified(w, QLatin1Char(' '));
        }
        if (item.note() && !item.note()->isEmpty())
            out << QStringLiteral("    Note: ") + *item.note();
        runningSum += amount - lineDiscount;
    }
    out << separator;
    out << labelValue(QStringLiteral("Subtotal:"), Formatters::formatPrice(runningSum), w);

    const double discountAmount = cart.discountAmount();
    if (cart.orderDiscount) {
        const QString amountText = Formatters::formatPrice(discountAmount);
        out << QString(QStringLiteral("Discount (") +
                       Formatters::formatPercent(cart.orderDiscount->percentage) + QStringLiteral("%)"))
                       .leftJustified(w - int(amountText.size()) - 1, QLatin1Char(' ')) +
                   QLatin1Char('-') + amountText;
    }
    const double total = cart.subtotal() - cart.itemDiscountsAmount() - discountAmount;
    out << labelValue(QStringLiteral("TOTAL:"), Formatters::formatPrice(total), w);

    // The change handed back in cash, as the order save takes it off the cash payments.
    const double change = cashChange(payments, total);
    if (change > 0.01)
        out << labelValue(QStringLiteral("RETURN:"), Formatters::formatPrice(change), w);
    out << separator;
    out << QStringLiteral("PAYMENT DETAILS:");
    for (const QVariantMap &payment : payments) {
        out << labelValue(payment.value(QStringLiteral("method")).toString(),
                          Formatters::formatPrice(payment.value(QStringLiteral("amount")).toDouble()), w);
    }
    out << separator;
    out << padCenter(profile.receiptFooter.isEmpty() ? QStringLiteral("Thank you for your order!")
                                                     : profile.receiptFooter,
                     w);
    out << separator;
    out << QStringLiteral("[SECTION_BREAK]");

    // Staff copy: no prices, no cashier, no payments.
    out << padCenter(profile.storeName.toUpper() + QStringLiteral(" - STAFF COPY"), w);
    out << separator;
    out << QStringLiteral("Order ID : ") + orderId;
    out << QStringLiteral("Date     : ") + dateText(transactionTime);
    if (reprint)
        out << QStringLiteral("Printed Date     : ") + dateText(printTime);
    out << QStringLiteral("Customer : ") + customerName;
    if (hasNote)
        out << QStringLiteral("Note     : ") + *note;
    out << separator;
    out << QStringLiteral("Item").leftJustified(w - 4, QLatin1Char(' ')) +
               QStringLiteral("Qty").rightJustified(4, QLatin1Char(' '));
    out << separator;
    for (const CartLine &line : lines) {
        out << itemTitle(line.first).left(w - 4).leftJustified(w - 4, QLatin1Char(' ')) +
                   QString::number(line.second).rightJustified(4, QLatin1Char(' '));
        if (line.first.note() && !line.first.note()->isEmpty())
            out << QStringLiteral("    Note: ") + *line.first.note();
    }
    out << separator;

    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace selvane
