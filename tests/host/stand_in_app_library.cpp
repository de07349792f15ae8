// A small application library for the engine's tests: its root is a label showing the arguments it got;
// the argument "--refuse" makes it fail to start, as an application whose SQLite cannot be loaded does.

#include <QLabel>
#include <QStringList>

#include <cstdio>

extern "C" Q_DECL_EXPORT void *selvane_app_main(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    if (arguments.contains(QStringLiteral("--refuse"))) {
        std::fprintf(stderr, "halvora: start-up failed: refused\n");
        return nullptr;
    }
    auto *root = new QLabel(arguments.join(QLatin1Char('|')));
    root->setObjectName(QStringLiteral("standInRoot"));
    return root;
}
