#include "printing/bluetooth_thermal_printer.h"
#include "printing/platform_printing.h"

#include <QCoreApplication>

namespace selvane {

void installPlatformThermalPrinter()
{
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
