#include "services/stored_order_cart.h"

#include "models/product_model.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace selvane {

namespace {

bool present(const QVariant &v) { return v.isValid() && !v.isNull(); }

QString textOr(const QVariant &v, const QString &fallback) { return present(v) ? v.toString() : fallback; }

QList<ProductVariant> variantsOf(const Row &item)
{
    const QVariant json = item.value(QStringLiteral("variants_json"));
    if (present(json) && !json.toString().trimmed().isEmpty()) {
        try {
            QList<ProductVariant> decoded = ProductModel::decodeVariants(json);
            if (!decoded.isEmpty())
                return decoded;
        } catch (const std::exception &e) {
            // An unreadable stored variant list falls back to the line's own variant below.
            logLine(
                QStringLiteral("Stored variant list of a line unreadable, using the line's own variant: ") +
                QString::fromUtf8(e.what()));
        }
    }
    const QVariant pricelistId = item.value(QStringLiteral("pricelist_id"));
    ProductVariant v;
    v.id = textOr(pricelistId, QStringLiteral("0"));
    v.name = textOr(item.value(QStringLiteral("product_name")), QStringLiteral("Default"));
    v.price = item.value(QStringLiteral("price")).toDouble();
    v.code = textOr(pricelistId, QString());
    return {v};
}

// A percentage worked out from stored amounts carries the noise of the division (9.999999999999998): the
// fewest decimals that still give the stored amounts are what was chosen, and what the receipt shows.
double tidyPercentage(double raw, const std::function<bool(double)> &reproduces)
{
    for (int decimals = 0; decimals <= 6; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(raw * scale) / scale;
        if (reproduces(rounded))
            return rounded;
    }
    return raw;
}
} // namespace

QString StoredOrderCart::orderCode(const QVariant &code, const QVariant &id)
{
    return present(code) ? code.toString() : id.toString();
}

QString StoredOrderCart::customerName(const QVariant &name)
{
    // Once: a year of orders is read through here.
    static const QString guest = QCoreApplication::translate("StoredOrderCart", "Guest");
    return textOr(name, guest);
}

namespace {
std::optional<QString> optionalText(const QVariant &v)
{
    if (!present(v))
        return std::nullopt;
    return v.toString();
}

// The stored date of an order as a time point; none when absent or unreadable.
std::optional<TimePoint> storedDate(const QVariant &v)
{
    if (!present(v))
        return std::nullopt;
    QDateTime date = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!date.isValid()) // a fraction finer than milliseconds
        date = QDateTime::fromString(v.toString().left(23), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return TimePoint(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}
} // namespace

namespace {
// The amounts stored with the order in place of those worked out again: an older order's fractional
// discounts and total read and print as they were stored.
void storedAmounts(Order &order, const OrderEntry &entry)
{
    if (order.lines.size() != entry.items.size())
        return;
    double itemDiscounts = 0.0;
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const QVariant unit = entry.items.at(i).value(QStringLiteral("discount_amount"));
        if (present(unit))
            order.lines[i].storedUnitDiscount = unit.toDouble();
        itemDiscounts += order.lines.at(i).discountAmount();
    }
    order.itemDiscounts = itemDiscounts;
    const QVariant grand = entry.transaction.value(QStringLiteral("transaction_GRAND_TOTAL"));
    if (order.orderDiscount && present(grand))
        order.orderDiscountAmount = order.subtotal - itemDiscounts - grand.toDouble();
    order.grandTotal = order.subtotal - itemDiscounts - order.orderDiscountAmount;
}
} // namespace

Order StoredOrderCart::order(const OrderEntry &entry)
{
    const Row &t = entry.transaction;
    Order order = rebuild(entry).toOrder();
    storedAmounts(order, entry);
    order.id = t.value(QStringLiteral("transaction_ID")).toLongLong();
    order.code = textOr(t.value(QStringLiteral("transaction_CODE")), QString());
    order.customerName = customerName(t.value(QStringLiteral("transaction_CUSTOMER_NAME")));
    order.note = optionalText(t.value(QStringLiteral("transaction_NOTE")));
    order.status = t.value(QStringLiteral("transaction_status_ID")).toLongLong();
    if (const std::optional<QString> cashier =
            optionalText(t.value(QStringLiteral("transaction_admin_name"))))
        order.cashier = UserModel{textOr(t.value(QStringLiteral("transaction_admin_ID")), QString()),
                                  *cashier, QString(), QString()};
    order.date = storedDate(t.value(QStringLiteral("transaction_DATE")));
    order.payments = payments(entry);
    return order;
}

QList<Payment> StoredOrderCart::payments(const OrderEntry &entry)
{
    QList<Payment> out;
    for (const Row &p : entry.payments) {
        // As tendered, where the till kept it: the receipt then works out the same change as the first did.
        const QVariant tendered = p.value(QStringLiteral("tendered_amount"));
        out << Payment{p.value(QStringLiteral("method_name")).toString(),
                       (present(tendered) ? tendered : p.value(QStringLiteral("transaction_payment_NOMINAL")))
                           .toDouble()};
    }
    return out;
}

namespace {
// The line's variants with the held one first, so that a variant sharing its code cannot stand in for it.
QList<ProductVariant> heldVariantFirst(const Row &item, const QString &pricelistId)
{
    QList<ProductVariant> variants = variantsOf(item);
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < variants.size() && chosen < 0; ++i) {
        if (variants.at(i).id == pricelistId)
            chosen = i;
    }
    for (qsizetype i = 0; i < variants.size() && chosen < 0; ++i) {
        if (variants.at(i).code == pricelistId)
            chosen = i;
    }
    if (chosen > 0)
        variants.move(chosen, 0);
    return variants;
}

// The line's discount as a percentage of its price that gives back the stored unit discount; none when
// the line had none.
DiscountRef lineDiscount(const Row &item, double price)
{
    const double unitDiscount = item.value(QStringLiteral("discount_amount")).toDouble();
    if (!present(item.value(QStringLiteral("discount_percentage"))) && unitDiscount <= 0)
        return {};
    auto d = std::make_shared<DiscountModel>();
    d->id = textOr(item.value(QStringLiteral("discount_id")), QStringLiteral("0"));
    d->name = textOr(item.value(QStringLiteral("discount_name")), QString());
    d->percentage =
        price != 0 ? tidyPercentage(unitDiscount * 100 / price,
                                    [&](double percentage) {
                                        // Whole-rupiah discounts, or the exact ones of older orders.
                                        return OrderLine::unitDiscountOf(price, percentage) == unitDiscount ||
                                               std::abs(price * percentage / 100 - unitDiscount) <= 1e-6;
                                    })
                   : 0.0;
    return d;
}

// One stored line group as one cart line of its quantity (at least 1), under a product of its own.
void addStoredLine(CartService &cart, const Row &item, int group)
{
    const QString pricelistId = textOr(item.value(QStringLiteral("pricelist_id")), QString());
    const QList<ProductVariant> variants = heldVariantFirst(item, pricelistId);
    const QString size = variants.first().code;

    auto product = std::make_shared<ProductModel>();
    // Stored lines keep no product id: one identity per group keeps the groups apart.
    product->id = QStringLiteral("stored-line-") + QString::number(group);
    product->name = textOr(item.value(QStringLiteral("product_name")), QString());
    product->variants = variants;

    const double price = item.value(QStringLiteral("price")).toDouble();
    const DiscountRef discount = lineDiscount(item, price);
    const QVariant storedNote = item.value(QStringLiteral("note"));
    std::optional<QString> note;
    if (present(storedNote) && !storedNote.toString().isEmpty())
        note = storedNote.toString();
    const QVariant q = item.value(QStringLiteral("quantity"));
    const qint64 quantity = present(q) ? std::max<qint64>(1, q.toLongLong()) : 1;
    for (qint64 unit = 0; unit < quantity; ++unit)
        cart.addToCart(product, price, size, discount, note);
}

// The order discount that reproduces the stored grand total: the joined discount record's percentage when
// it does (or when no total is stored), otherwise the percentage worked out from the amounts.
void applyOrderDiscount(CartService &cart, const Row &t)
{
    const QVariant grandValue = t.value(QStringLiteral("transaction_GRAND_TOTAL"));
    const double beforeOrderDiscount = cart.totalNoDiscount();
    const QVariant joined = t.value(QStringLiteral("discount_percentage"));
    const QVariant discountId = t.value(QStringLiteral("transaction_discount_percentage_ID"));
    auto orderDiscount = std::make_shared<DiscountModel>();
    orderDiscount->id = textOr(discountId, QStringLiteral("0"));
    orderDiscount->name = textOr(t.value(QStringLiteral("discount_name")), QString());
    if (!present(grandValue)) {
        // Nothing stored to reproduce: the joined record is all there is.
        if (present(joined)) {
            orderDiscount->percentage = joined.toDouble();
            cart.orderDiscount = orderDiscount;
        }
        return;
    }
    const double grand = grandValue.toDouble();
    const double tolerance = 0.005;
    if (present(joined)) {
        const double p = joined.toDouble();
        if (beforeOrderDiscount - wholeRupiah(beforeOrderDiscount * (p / 100)) == grand ||
            std::abs(beforeOrderDiscount * (1 - p / 100) - grand) <= tolerance) {
            orderDiscount->percentage = p;
            cart.orderDiscount = orderDiscount;
            return;
        }
    }
    if (beforeOrderDiscount > 0 && std::abs(beforeOrderDiscount - grand) > tolerance) {
        cart.orderDiscount = orderDiscount;
        orderDiscount->percentage =
            tidyPercentage((beforeOrderDiscount - grand) * 100 / beforeOrderDiscount, [&](double percentage) {
                orderDiscount->percentage = percentage;
                return std::abs(cart.total() - grand) <= tolerance;
            });
    }
}
} // namespace

CartService StoredOrderCart::rebuild(const OrderEntry &entry)
{
    CartService cart;
    int group = 0;
    for (const Row &item : entry.items)
        addStoredLine(cart, item, ++group);
    applyOrderDiscount(cart, entry.transaction);
    return cart;
}

} // namespace selvane
