#include "services/sync/synchroniser.h"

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
    const QPointer<const QObject> watched(caller);
    // One client for the whole refresh: the first step that meets a dead server spares the others the wait.
    const StoreClient client = StoreClient::stoppingAtUnreachable();
    for (const Step step : steps) {
        if (caller && !watched)
            co_return;
        co_await runStep(step, client);
    }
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
        m_due = false;
        const StoreClient client = StoreClient::stoppingAtUnreachable();
        try {
            co_await OrderUpload::run(client);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Upload failed: ") + errorText(e));
        }
        if (client.foundUnreachable())
            m_due = false;
    }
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
    if (m_due || m_running)
        co_await qCoro(this, &Synchroniser::uploadsFinished, limit);
}

bool Synchroniser::isUploading() const { return m_due || m_running || OrderUpload::isRunning(); }

} // namespace selvane
