#pragma once

#include "models/discount_model.h"
#include "models/order.h"
#include "models/order_header.h"
#include "models/order_header_list.h"
#include "models/payment_type.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace selvane {

struct OrderEntry;

// What the order history reads of the stored orders, as typed records: the list's headers a page at a
// time, the lines and payments of the orders coming into view, one order again before it is settled or
// voided, the statuses to filter by and the CSV of a list. Plain synchronous calls on the UI thread; a
// database failure throws selvane::Error.
class OrderHistoryService
{
public:
    // A held order opened for payment with what the checkout offers today.
    struct HeldOrder {
        // The stored order: its lines and amounts, its stored code (none stays empty), customer and note.
        Order order;
        // Today's discounts and payment types.
        QList<std::shared_ptr<const DiscountModel>> discounts;
        QList<PaymentType> paymentTypes;
    };

    // The next live orders after `cursor`, newest date first (the higher id first on equal dates, orders
    // without a date last), added to `into`: at most `maxRows`, fewer once `deadline` has passed. Moves
    // the cursor; it is done when every order is read. Returns how many were added; on an error, none are.
    qsizetype headerPage(OrderHeaderCursor &cursor, qsizetype maxRows, QDeadlineTimer deadline,
                         OrderHeaderList &into);
    // The same page as records.
    QList<OrderHeader> headerPage(OrderHeaderCursor &cursor, qsizetype maxRows, QDeadlineTimer deadline);
    // The orders of these ids with their lines and payments, in the order of the ids; ids that name no
    // order are left out.
    QList<StoredOrder> contents(const QList<qint64> &ids);
    // One order, deleted or not; none when the id names no order.
    std::optional<StoredOrder> order(qint64 id);
    // Whether the order of this id is stored and held.
    bool isHeld(qint64 id);
    // The held order of this id read again for its payment; none when it is gone.
    std::optional<HeldOrder> openHeld(qint64 id);
    // The store server's order statuses, in stored order.
    QList<OrderStatusEntry> statuses();
    // The CSV file of these orders, one row each in the order of the ids.
    QByteArray csv(const QList<qint64> &ids);
    // The same file made a part at a time, so that a list of years never holds the event loop: the
    // byte-order mark and the heading row, then the rows of the orders from position `from` of the ids,
    // appended to `out` a slice of orders at a time until all are written or `deadline` has passed (one
    // slice at least). Returns the position of the first order not written yet.
    static QByteArray csvHead();
    qsizetype csvRows(const QList<qint64> &ids, qsizetype from, QDeadlineTimer deadline, QByteArray &out);

    // An order as a whole read of the orders gives it, turned into the history's record.
    static StoredOrder storedOrder(const OrderEntry &entry);
};

} // namespace selvane
