// The stand-in printing plugin for the Windows build of the host: it takes its registrar and offers
// nothing through it (the Windows host has no Bluetooth printer; every printer call fails there).

#include "engine/printing_plugin.h"

extern "C" void selvane_printing_plugin_register(SelvanePluginRegistrarRef) {}
