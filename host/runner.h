#pragma once

#include <QString>
#include <QStringList>

namespace selvane {

// The Linux runner's start-up, the Windows host's steps where they apply (no console, COM or DPI
// arithmetic: Qt places and scales windows itself): the engine project from the "data" folder beside the
// executable, the arguments, the window "halvora" at (10, 10), 1280 x 720, and the event loop until the
// window closes. A QApplication must exist. Returns the exit code: 0 after the window closed, 1 when it
// could not be opened.
int runHost(const QString &executableFolder, const QStringList &arguments);

} // namespace selvane
