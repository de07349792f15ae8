// The printing plugin that halvora.exe registers: it takes its registrar and offers nothing through it.
// Windows has no Bluetooth printer (every thermal-printer call fails there, through the core's "not
// available" printer); the application prints PDF pages through Qt's print dialog on its own.

#include "engine/printing_plugin.h"

extern "C" void selvane_printing_plugin_register(SelvanePluginRegistrarRef) {}
