// The Linux runner: owns the main window and the UI runtime, and starts the application in it through
// the engine.

#include "host/runner.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QApplication runtime(argc, argv);
    // The program path is not part of the application's arguments.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return selvane::runHost(QCoreApplication::applicationDirPath(), arguments);
}
