/*
 * Runs coroutines from plain Qt code: one helper starts a task and logs what it throws, the other
 * turns a dialog's finished signal into an awaited result.
 */
#include "app/async.h"

#include "utils/error.h"
#include "utils/log.h"

#include <QCoroSignal>

namespace selvane {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        // A task rethrows its exception here, inside the try.
        co_await std::move(task);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Unhandled error in a background step: ") + errorText(e));
    } catch (...) {
        logLine(QStringLiteral("Unhandled error in a background step"));
    }
}
} // namespace

void runDetached(QCoro::Task<> task) { guarded(std::move(task)); }

QCoro::Task<int> showDialog(QDialog *dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return result;
}

} // namespace selvane
