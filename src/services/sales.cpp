/*
 * Takes an order that is sold, held, settled or voided into the database and then starts an
 * upload. Sales, holds and settlements get their code and status first and then share store(),
 * which writes the order and its shift record together. The upload starts only after the write has
 * returned, so a storage error leaves this code without starting one. An upload given to the
 * constructor runs as a coroutine that reports its end through a shared UploadWatch, on which
 * uploadWithin() waits; without one, both jobs go to the Synchroniser.
 */
#include "services/sales.h"

#include "models/order_status.h"
#include "models/shift_report.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/database/order_store.h"
#include "services/fire_and_forget.h"
#include "services/order_codes.h"
#include "services/shift_service.h"
#include "services/sync/synchroniser.h"
#include "utils/app_config.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QCoroSignal>

namespace selvane {

namespace {

// The parameters are taken by value because the coroutine outlives the call in uploadSoon() that
// starts it.
QCoro::Task<> runUpload(Sales::Upload upload, std::shared_ptr<UploadWatch> watch, QString what)
{
    try {
        co_await upload();
    } catch (const std::exception &e) {
        logLine(what + QStringLiteral(" failed: ") + errorText(e));
    }
    // Reached after a caught failure too, so a waiter is released either way. The flag is set
    // before the signal, so a later uploadWithin() returns at once instead of waiting for a signal
    // already sent.
    watch->done = true;
    Q_EMIT watch->finished();
}

} // namespace

Sales::Sales(Upload upload) : m_upload(std::move(upload)) {}

qint64 Sales::store(Order &order, ShiftEvent event)
{
    order.cashier = AuthService::currentUser();
    // The order and its shift record go in one database transaction: a till stopped at any moment leaves
    // both or neither, so that no Z misses a stored sale.
    bool recorded = false;
    const qint64 id = OrderStore().saveOrder(
        order, [event, &recorded](qint64 stored) { recorded = ShiftService().record(event, stored); });
    if (!recorded)
        logLine(QStringLiteral("Order %1 was stored with no shift open").arg(id));
    order.id = id;
    return id;
}

Order Sales::complete(Order order)
{
    DatabaseService db;
    // A sale is stored as a new order; settle() keeps the id instead.
    order.id.reset();
    order.code = newTransactionCode(db, order_codes::kSalePrefix);
    order.status = order_status::kFinished;
    store(order, ShiftEvent::Sale);
    uploadSoon(QStringLiteral("Upload after checkout"));
    return order;
}

Order Sales::hold(Order order)
{
    DatabaseService db;
    order.id.reset();
    order.code = newTransactionCode(db, order_codes::kHeldPrefix);
    order.status = order_status::kHeld;
    order.payments.clear();
    store(order, ShiftEvent::Hold);
    uploadSoon(QStringLiteral("Upload after holding an order"));
    return order;
}

Order Sales::settle(Order order)
{
    if (!order.id)
        throw Error(QStringLiteral("The order to settle has no id"));
    DatabaseService db;
    order.code = unusedCode(
        settledCode(order.code), [&db](const QString &c) { return db.codeExists(c); },
        transactionCodeStep(AppConfig::tillNumber()));
    order.status = order_status::kFinished;
    store(order, ShiftEvent::Settle);
    uploadSoon(QStringLiteral("Upload after settling an order"));
    return order;
}

void Sales::voidOrder(qint64 orderId)
{
    // A void outside a shift would show in no report: the order stays as it is.
    OrderStore().voidOrder(orderId, [](qint64 voided) {
        // The exception leaves through the store's voidOrder, which undoes the void, and it also
        // skips the upload below.
        if (!ShiftService().record(ShiftEvent::Void, voided))
            throw Error(
                QCoreApplication::translate("Sales", "No shift is open. Open a shift to void an order."));
    });
    uploadSoon(QStringLiteral("Upload after voiding an order"));
}

void Sales::uploadSoon(const QString &what)
{
    if (!m_upload) {
        Synchroniser::instance().uploadSoon();
        return;
    }
    // Each call replaces the watch, so uploadWithin() follows the latest upload only; an earlier
    // one still holds its own watch.
    m_watch.reset(new UploadWatch, [](UploadWatch *w) { w->deleteLater(); });
    fireAndForget(runUpload(m_upload, m_watch, what), what);
}

QCoro::Task<> Sales::uploadWithin(std::chrono::milliseconds limit) const
{
    if (!m_upload) {
        co_await Synchroniser::instance().waitForUploads(limit);
        co_return;
    }
    // The local copy keeps this watch alive through the wait, even if another sale replaces
    // m_watch meanwhile.
    const std::shared_ptr<UploadWatch> watch = m_watch;
    if (watch && !watch->done)
        co_await qCoro(watch.get(), &UploadWatch::finished, limit);
}

} // namespace selvane
