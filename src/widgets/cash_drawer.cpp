/*
 * Decides whether a stored sale should open the cash drawer and, if so, sends the pulse as a
 * detached task. The checks and the settings are read synchronously; only the printing part waits
 * on the device, so the caller goes on at once.
 */
#include "widgets/cash_drawer.h"

#include "printing/counter_printer.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace selvane {

namespace {

// The arguments are taken by value because the task outlives the call that started it; references
// to the caller's locals would dangle after the first suspension.
QCoro::Task<> pulse(CounterPrinterModel printer, StoreProfileModel profile, QString code,
                    QPointer<QWidget> screen)
{
    try {
        std::unique_ptr<PrinterLink> link = CounterPrinter::linkFor(printer, profile);
        const CounterJob job = CounterJob::drawer(printer);
        // Named, not temporaries: GCC 12 destroys the temporaries of a co_await expression too early.
        const std::function<void(const QString &)> onStatus = [](const QString &) {};
        co_await CounterPrinter::print(std::move(link), job, onStatus);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Opening the cash drawer for ") + code + QStringLiteral(" failed: ") +
                errorText(e));
        // The guarded pointer is null when the screen was destroyed during the wait; the failure
        // is then only logged.
        if (screen)
            Notice::show(screen,
                         QCoreApplication::translate("CashDrawer", "The cash drawer did not open: %1")
                             .arg(errorText(e)),
                         Notice::Kind::Error);
    }
}

} // namespace

void openCashDrawerFor(const Order &sale, QWidget *screen)
{
    if (!CounterPrinter::paidInCash(sale.payments))
        return;
    CounterPrinterModel printer;
    StoreProfileModel profile;
    try {
        DatabaseService db;
        printer = db.getCounterPrinter();
        // No printer or no drawer is an ordinary setup, so it ends here without a message and
        // without reading the profile.
        if (printer.kind == CounterPrinterModel::Kind::None ||
            printer.drawer == CounterPrinterModel::Drawer::None)
            return;
        profile = db.getStoreProfile();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("The counter printer's settings cannot be read: ") + errorText(e));
        return;
    }
    fireAndForget(pulse(printer, profile, sale.code, QPointer<QWidget>(screen)),
                  QStringLiteral("Opening the cash drawer"));
}

} // namespace selvane
