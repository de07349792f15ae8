#pragma once

namespace selvane {

// Installs this platform's printing back-ends as the process-wide ones: the libharu PDF builder, the Qt
// print service and the Bluetooth thermal printer. They live as long as the application object; when it
// goes, the core falls back to its "not available" defaults.
void installPlatformPrinting();

} // namespace selvane
