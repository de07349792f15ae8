#include "widgets/receipt_printer.h"

#include "utils/error.h"
#include "utils/log.h"

namespace selvane
{

QCoro::Task<> NoReceiptPrinter::printPdf(QString receiptText)
{
    Q_UNUSED(receiptText);
    throw Error(QStringLiteral("Printing is not available"));
    co_return;
}

QCoro::Task<> NoReceiptPrinter::printBluetooth(QString receiptText, QWidget *screen)
{
    Q_UNUSED(receiptText);
    Q_UNUSED(screen);
    logLine(QStringLiteral("Bluetooth printing is not available"));
    co_return;
}

} // namespace selvane
