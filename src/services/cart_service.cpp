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
    return id == otherId && m_size == other.m_size && m_price == other.m_price &&
           m_discount.get() == other.m_discount.get() && m_note == other.m_note;
}

size_t qHash(const CartItem &item, size_t seed) noexcept
{
    // 0.0 and -0.0 are the same price and must hash alike.
    const double price = item.price() == 0.0 ? 0.0 : item.price();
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
    if (m_items.at(i).second > 1)
        --m_items[i].second;
    else
        m_items.removeAt(i);
}

void CartService::clear()
{
    m_items.clear();
    orderDiscount.reset();
}

double CartService::lineDiscount(const CartItem &item, qint64 quantity)
{
    return OrderLine::discountOf(item.price(), quantity, item.discountPercentage());
}

CartService CartService::fromOrder(const Order &order)
{
    CartService cart;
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
        order.lines.append(
            OrderLine{item.product(), item.size(), item.price(), line.second, item.discount(), item.note()});
    }
    order.orderDiscount = orderDiscount;
    order.subtotal = subtotal();
    order.itemDiscounts = itemDiscountsAmount();
    order.orderDiscountAmount = discountAmount();
    order.grandTotal = total();
    return order;
}

double CartService::subtotal() const
{
    double sum = 0.0;
    for (const CartLine &line : m_items)
        sum += line.first.price() * double(line.second);
    return sum;
}

double CartService::itemDiscountsAmount() const
{
    double sum = 0.0;
    for (const CartLine &line : m_items)
        sum += lineDiscount(line.first, line.second);
    return sum;
}

double CartService::discountAmount() const
{
    const double percentage = orderDiscount ? orderDiscount->percentage : 0.0;
    return (subtotal() - itemDiscountsAmount()) * (percentage / 100);
}

double CartService::total() const { return subtotal() - itemDiscountsAmount() - discountAmount(); }

double CartService::totalNoDiscount() const { return subtotal() - itemDiscountsAmount(); }

qint64 CartService::itemCount() const
{
    qint64 count = 0;
    for (const CartLine &line : m_items)
        count += line.second;
    return count;
}

} // namespace selvane
