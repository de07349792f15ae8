#pragma once

#include "services/receipt_service.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace selvane {

// The two ways a receipt leaves the till, as the receipt dialog calls them. Tests plug in a recorder.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;

    // Lays the receipt out on pages of the paper size (58 or 80) and hands them to the print service; ends
    // when the service returns. A print dialog the cashier cancels is not an error. Throws when printing
    // fails.
    virtual QCoro::Task<> printPdf(QString receiptText, qint64 paperSize) = 0;

    // Lets the cashier pick a paired Bluetooth printer and prints on it, reporting progress and failures
    // itself (over `screen`, which may be gone by the time it ends).
    virtual QCoro::Task<> printBluetooth(QString receiptText, QWidget *screen) = 0;

    // Prints both copies on the counter printer of the settings, with a "Printer Status" dialog while it
    // runs; never the cash drawer's pulse (the sale opened the drawer when it was stored). A failure shows
    // as "Printing failed: " and what went wrong, over `screen`. True when both copies went out.
    virtual QCoro::Task<bool> printCounter(QString receiptText, QWidget *screen);
};

class PrintStatus;

// Printing on the platform's services: pages through the print service, and the shared Bluetooth flow
// on the process-wide thermal printer.
class PlatformReceiptPrinter : public ReceiptPrinter
{
public:
    struct Options {
        // The printer dialogs stack on the dialog that is open when the cashier asks (the order screen's
        // receipt dialog stays blocked under them); otherwise on the screen (a caller that closes its own
        // dialog first).
        bool stackOnOpenDialog = true;
        // Whether a connecting or printing error shows as "Printing failed: " over the screen.
        bool showPrintingErrors = true;
    };

    PlatformReceiptPrinter() : PlatformReceiptPrinter(Options()) {}
    explicit PlatformReceiptPrinter(Options options, ReceiptService receipts = ReceiptService());
    ~PlatformReceiptPrinter() override;

    QCoro::Task<> printPdf(QString receiptText, qint64 paperSize) override;
    QCoro::Task<> printBluetooth(QString receiptText, QWidget *screen) override;
    QCoro::Task<bool> printCounter(QString receiptText, QWidget *screen) override;

    PrintStatus *status() const { return m_status.get(); }

private:
    Options m_options;
    ReceiptService m_receipts;
    std::unique_ptr<PrintStatus> m_status;
};

} // namespace selvane
