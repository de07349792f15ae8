/*
 * Keeps the process-wide thermal printer as an unowned pointer and hands out a fallback that
 * throws while none is set, so callers need no null check.
 */
#include "services/printing/thermal_printer.h"

#include "utils/error.h"

namespace selvane {

namespace {

// What a platform without a Bluetooth printer service offers: every call fails at once.
class NoThermalPrinter : public ThermalPrinter
{
public:
    QCoro::Task<bool> isConnected() override
    {
        fail();
        // The co_return makes this a coroutine, so the Error is kept in the task and thrown where
        // it is awaited, not at the call.
        co_return false;
    }
    QCoro::Task<QList<PairedDevice>> pairedDevices() override
    {
        fail();
        co_return {};
    }
    QCoro::Task<bool> connectTo(PairedDevice) override
    {
        fail();
        co_return false;
    }
    QCoro::Task<> printLine(QString, int, int) override
    {
        fail();
        co_return;
    }
    QCoro::Task<> lineFeed() override
    {
        fail();
        co_return;
    }

private:
    static void fail() { throw Error(QStringLiteral("Bluetooth printing is not available on this system")); }
};

ThermalPrinter *g_printer = nullptr;

} // namespace

// Serves printers that do not override it, the fallback above included, which therefore fails here
// with this message and not with that of fail().
QCoro::Task<> ThermalPrinter::writeRaw(QByteArray)
{
    throw Error(QStringLiteral("This printer cannot be used as the counter printer"));
    co_return;
}

ThermalPrinter &ThermalPrinter::instance()
{
    static NoThermalPrinter none;
    return g_printer ? *g_printer : none;
}

void ThermalPrinter::setInstance(ThermalPrinter *printer) { g_printer = printer; }

} // namespace selvane
