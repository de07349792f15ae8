#pragma once

#include "models/discount_model.h"
#include "models/product_model.h"
#include "models/user_model.h"
#include "utils/clock.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

namespace selvane {

// One payment of an order: the payment-type name ("Cash", "QRIS", ...) and the amount taken with it.
struct Payment {
    QString method;
    double amount = 0.0;

    bool operator==(const Payment &) const = default;
};

// One line of an order: a product (its name and variants), the chosen variant's code, the unit price, the
// number of units, the item discount (none, or the discount record whose id, name and percentage apply) and
// the cashier's note.
struct OrderLine {
    std::shared_ptr<const ProductModel> product;
    std::optional<QString> size;
    double unitPrice = 0.0;
    qint64 quantity = 0;
    std::shared_ptr<const DiscountModel> discount;
    std::optional<QString> note;

    double discountPercentage() const { return discount ? discount->percentage : 0.0; }
    // The discount of `quantity` units at `unitPrice`: (price × quantity × percentage) / 100, the product
    // formed first, exactly as the cart works it out.
    static double discountOf(double unitPrice, qint64 quantity, double percentage)
    {
        return (unitPrice * double(quantity) * percentage) / 100;
    }
    double discountAmount() const { return discountOf(unitPrice, quantity, discountPercentage()); }
    // The discount of one unit, as the line rows store it.
    double unitDiscount() const { return (unitPrice * discountPercentage()) / 100; }
};

// A sale as the till saves, prints, uploads and settles it. The amounts are those the cart worked out
// (floating-point rupiah, never rounded here); `grandTotal` is what is stored and charged.
struct Order {
    // The stored order's id; none for an order not saved yet.
    std::optional<qint64> id;
    QString code;
    QString customerName;
    std::optional<QString> note;
    // One of order_status's ids.
    qint64 status = 0;
    // Who recorded it; none: no one signed in.
    std::optional<UserModel> cashier;
    // When it was stored; none for a sale being completed now.
    std::optional<TimePoint> date;
    QList<OrderLine> lines;
    std::shared_ptr<const DiscountModel> orderDiscount;
    QList<Payment> payments;

    double subtotal = 0.0;
    double itemDiscounts = 0.0;
    double orderDiscountAmount = 0.0;
    double grandTotal = 0.0;
};

// The money handed back in cash for a sale: the overpayment (all payments minus the total), but never more
// than was paid in "Cash", because only cash is handed back. The order save takes exactly this much off
// the cash payments, so the checkout dialog, the stored payments and the receipt agree on it. 0 when
// nothing is due back.
inline double cashChange(const QList<Payment> &payments, double total)
{
    double paid = 0.0;
    double cash = 0.0;
    for (const Payment &payment : payments) {
        paid += payment.amount;
        if (payment.method == QLatin1String("Cash"))
            cash += payment.amount;
    }
    const double change = std::min(cash, paid - total);
    return change > 0 ? change : 0.0;
}

} // namespace selvane
