/*
 * Turns a folder and a list of arguments into a running engine window, then into an exit code.
 */
#include "host/runner.h"

#include "engine/engine_project.h"
#include "host/runner_window.h"

#include <QApplication>

#include <memory>

namespace selvane {

int runHost(const QString &executableFolder, const QStringList &arguments)
{
    EngineProject project(executableFolder.toStdString(), "data");
    std::vector<std::string> utf8;
    for (const QString &a : arguments)
        utf8.push_back(a.toStdString());
    project.setEntrypointArguments(std::move(utf8));

    auto window = std::make_unique<RunnerWindow>(std::move(project));
    if (!window->open(QStringLiteral("halvora"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window->setAttribute(Qt::WA_QuitOnClose, true);
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    // The window, and the view controller it holds, goes here, while the caller's QApplication
    // still exists.
    window.reset();
    return 0;
}

} // namespace selvane
