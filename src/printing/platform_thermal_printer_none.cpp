#include "printing/platform_printing.h"

#include "services/printing/thermal_printer.h"

namespace selvane {

void installPlatformThermalPrinter()
{
    // No Bluetooth printer on this platform: the core's "not available" printer answers every call with
    // its failure.
    ThermalPrinter::setInstance(nullptr);
}

} // namespace selvane
