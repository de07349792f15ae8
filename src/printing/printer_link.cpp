/*
 * Holds the process-wide write deadline, gives links that read nothing back an empty answer to
 * queries, and turns the first signal or timeout into a result a coroutine can await.
 */
#include "printing/printer_link.h"

#include "utils/error.h"

#include <QCoroSignal>
#include <QTimer>

namespace selvane {

namespace {
std::chrono::milliseconds s_writeDeadline = PrinterLink::kStandardWriteDeadline;
} // namespace

std::chrono::milliseconds PrinterLink::writeDeadline() { return s_writeDeadline; }

void PrinterLink::setWriteDeadline(std::chrono::milliseconds deadline) { s_writeDeadline = deadline; }

QCoro::Task<std::optional<quint8>> PrinterLink::ask(QByteArray, std::chrono::milliseconds)
{
    co_return std::nullopt;
}

QCoro::Task<LinkWait::Result> LinkWait::wait(std::chrono::milliseconds deadline)
{
    // With an outcome already stored, finished() has been emitted and won't come again, so
    // awaiting it would hang.
    if (!result) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { finish(Result::TimedOut); });
        timer.start(deadline);
        co_await qCoro(this, &LinkWait::finished);
    }
    co_return *result;
}

} // namespace selvane
