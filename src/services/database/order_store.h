#pragma once

#include "models/order.h"
#include "models/order_header_list.h"
#include "services/database/sales_records.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

// The orders: `cafe_transaction` with its lines (`cafe_transaction_menu_order`, one row per unit) and its
// payments (`cafe_transaction_payment`). Saving at the checkout, the order history, voiding, and what the
// upload reads and marks. Holds nothing; throws selvane::Error (the driver's text) when the database fails.
// What the database was when something was read from it: the same stamp later means that no row has
// changed since (no write through this connection, no commit by any other, the file not opened afresh).
struct ReadStamp {
    quint64 opening = 0;
    qint64 dataVersion = -1;
    qint64 changes = -1;

    bool operator==(const ReadStamp &) const = default;
};

class OrderStore
{
public:
    // Stores an order in one database transaction and returns its id: a new order when it has no id, or
    // over the existing order of its id (first date, creation date and first user kept; lines and payments
    // replaced). Its cashier is recorded as the order's user (none: id 0 and an empty name). One line row
    // per unit; change is taken off "Cash" payments. `alsoWrite`, when given, runs inside the same
    // transaction with the order's id, for what the till keeps beside the order (its shift record): the
    // order and that record are stored together or not at all. Throws, leaving nothing of the call behind,
    // when anything fails, including an id that names no order.
    qint64 saveOrder(const Order &order, const std::function<void(qint64)> &alsoWrite = {});
    // All live orders, newest transaction_DATE first.
    QList<OrderEntry> getOrderHistory();
    // The same orders in the same order with only the header columns a list shows and filters by (id, code,
    // customer name, date, status id, status_name, is_synced, grand total, order discount id); no lines or
    // payments.
    QList<OrderEntry> getOrderHeaders();
    // The first `count` of getOrderHeaders(), read without reading the others.
    QList<OrderEntry> getNewestOrderHeaders(qsizetype count);
    // The next orders of getOrderHeaders() after `cursor`, in the same order and with the same columns: at
    // most `maxRows`, fewer once `deadline` has passed. Moves the cursor; it is done when every order is
    // read.
    QList<OrderEntry> getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                         QDeadlineTimer deadline);
    // The same pages for the order history, added to `into` (its status names set to the stored ones when it
    // is empty): the code and the customer name as stored, the status, whether uploaded, the grand total.
    // Returns how many rows were added. A page ends right after its last row, so a page that reads the last
    // rows is followed by an empty one.
    qsizetype readHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows, QDeadlineTimer deadline,
                             OrderHeaderList &into);
    // The orders of these ids exactly as getOrderHistory gives them, in the order of the ids; ids that name
    // no order are left out.
    QList<OrderEntry> getOrderContents(const QList<qint64> &ids);
    // The same, a slice of `sliceSize` ids at a time from `from` on, each slice's orders handed to `take`,
    // until every id is read or `deadline` has passed (at least one slice is read); returns where the next
    // call goes on. The reads' statements and what they name things by are made once per call, so one call
    // should read many slices; no write may happen in `take`.
    qsizetype readOrderContents(const QList<qint64> &ids, qsizetype from, qsizetype sliceSize,
                                QDeadlineTimer deadline,
                                const std::function<void(QList<OrderEntry> &&)> &take);
    // One order, deleted or not; none when the id names no order.
    std::optional<OrderEntry> getTransactionDetails(qint64 transactionId);
    std::optional<qint64> getLastTransactionId();
    // Whether any stored order, deleted or not, carries this code.
    bool codeExists(const QString &code);
    // Cancels an order (the void status) and marks it for upload again, in one database transaction with
    // `alsoWrite` as saveOrder() runs it. An id that names no order changes nothing.
    void voidOrder(qint64 transactionId, const std::function<void(qint64)> &alsoWrite = {});

    // ---- what the upload reads and marks ----

    // The ids of the orders not uploaded yet (is_synced 0).
    std::vector<qint64> pendingUploadIds();
    // How many there are.
    qint64 pendingUploadCount();
    // The upload form of several orders, read together in one read transaction: each order's
    // {"transaction":{...},"items":[...],"payments":[...]} as compact JSON, every row with its members in
    // column order and its values of the kind stored. Lines and payments keep the order the database gives
    // them; a line or payment whose owner id is not stored as an integer belongs to no order. An id that
    // names no order is left out.
    // `stamp`, when given, receives the database's stamp as it was read.
    std::map<qint64, std::string> uploadPayloads(const std::vector<qint64> &ids, ReadStamp *stamp = nullptr);
    // The same for one order, read without a transaction of its own; empty when there is no such order.
    std::string uploadPayload(qint64 id);

    struct Sent {
        qint64 id;
        std::string payload; // as uploadPayloads() gave it
        ReadStamp stamp;     // as uploadPayloads() gave it
    };
    // How the stamp moved through one markUploaded(): `before` as the marks began, `after` once written.
    struct StampStep {
        ReadStamp before;
        ReadStamp after;
    };
    // Marks the orders the server accepted as uploaded, in one database transaction. An order whose
    // upload form is no longer what was sent (changed on the way or since) stays pending and is handed to
    // `changed`. Only an order whose stamp is no longer the database's has its form read again to tell.
    StampStep markUploaded(const std::vector<Sent> &sent, const std::function<void(qint64)> &changed);
};

} // namespace selvane
