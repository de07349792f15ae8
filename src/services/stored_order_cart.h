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

    // transaction_CODE, or the id as text when the code is absent.
    static QString orderCode(const Row &transaction);
    // transaction_CUSTOMER_NAME, or "Guest" when absent.
    static QString customerName(const Row &transaction);
    // The stored order as a typed order: the rebuilt cart's lines, order discount and amounts, with its id,
    // code (none stays empty), customer ("Guest" when absent), note, status, the cashier's name as stored,
    // its date (none when absent or unreadable) and its payments.
    static Order order(const OrderEntry &entry);
    // transaction_ID.
    static qint64 id(const Row &transaction);
    // transaction_NOTE; none when absent.
    static std::optional<QString> note(const Row &transaction);
    // transaction_status_ID as text; empty when absent.
    static QString statusText(const Row &transaction);
    // The stored payments in stored order.
    static QList<Payment> payments(const OrderEntry &entry);
};

} // namespace selvane
