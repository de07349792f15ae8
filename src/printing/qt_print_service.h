#pragma once

#include "services/printing/print_service.h"

class QPrinter;

namespace selvane {

// The platform's print dialog (QPrintDialog), then the receipt pages drawn with QPainter onto the chosen
// printer as one job named after the job name.
class QtPrintService : public PrintService
{
public:
    QCoro::Task<bool> printPages(QString jobName, ReceiptPages pages) override;

    // Draws every page on `printer` as one job, each sheet the size of its page, in a fixed-pitch font
    // sized so that a full receipt line fills the width between the margins. Fails with an Error when the
    // printer cannot be started.
    static void drawPages(QPrinter &printer, const ReceiptPages &pages);
};

} // namespace selvane
