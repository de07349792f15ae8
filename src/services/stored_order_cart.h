#pragma once

#include "services/cart_service.h"
#include "services/database/sales_records.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace selvane {

// A stored order turned back into a cart, for its reprint and for settling a held order. The amounts are
// the ones stored with the order, not today's discount table (a promotion may have ended or changed
// since): each line's discount comes from its stored unit discount, and the order discount reproduces
// the stored grand total.
class StoredOrderCart
{
public:
    // Every line group becomes one cart line of its quantity, with the group's note: each group's product
    // has an identity of its own, so two groups of the same price and code never merge.
    static CartService rebuild(const OrderEntry &entry);

    // The stored code, or the id as text when the code is absent.
    static QString orderCode(const QVariant &code, const QVariant &id);
    // The stored customer name, or "Guest" when absent.
    static QString customerName(const QVariant &name);
    // The stored order as a typed order: the rebuilt cart's lines, order discount and amounts, with its id,
    // code (none stays empty), customer ("Guest" when absent), note, status, the cashier's name as stored,
    // its date (none when absent or unreadable) and its payments.
    static Order order(const OrderEntry &entry);
    // The stored payments in stored order, each with the amount it was tendered with where the till kept
    // it (a cash payment before its change), else the amount stored.
    static QList<Payment> payments(const OrderEntry &entry);
};

} // namespace selvane
