#include "printing/platform_printing.h"

#include "printing/haru_pdf_builder.h"
#include "printing/qt_print_service.h"

namespace selvane {

void installPlatformPrinting()
{
    static HaruPdfBuilder pdfBuilder;
    static QtPrintService printService;
    PdfBuilder::setInstance(&pdfBuilder);
    PrintService::setInstance(&printService);
    installPlatformThermalPrinter();
}

} // namespace selvane
