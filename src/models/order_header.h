#pragma once

#include "models/order.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

namespace selvane {

// A stored order as the order history lists, matches and draws it, without its lines and payments.
struct OrderHeader {
    qint64 id = 0;
    // The stored code, or the id as text when the order has none: what names the order in the list.
    QString code;
    // The customer's name, "Guest" when the order has none.
    QString customerName;
    // The status id as text; null when the order has none.
    QString statusId;
    // The status's name from the store server's list; none when the status is not in it.
    std::optional<QString> statusName;
    bool uploaded = false;
    // As stored, which is what was charged.
    double grandTotal = 0.0;

    bool operator==(const OrderHeader &) const = default;
};

} // namespace selvane

// Years of orders are listed: a growing list moves its headers as plain bytes.
Q_DECLARE_TYPEINFO(selvane::OrderHeader, Q_RELOCATABLE_TYPE);

namespace selvane {

// A stored order with its lines and payments read: its header as the list shows it, and the order itself
// as its reprint and its settling use it (no lines when the order could not be read).
struct StoredOrder {
    OrderHeader header;
    Order order;
};

// Where a paged read of the order headers stands: after the order `id` of date `date` (null among the
// orders without a date).
struct OrderHeaderCursor {
    bool started = false;
    bool done = false;
    QVariant date;
    qint64 id = 0;

    // Whether the read walks the dated orders from where it stopped (else it starts, or walks those without
    // a date).
    bool inDatedOrders() const { return started && !date.isNull(); }
    // A walk that came to the end of its rows: after the dated orders come those without a date, from the
    // highest id; after those, every order is read.
    void walkEnded(bool datedWalk)
    {
        if (datedWalk) {
            date = QVariant();
            id = std::numeric_limits<qint64>::max();
        } else {
            done = true;
        }
    }
};

// One order status of the store server's list.
struct OrderStatusEntry {
    QString id;
    QString name;
};

} // namespace selvane
