#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace selvane
{

// The two ways a receipt leaves the till, as the receipt dialog calls them. The real printing back-ends
// plug in here; until they do, NoReceiptPrinter answers.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;

    // Renders the receipt as PDF pages and hands them to the print service; ends when the service returns.
    // A print dialog the cashier cancels is not an error. Throws when printing fails.
    virtual QCoro::Task<> printPdf(QString receiptText) = 0;

    // Lets the cashier pick a paired Bluetooth printer and prints on it, reporting progress and failures
    // itself (over `screen`, which may be gone by the time it ends).
    virtual QCoro::Task<> printBluetooth(QString receiptText, QWidget *screen) = 0;
};

// Printing that is not available in this build: "Print" fails (so the receipt stays open) and "Bluetooth"
// only writes a diagnostic line.
class NoReceiptPrinter : public ReceiptPrinter
{
public:
    QCoro::Task<> printPdf(QString receiptText) override;
    QCoro::Task<> printBluetooth(QString receiptText, QWidget *screen) override;
};

} // namespace selvane
