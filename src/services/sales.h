#pragma once

#include "models/order.h"
#include "models/shift_report.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace selvane {

class UploadWatch;

// The road every sale takes once the cashier has said how it is paid or held: complete, hold, settle and
// void. Each gives the order its code and status, stores it with the signed-in user as its cashier and
// its record in the open shift in one database transaction, and starts the upload of pending orders.
//
// Money may have been taken at the counter when these are called, so an order that could not be stored
// never looks stored: the call throws selvane::Error (the database's text) and nothing was recorded. A
// sale, hold or settle with no shift open is stored without a shift record (logged); a void needs an open
// shift. Once the order is stored the call returns it, whatever the upload meets afterwards (logged, never
// thrown).
class Sales
{
public:
    // The upload a stored change starts; by default the synchroniser's upload soon of every pending order.
    using Upload = std::function<QCoro::Task<>()>;

    explicit Sales(Upload upload = {});

    // A paid sale from the cart's order: a new "HI" code, the finished status. Returns it stored (id, code).
    Order complete(Order order);
    // An order kept open to be paid later: a new "HOLD" code, the held status.
    Order hold(Order order);
    // Pays a held order: `order` carries the held order's id and code. It is stored over the held order
    // under the held code with "HOLD" made "HI" (stepped on to a free code when another order has it), with
    // the finished status; the settle belongs to the shift in which it is paid.
    Order settle(Order order);
    // Cancels an order and records the void in the open shift; throws, changing nothing, when no shift is
    // open.
    void voidOrder(qint64 orderId);

    // Waits at most `limit` for the upload that the last call started; the upload carries on after that.
    QCoro::Task<> uploadWithin(std::chrono::milliseconds limit) const;

private:
    qint64 store(Order &order, ShiftEvent event);
    void uploadSoon(const QString &what);

    Upload m_upload;
    std::shared_ptr<UploadWatch> m_watch;
};

// Tells a waiting caller that an upload a sale started has ended. Both the upload and the wait hold it, and
// it goes only when both are done: the wait resumes through a queued call on it, which must find it.
class UploadWatch : public QObject
{
    Q_OBJECT
public:
    bool done = false;
Q_SIGNALS:
    void finished();
};

} // namespace selvane
