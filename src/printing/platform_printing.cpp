#include "printing/platform_printing.h"

#include "printing/bluetooth_thermal_printer.h"
#include "printing/haru_pdf_builder.h"
#include "printing/qt_print_service.h"

#include <QCoreApplication>

namespace selvane {

void installPlatformPrinting()
{
    static HaruPdfBuilder pdfBuilder;
    static QtPrintService printService;
    PdfBuilder::setInstance(&pdfBuilder);
    PrintService::setInstance(&printService);

    // One printer for the whole process; a second call keeps the first, and with it an open connection.
    static BluetoothThermalPrinter *printer = nullptr;
    if (!printer) {
        printer = new BluetoothThermalPrinter(QCoreApplication::instance());
        QObject::connect(printer, &QObject::destroyed, [] {
            ThermalPrinter::setInstance(nullptr);
            printer = nullptr;
        });
    }
    ThermalPrinter::setInstance(printer);
}

} // namespace selvane
