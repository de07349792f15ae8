/*
 * Keeps the cart as an ordered list of items with quantities and works out its amounts. Each
 * quantity change finds its line by comparing whole items, so equal additions merge into one line.
 * No amount is stored: the getters compute from the lines at each call, and toOrder() copies the
 * same results into an order. fromOrder() goes the other way and rebuilds a cart from an order's
 * lines.
 */
#include "services/cart_service.h"

#include <QHashFunctions>

namespace selvane {

CartItem::CartItem(ProductRef product, double price, std::optional<QString> size, DiscountRef discount,
                   std::optional<QString> note)
    : m_product(std::move(product)), m_price(price), m_size(std::move(size)), m_discount(std::move(discount)),
      m_note(std::move(note))
{}

bool CartItem::operator==(const CartItem &other) const
{
    const QString id = m_product ? m_product->id : QString();
    const QString otherId = other.m_product ? other.m_product->id : QString();
    // Discounts are compared by object, not by content: two separate discount objects with the
    // same percentage keep their items on separate lines. An item without a product compares as
    // one with an empty id.
    return id == otherId && m_size == other.m_size && m_price == other.m_price &&
           m_discount.get() == other.m_discount.get() && m_note == other.m_note;
}

size_t qHash(const CartItem &item, size_t seed) noexcept
{
    // 0.0 and -0.0 are the same price and must hash alike.
    const double price = item.price() == 0.0 ? 0.0 : item.price();
    // Must use the same fields as operator==, or equal items could hash differently. The
    // has_value() flags separate a missing size or note from an empty one, which value_or() alone
    // would merge.
    return qHashMulti(seed, item.product() ? item.product()->id : QString(), item.size().value_or(QString()),
                      item.size().has_value(), price, static_cast<const void *>(item.discount().get()),
                      item.note().value_or(QString()), item.note().has_value());
}

qsizetype CartService::indexOf(const CartItem &item) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == item)
            return i;
    }
    return -1;
}

void CartService::addToCart(const ProductRef &product, double price, const std::optional<QString> &size,
                            const DiscountRef &discount, const std::optional<QString> &note)
{
    CartItem item(product, price, size, discount, note);
    const qsizetype i = indexOf(item);
    // Because a match only raises the quantity, the cart holds no two equal lines, and indexOf()
    // can stop at the first hit.
    if (i >= 0)
        ++m_items[i].second;
    else
        m_items.append({std::move(item), 1});
}

void CartService::increaseQuantity(const CartItem &item)
{
    const qsizetype i = indexOf(item);
    if (i >= 0)
        ++m_items[i].second;
}

void CartService::decreaseQuantity(const CartItem &item)
{
    const qsizetype i = indexOf(item);
    if (i < 0)
        return;
    // Taking away the last unit removes the line, so no line stays with quantity 0.
    if (m_items.at(i).second > 1)
        --m_items[i].second;
    else
        m_items.removeAt(i);
}

void CartService::clear()
{
    m_items.clear();
    // The order discount belongs to the cart being cleared; left in place, it would apply to the
    // next one.
    orderDiscount.reset();
}

double CartService::lineDiscount(const CartItem &item, qint64 quantity)
{
    return OrderLine::discountOf(item.price(), quantity, item.discountPercentage());
}

CartService CartService::fromOrder(const Order &order)
{
    CartService cart;
    // Adding unit by unit lets addToCart() merge equal lines: two lines of the same item with 2
    // and 3 units become one of 5. A line with quantity 0 adds nothing.
    for (const OrderLine &line : order.lines)
        for (qint64 unit = 0; unit < line.quantity; ++unit)
            cart.addToCart(line.product, line.unitPrice, line.size, line.discount, line.note);
    cart.orderDiscount = order.orderDiscount;
    return cart;
}

Order CartService::toOrder() const
{
    Order order;
    order.lines.reserve(m_items.size());
    for (const CartLine &line : m_items) {
        const CartItem &item = line.first;
        order.lines.append(OrderLine{
            item.product(), item.size(), item.price(), line.second, item.discount(), item.note(), {}});
    }
    order.orderDiscount = orderDiscount;
    // Computed once, so the four figures of the order come from the same pass.
    const OrderAmounts a = amounts();
    order.subtotal = a.subtotal;
    order.itemDiscounts = a.itemDiscounts;
    order.orderDiscountAmount = a.orderDiscount;
    order.grandTotal = a.total;
    return order;
}

OrderAmounts CartService::amounts() const
{
    OrderAmounts a;
    for (const CartLine &line : m_items) {
        a.subtotal += line.first.price() * double(line.second);
        a.itemDiscounts += lineDiscount(line.first, line.second);
    }
    const double percentage = orderDiscount ? orderDiscount->percentage : 0.0;
    // The order discount applies to what the item discounts leave. With a subtotal of 50000, item
    // discounts of 5000 and 10 percent, it is 45000 * 0.1 = 4500, and the total is 40500. Without
    // an order discount the percentage is 0.
    a.orderDiscount = wholeRupiah((a.subtotal - a.itemDiscounts) * (percentage / 100));
    a.total = a.subtotal - a.itemDiscounts - a.orderDiscount;
    return a;
}

double CartService::subtotal() const { return amounts().subtotal; }

double CartService::itemDiscountsAmount() const { return amounts().itemDiscounts; }

double CartService::discountAmount() const { return amounts().orderDiscount; }

double CartService::total() const { return amounts().total; }

// Leaves out only the order discount; the item discounts are already taken off.
double CartService::totalNoDiscount() const
{
    const OrderAmounts a = amounts();
    return a.subtotal - a.itemDiscounts;
}

qint64 CartService::itemCount() const
{
    // Counts units, not lines: lines of 2 and 3 units give 5.
    qint64 count = 0;
    for (const CartLine &line : m_items)
        count += line.second;
    return count;
}

} // namespace selvane
