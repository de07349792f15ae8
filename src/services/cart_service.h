#pragma once

#include "models/discount_model.h"
#include "models/order.h"
#include "models/product_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace selvane {

using ProductRef = std::shared_ptr<const ProductModel>;
using DiscountRef = std::shared_ptr<const DiscountModel>;

// One cart line. Immutable once built. Two lines are the same line when their products have the same id,
// their sizes, prices and notes are equal (absent only equal to absent), and they carry the very same
// discount record (or both none): a discount loaded twice is two different discounts.
class CartItem
{
public:
    CartItem(ProductRef product, double price, std::optional<QString> size = std::nullopt,
             DiscountRef discount = nullptr, std::optional<QString> note = std::nullopt);

    const ProductRef &product() const { return m_product; }
    double price() const { return m_price; }
    // The chosen variant's code; absent when the line was made without a variant.
    const std::optional<QString> &size() const { return m_size; }
    const DiscountRef &discount() const { return m_discount; }
    const std::optional<QString> &note() const { return m_note; }

    // The item discount's percentage, 0 without one.
    double discountPercentage() const { return m_discount ? m_discount->percentage : 0.0; }

    bool operator==(const CartItem &other) const;

private:
    ProductRef m_product;
    double m_price = 0.0;
    std::optional<QString> m_size;
    DiscountRef m_discount;
    std::optional<QString> m_note;
};

size_t qHash(const CartItem &item, size_t seed = 0) noexcept;

using CartLine = std::pair<CartItem, qint64>;

// The order being taken: lines in the order they were first added, each with a quantity of at least 1,
// and an optional order discount. Every amount is recomputed from the lines on each call; each discount is
// whole rupiah as it is made (see amounts()).
class CartService
{
public:
    // Order-level discount; the checkout assigns it directly.
    DiscountRef orderDiscount;

    void addToCart(const ProductRef &product, double price, const std::optional<QString> &size = std::nullopt,
                   const DiscountRef &discount = nullptr, const std::optional<QString> &note = std::nullopt);
    void increaseQuantity(const CartItem &item);
    void decreaseQuantity(const CartItem &item);
    void clear();
    void setDiscount(const DiscountRef &discount) { orderDiscount = discount; }

    // A snapshot of the lines in cart order.
    QList<CartLine> cartItems() const { return m_items; }

    // Every amount of the order, worked out together: each line's item discount per unit in whole rupiah,
    // then the order discount on what is left, in whole rupiah, then the total.
    OrderAmounts amounts() const;
    double subtotal() const;
    double itemDiscountsAmount() const;
    double discountAmount() const;
    double total() const;
    double totalNoDiscount() const;
    qint64 itemCount() const;
    bool isEmpty() const { return m_items.isEmpty(); }
    bool isNotEmpty() const { return !m_items.isEmpty(); }

    // The cart as an order: its lines in cart order, its order discount and the amounts worked out here.
    // Code, customer, payments and the rest are the caller's to fill in.
    Order toOrder() const;
    // A cart of an order's lines (each line one cart line of its quantity) and order discount.
    static CartService fromOrder(const Order &order);

    // The discount of one line: its units' whole-rupiah discounts.
    static double lineDiscount(const CartItem &item, qint64 quantity);

private:
    qsizetype indexOf(const CartItem &item) const;

    // Carts hold a handful of lines, so a list searched in order keeps both the order and the identity
    // rules without a second index.
    QList<CartLine> m_items;
};

} // namespace selvane
