// The Linux runner: owns the main window and the UI runtime, and starts the application in it.

#include "app/halvora_app.h"
#include "app/main.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QApplication runtime(argc, argv);

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(QStringLiteral("halvora"));
    window.setGeometry(10, 10, 1280, 720);

    selvane::HalvoraApp *root = nullptr;
    try {
        // The program path is not part of the application's arguments.
        root = selvane::main(argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "halvora: start-up failed: %s\n", e.what());
        return 1;
    }
    if (!root) {
        std::fprintf(stderr, "halvora: start-up failed: the application could not be created\n");
        return 1;
    }

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    // Lay the shell out before the window appears, so that its first frame is the finished screen.
    layout->activate();
    window.show();
    return runtime.exec();
}
