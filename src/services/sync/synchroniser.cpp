/*
 * Runs the exchanges with the store server and keeps the link status and the count of waiting
 * orders. A refresh awaits its steps one by one, while upload requests only set a flag that a
 * single loop works off. Both paths give their requests a client whose copies share what they
 * found, then hand it to noteStep, which turns it into a status and signals changes. The flags
 * have no lock: everything runs on one event loop, and state can change only where a coroutine
 * awaits.
 */
#include "services/sync/synchroniser.h"

#include "services/database/order_store.h"
#include "services/sync/menu_pull.h"
#include "services/sync/order_pull.h"
#include "services/sync/order_upload.h"
#include "services/sync/reference_pull.h"
#include "services/sync/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace selvane {

namespace {

QCoro::Task<> runStep(Synchroniser::Step step, StoreClient client)
{
    switch (step) {
    case Synchroniser::Step::Orders: co_await OrderPull::run(std::move(client)); break;
    case Synchroniser::Step::Menu: co_await MenuPull::run(std::move(client)); break;
    case Synchroniser::Step::Discounts: co_await ReferencePull::discounts(std::move(client)); break;
    case Synchroniser::Step::PaymentTypes: co_await ReferencePull::paymentTypes(std::move(client)); break;
    case Synchroniser::Step::Statuses: co_await ReferencePull::statuses(std::move(client)); break;
    case Synchroniser::Step::Upload: co_await OrderUpload::run(std::move(client)); break;
    }
}

} // namespace

Synchroniser::Steps Synchroniser::salesRefresh()
{
    return {Step::Orders, Step::Menu, Step::Discounts, Step::PaymentTypes, Step::Statuses};
}

Synchroniser::Steps Synchroniser::catalogueRefresh()
{
    return {Step::Menu, Step::Discounts, Step::PaymentTypes, Step::Statuses, Step::Upload};
}

Synchroniser::Synchroniser(QObject *parent) : QObject(parent) {}

Synchroniser &Synchroniser::instance()
{
    // Owned by the application object, like the network access manager its uploads use.
    static QPointer<Synchroniser> synchroniser;
    if (!synchroniser)
        synchroniser = new Synchroniser(QCoreApplication::instance());
    return *synchroniser;
}

QCoro::Task<> Synchroniser::refresh(Steps steps, const QObject *caller)
{
    // The caller may be destroyed while a step is awaited. The raw pointer then only tells that a
    // caller was given, and the QPointer whether it still lives.
    const QPointer<const QObject> watched(caller);
    // One client for the whole refresh: the first step that meets a dead server spares the others the wait.
    const StoreClient client = StoreClient::stoppingAtUnreachable();
    for (const Step step : steps) {
        if (caller && !watched)
            co_return;
        try {
            co_await runStep(step, client);
        } catch (...) {
            // A failing step may still have reached or missed the server, so the status is brought
            // up to date before the error goes on.
            instance().noteStep(client);
            throw;
        }
        instance().noteStep(client);
    }
}

namespace {
// The orders waiting to be sent; `fallback` when they cannot be counted (logged).
qint64 waitingOrders(qint64 fallback)
{
    try {
        return OrderStore().pendingUploadCount();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Could not count the orders waiting to be sent: ") + errorText(e));
        return fallback;
    }
}
} // namespace

void Synchroniser::noteStep(const StoreClient &client)
{
    Status now = m_status;
    // A miss outweighs an answer: if Orders was answered and Menu then refused, the link is
    // Offline, and it stays so for the rest of that refresh because the client remembers.
    if (client.missedTheServer())
        now.link = Link::Offline;
    else if (client.gotAnswer())
        now.link = Link::Online;
    now.waiting = waitingOrders(now.waiting);
    if (now == m_status)
        return;
    m_status = now;
    Q_EMIT statusChanged(m_status);
}

// A fresh client has sent nothing, so the link stays as it was and only the count can change.
void Synchroniser::recount() { noteStep(StoreClient()); }

void Synchroniser::retry()
{
    if (waitingOrders(0) > 0) {
        uploadSoon();
        return;
    }
    // The object is passed as a parameter, which the coroutine frame keeps; a capture would die
    // with the temporary lambda at the first suspension.
    [](Synchroniser *self) -> QCoro::Task<> {
        Steps smallest;
        smallest << Step::Statuses;
        try {
            co_await refresh(std::move(smallest), self);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Server check failed: ") + errorText(e));
        }
    }(this);
}

void Synchroniser::uploadSoon()
{
    if (m_due)
        return;
    m_due = true;
    if (!m_running)
        // The next turn of the event loop, so that the requests of this one make a single upload.
        QTimer::singleShot(0, this, [this] { uploadWhileDue(); });
}

QCoro::Task<> Synchroniser::uploadWhileDue()
{
    // The task is dropped by its caller; the synchroniser outlives it (it goes with the application object).
    m_running = true;
    while (m_due) {
        // Cleared before the upload, so that a request made during it sets the flag again and
        // brings another round.
        m_due = false;
        const StoreClient client = StoreClient::stoppingAtUnreachable();
        try {
            co_await OrderUpload::run(client);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Upload failed: ") + errorText(e));
        }
        noteStep(client);
        if (client.foundUnreachable())
            m_due = false;
    }
    // Cleared before the signal, so that a slot calling uploadSoon() starts a new timer.
    m_running = false;
    Q_EMIT uploadsFinished();
}

QCoro::Task<> Synchroniser::uploadSoonWithin(std::chrono::milliseconds limit)
{
    uploadSoon();
    co_await waitForUploads(limit);
}

QCoro::Task<> Synchroniser::waitForUploads(std::chrono::milliseconds limit)
{
    // Without this check an idle synchroniser would emit nothing and the wait would last the whole
    // limit.
    if (m_due || m_running)
        co_await qCoro(this, &Synchroniser::uploadsFinished, limit);
}

bool Synchroniser::isUploading() const { return m_due || m_running || OrderUpload::isRunning(); }

} // namespace selvane
