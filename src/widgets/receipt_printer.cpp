/*
 * Sends a receipt out on one of three ways: as pages, over Bluetooth or on the counter printer.
 * The first two hand the work to the receipt service and the Bluetooth flow, while the counter way
 * builds its own link and job and reports through the PrintStatus that its status dialog shows.
 * The methods are coroutines, so after a suspension printCounter touches widgets and the status
 * only through QPointers.
 */
#include "widgets/receipt_printer.h"

#include "printing/counter_printer.h"
#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/bluetooth_print_flow.h"
#include "widgets/print_status.h"
#include "widgets/printing_status_dialog.h"

#include <QCoreApplication>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace selvane {

// False means nothing was printed; a printer without a counter device can leave this as it is.
QCoro::Task<bool> ReceiptPrinter::printCounter(QString, QWidget *) { co_return false; }

PlatformReceiptPrinter::PlatformReceiptPrinter(Options options, ReceiptService receipts)
    : m_options(options), m_receipts(receipts), m_status(std::make_unique<PrintStatus>())
{}

// Defined here because the header only forward-declares PrintStatus, and the unique_ptr needs the
// full type to delete it.
PlatformReceiptPrinter::~PlatformReceiptPrinter() = default;

QCoro::Task<> PlatformReceiptPrinter::printPdf(QString receiptText, qint64 paperSize)
{
    // The copy lives in the coroutine frame, so the wait does not lean on this object's member.
    const ReceiptService receipts = m_receipts;
    co_await receipts.printReceipt(receiptText, paperSize);
}

QCoro::Task<> PlatformReceiptPrinter::printBluetooth(QString receiptText, QWidget *screen)
{
    BluetoothPrintFlow::Options options;
    options.over = m_options.stackOnOpenDialog ? QApplication::activeModalWidget() : nullptr;
    // Covers both stacking turned off and no modal dialog being open.
    if (!options.over)
        options.over = screen;
    options.showPrintingErrors = m_options.showPrintingErrors;
    const ReceiptService receipts = m_receipts;
    co_await BluetoothPrintFlow::showPrinterSelectionDialog(screen, receipts, m_status.get(), receiptText,
                                                            options);
}

QCoro::Task<bool> PlatformReceiptPrinter::printCounter(QString receiptText, QWidget *screen)
{
    QPointer<QWidget> self(screen);
    QPointer<PrintStatus> status(m_status.get());
    QPointer<QWidget> over(m_options.stackOnOpenDialog ? QApplication::activeModalWidget() : nullptr);
    if (!over)
        over = screen;
    status->setText(QCoreApplication::translate("ReceiptPrinter", "Connecting to printer..."));
    QPointer<PrintingStatusDialog> dialog = new PrintingStatusDialog(status, over);
    dialog->open();
    const auto closeDialog = [dialog] {
        if (dialog) {
            dialog->finish();
            dialog->deleteLater();
        }
    };
    // The settings reads and the link's creation are inside too, so an exception there also gets
    // logged, closes the dialog and ends in false.
    try {
        DatabaseService db;
        const CounterPrinterModel printer = db.getCounterPrinter();
        const StoreProfileModel profile = db.getStoreProfile();
        std::unique_ptr<PrinterLink> link = CounterPrinter::linkFor(printer, profile, m_receipts);
        const CounterJob job = CounterJob::receipt(receiptText, printer);
        // Named, not a temporary: GCC 12 destroys the temporaries of a co_await expression too early.
        const std::function<void(const QString &)> onStatus = [status](const QString &text) {
            if (status)
                status->setText(text);
        };
        co_await CounterPrinter::print(std::move(link), job, onStatus);
        closeDialog();
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Printing on the counter printer failed: ") + errorText(e));
        closeDialog();
        // The screen may have closed during printing; the failure is then only in the log.
        if (self)
            Notice::show(
                self, QCoreApplication::translate("ReceiptPrinter", "Printing failed: %1").arg(errorText(e)),
                Notice::Kind::Error);
    }
    co_return false;
}

} // namespace selvane
