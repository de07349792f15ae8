#pragma once

#include "services/printing/print_service.h"

class QPrinter;

namespace selvane {

// The platform's print dialog (QPrintDialog) and the PDF's pages rendered with Qt PDF onto the chosen
// printer, as one job named after the job name.
class QtPrintService : public PrintService
{
public:
    QCoro::Task<bool> printPdf(QString jobName, QByteArray pdf) override;

    // Prints every page of the PDF on `printer` as one job, each sheet the size of its page. Fails with
    // an Error when the document cannot be read or the printer cannot be started.
    static void renderPdf(QPrinter &printer, const QByteArray &pdf);
};

} // namespace selvane
