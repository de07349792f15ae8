#include "widgets/bluetooth_print_flow.h"

#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/print_status.h"
#include "widgets/printer_selection_dialog.h"
#include "widgets/printing_status_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace selvane {

namespace {

std::chrono::milliseconds g_afterFinishing{5000};
std::chrono::milliseconds g_afterReturn{6000};

// Closes the status dialog of one print, once: the first request closes that very dialog (never whatever
// dialog happens to be on top, which could be the receipt dialog underneath), if the screen still exists;
// every later request does nothing.
class StatusDialogCloser
{
public:
    StatusDialogCloser(QWidget *screen, PrintingStatusDialog *dialog) : m_screen(screen), m_dialog(dialog) {}

    void close()
    {
        if (m_used)
            return;
        m_used = true;
        if (!m_screen || !m_dialog)
            return;
        m_dialog->finish();
        m_dialog->deleteLater();
    }

    // Asks for close() after `delay`; the timer goes with the dialog.
    static void closeLater(const std::shared_ptr<StatusDialogCloser> &closer, std::chrono::milliseconds delay)
    {
        if (closer->m_used || !closer->m_dialog)
            return;
        QTimer::singleShot(delay, closer->m_dialog.data(), [closer] { closer->close(); });
    }

private:
    QPointer<QWidget> m_screen;
    QPointer<PrintingStatusDialog> m_dialog;
    bool m_used = false;
};

} // namespace

std::chrono::milliseconds BluetoothPrintFlow::closeAfterFinishing() { return g_afterFinishing; }
std::chrono::milliseconds BluetoothPrintFlow::closeAfterReturn() { return g_afterReturn; }

void BluetoothPrintFlow::setCloseDelays(std::chrono::milliseconds afterFinishing,
                                        std::chrono::milliseconds afterReturn)
{
    g_afterFinishing = afterFinishing;
    g_afterReturn = afterReturn;
}

QCoro::Task<> BluetoothPrintFlow::showPrinterSelectionDialog(QWidget *screen, ReceiptService receipts,
                                                             PrintStatus *status, QString receiptText,
                                                             Options options)
{
    // Guarded copies first: everything pointed at may go away while this task waits.
    QPointer<QWidget> self(screen);
    QPointer<PrintStatus> printStatus(status);
    QPointer<QWidget> over(options.over ? options.over : screen);
    const bool showPrintingErrors = options.showPrintingErrors;

    const QList<PairedDevice> devices = co_await receipts.getBluetoothDevices();
    if (!self)
        co_return;
    if (devices.isEmpty()) {
        Notice::show(self,
                     QCoreApplication::translate("BluetoothPrintFlow", "No paired Bluetooth printers found."),
                     Notice::Kind::Warning);
        co_return;
    }
    // The dialog it was to stack on may have closed while the devices were read: the print the cashier
    // asked for still goes on, over the screen.
    QWidget *parent = over ? over.data() : self.data();

    auto *selection = new PrinterSelectionDialog(devices, parent);
    QPointer<PrinterSelectionDialog> selectionGuard(selection);
    co_await showDialog(selection);
    if (!selectionGuard)
        co_return;
    const std::optional<int> chosen = selection->chosen();
    selection->deleteLater();
    if (!chosen)
        co_return;

    if (printStatus)
        printStatus->setText(QCoreApplication::translate("BluetoothPrintFlow", "Connecting to printer..."));
    if (!self)
        co_return;
    auto *statusDialog = new PrintingStatusDialog(printStatus, over ? over.data() : self.data());
    statusDialog->open();
    auto closer = std::make_shared<StatusDialogCloser>(self, statusDialog);

    try {
        // Arguments are named values, not temporaries: GCC 12 destroys temporaries of a co_await
        // expression too early when the awaited task suspends.
        const PairedDevice device = devices.at(*chosen);
        const bool connected = co_await receipts.connectToDevice(device);
        if (!connected) {
            closer->close();
            if (self)
                Notice::show(
                    self, QCoreApplication::translate("BluetoothPrintFlow", "Failed to connect to printer."),
                    Notice::Kind::Error);
            co_return;
        }
        const std::function<void(const QString &)> onStatus = [printStatus, closer](const QString &text) {
            if (printStatus)
                printStatus->setText(text);
            if (text.contains(QLatin1String("Finishing")))
                StatusDialogCloser::closeLater(closer, g_afterFinishing);
        };
        co_await receipts.printBluetooth(receiptText, onStatus);
        // Also when printing ended without "Finishing..." (the printer reported no connection): the
        // dialog would otherwise stay open for good.
        StatusDialogCloser::closeLater(closer, g_afterReturn);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Printing on the Bluetooth printer failed: ") + errorText(e));
        closer->close();
        if (self && showPrintingErrors)
            Notice::show(
                self,
                QCoreApplication::translate("BluetoothPrintFlow", "Printing failed: %1").arg(errorText(e)),
                Notice::Kind::Error);
    }
}

} // namespace selvane
