#pragma once

#include "models/discount_model.h"
#include "models/product_model.h"
#include "models/user_model.h"
#include "utils/clock.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace selvane {

// Every amount the till makes (a discount, and later any charge or tax) is whole rupiah, rounded half away
// from zero where it is made, so that totals and change are whole and every drawer can pay them.
inline double wholeRupiah(double amount) { return std::round(amount); }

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

    // The unit discount as stored with an order read back; absent for a line being sold now. Older orders
    // may hold fractions, which read and print as stored.
    std::optional<double> storedUnitDiscount;

    double discountPercentage() const { return discount ? discount->percentage : 0.0; }
    // The discount of one unit at `unitPrice`: price × percentage / 100 in whole rupiah. The line rows keep
    // one unit each, so the discount is made per unit and a line's is that many units' worth.
    static double unitDiscountOf(double unitPrice, double percentage)
    {
        return wholeRupiah((unitPrice * percentage) / 100);
    }
    static double discountOf(double unitPrice, qint64 quantity, double percentage)
    {
        return unitDiscountOf(unitPrice, percentage) * double(quantity);
    }
    // The discount of one unit, as the line rows store it.
    double unitDiscount() const
    {
        return storedUnitDiscount.value_or(unitDiscountOf(unitPrice, discountPercentage()));
    }
    double discountAmount() const { return unitDiscount() * double(quantity); }
};

// An order's amounts, worked out in one place (CartService::amounts): the sum of the lines, their item
// discounts, the order discount on what is left, and the total charged. Each is whole rupiah when the
// prices are.
struct OrderAmounts {
    double subtotal = 0.0;
    double itemDiscounts = 0.0;
    double orderDiscount = 0.0;
    double total = 0.0;
};

// A sale as the till saves, prints, uploads and settles it. The amounts are those the cart worked out, or
// for an order read back those stored with it; `grandTotal` is what is stored and charged.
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
