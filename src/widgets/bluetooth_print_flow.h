#pragma once

#include "services/receipt_service.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class QWidget;

namespace selvane {

class PrintStatus;

// The "Bluetooth" way of printing a receipt, shared by the order screen and the order history: list the
// paired printers, let the cashier choose one in "Select Printer", connect, and print with a live
// "Printer Status" dialog that closes by itself.
class BluetoothPrintFlow
{
public:
    struct Options {
        // The dialogs stack on this widget, so that it is blocked while they are open (the order screen
        // passes its open receipt dialog); the screen itself when none.
        QWidget *over = nullptr;
        // Whether an error while connecting or printing is shown as "Printing failed: " and its text
        // (the order screen) or only closes the status dialog (the order history).
        bool showPrintingErrors = true;
    };

    // Runs the whole selection and print. `screen` is the screen that asked; when it goes away the flow
    // shows nothing more. `status` is the screen's status text. Listing the paired devices has no
    // handling of its own: its failure ends this task with that error (run it through the detached-task
    // helper, which logs it).
    static QCoro::Task<> showPrinterSelectionDialog(QWidget *screen, ReceiptService receipts,
                                                    PrintStatus *status, QString receiptText,
                                                    Options options);

    // The status dialog closes this long after "Finishing..." (5 seconds) or after printing returned
    // (6 seconds), whichever comes first; tests shorten them.
    static std::chrono::milliseconds closeAfterFinishing();
    static std::chrono::milliseconds closeAfterReturn();
    static void setCloseDelays(std::chrono::milliseconds afterFinishing,
                               std::chrono::milliseconds afterReturn);
};

} // namespace selvane
