#pragma once

#include "services/printing/print_service.h"

#include <functional>

class QPrinter;

namespace selvane {

// The receipt pages drawn with QPainter onto the printer that the person chooses, as one job named after
// the job name. Choosing the printer (the platform's print dialog) is the chooser's part, given by the
// application; this service opens no dialog itself.
class QtPrintService : public PrintService
{
public:
    // Fills in the printer's settings with the person's choice: true to print, false when they cancelled.
    using PrinterChooser = std::function<QCoro::Task<bool>(QPrinter &)>;

    explicit QtPrintService(PrinterChooser chooser);

    QCoro::Task<bool> printPages(QString jobName, ReceiptPages pages) override;

    // Draws every page on `printer` as one job, each sheet the size of its page, in a fixed-pitch font
    // sized so that a full receipt line fills the width between the margins. Fails with an Error when the
    // printer cannot be started.
    static void drawPages(QPrinter &printer, const ReceiptPages &pages);

private:
    PrinterChooser m_chooser;
};

} // namespace selvane
