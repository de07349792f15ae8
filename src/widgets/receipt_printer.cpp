#include "widgets/receipt_printer.h"

#include "widgets/bluetooth_print_flow.h"
#include "widgets/print_status.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace selvane {

PlatformReceiptPrinter::PlatformReceiptPrinter(Options options, ReceiptService receipts)
    : m_options(options), m_receipts(receipts), m_status(std::make_unique<PrintStatus>())
{}

PlatformReceiptPrinter::~PlatformReceiptPrinter() = default;

QCoro::Task<> PlatformReceiptPrinter::printPdf(QString receiptText, qint64 paperSize)
{
    const ReceiptService receipts = m_receipts;
    co_await receipts.printReceipt(receiptText, paperSize);
}

QCoro::Task<> PlatformReceiptPrinter::printBluetooth(QString receiptText, QWidget *screen)
{
    BluetoothPrintFlow::Options options;
    options.over = m_options.stackOnOpenDialog ? QApplication::activeModalWidget() : nullptr;
    if (!options.over)
        options.over = screen;
    options.showPrintingErrors = m_options.showPrintingErrors;
    const ReceiptService receipts = m_receipts;
    co_await BluetoothPrintFlow::showPrinterSelectionDialog(screen, receipts, m_status.get(), receiptText,
                                                            options);
}

} // namespace selvane
