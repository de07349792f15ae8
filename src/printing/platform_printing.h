#pragma once

#include "printing/qt_print_service.h"

namespace selvane {

// Installs this platform's printing back-ends as the process-wide ones: the libharu PDF builder, the Qt
// print service and the thermal printer. They live as long as the application object; when it goes, the
// core falls back to its "not available" defaults. `chooser` asks the person for the printer of a print
// dialog job (the application passes the platform's print dialog).
void installPlatformPrinting(QtPrintService::PrinterChooser chooser);

// The thermal printer part: the Bluetooth printer on Linux (platform_thermal_printer_bluetooth.cpp); none
// on Windows (platform_thermal_printer_none.cpp), where the core's "not available" printer serves.
void installPlatformThermalPrinter();

} // namespace selvane
