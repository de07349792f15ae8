// The DPI of a monitor where monitors are Qt's screens (Linux): 96 times the screen's pixel ratio.

#include "engine/engine_embedding.h"

#include <QGuiApplication>
#include <QScreen>

unsigned selvane_get_dpi_for_monitor(SelvaneMonitor monitor)
{
    auto *screen = static_cast<QScreen *>(monitor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<unsigned>(qRound(96.0 * screen->devicePixelRatio())) : 96u;
}
