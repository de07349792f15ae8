/*
 * Creates the PDF builder and print service once, as statics, so a later call's chooser has no
 * effect.
 */
#include "printing/platform_printing.h"

#include "printing/haru_pdf_builder.h"

namespace selvane {

void installPlatformPrinting(QtPrintService::PrinterChooser chooser)
{
    static HaruPdfBuilder pdfBuilder;
    static QtPrintService printService(chooser);
    PdfBuilder::setInstance(&pdfBuilder);
    PrintService::setInstance(&printService);
    installPlatformThermalPrinter();
}

} // namespace selvane
