#include "engine/qt_engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <cstdio>
#include <iostream>

namespace {
int frameFallbackMs = 500;

// The runtime of a host that is not a Qt program itself; it lives as long as the process.
void ensureRuntime()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "halvora";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
} // namespace

SelvaneEngine::SelvaneEngine(const SelvaneEngineProperties &properties)
{
    m_frameFallback.setSingleShot(true);
    connect(&m_frameFallback, &QTimer::timeout, this, &SelvaneEngine::runFrameCallback);
    for (int i = 0; i < properties.entrypointArgc; ++i)
        m_arguments.append(QByteArray(properties.entrypointArgv[i] ? properties.entrypointArgv[i] : ""));

    // Only the library at the given path: a bare name would send the loader searching elsewhere.
    const QString path = properties.appLibraryPath ? QString::fromUtf8(properties.appLibraryPath) : QString();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo(path).isFile()) {
        std::fprintf(stderr, "halvora: the application library %s was not found\n", qUtf8Printable(path));
        return;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        std::fprintf(stderr, "halvora: %s\n", qUtf8Printable(m_library.errorString()));
        return;
    }
    m_entry = reinterpret_cast<SelvaneAppEntry>(m_library.resolve(SELVANE_APP_ENTRY_SYMBOL));
    if (!m_entry)
        std::fprintf(stderr, "halvora: the application library %s has no entry point %s\n",
                     qUtf8Printable(path), SELVANE_APP_ENTRY_SYMBOL);
}

SelvaneEngine::~SelvaneEngine()
{
    // The root goes first so that nothing of the application outlives its engine. The library itself
    // stays loaded: the application's process-wide objects (the database connection) live until exit.
    delete m_root;
}

QWidget *SelvaneEngine::run()
{
    if (m_ran || !m_entry)
        return m_root;
    m_ran = true;
    ensureRuntime();
    std::vector<const char *> argv;
    for (const QByteArray &a : m_arguments)
        argv.push_back(a.constData());
    m_root = static_cast<QWidget *>(m_entry(static_cast<int>(argv.size()), argv.data()));
    if (m_root)
        m_root->installEventFilter(this);
    return m_root;
}

void SelvaneEngine::setFrameFallbackMs(int ms) { frameFallbackMs = ms; }

void SelvaneEngine::setNextFrameCallback(SelvaneFrameCallback callback, void *userData)
{
    m_frameCallback = callback;
    m_frameUserData = userData;
    if (callback)
        m_frameFallback.start(frameFallbackMs);
    else
        m_frameFallback.stop();
}

void SelvaneEngine::forceRedraw()
{
    if (!m_root)
        return;
    QWindow *window = m_root->window()->windowHandle();
    if (m_root->isVisible() && window && window->isExposed()) {
        m_root->update();
        return;
    }
    // Polishes, lays out and paints the whole tree once, so that the first frame on screen is the
    // finished screen; the paint events it sends count as the frame.
    m_root->ensurePolished();
    QImage canvas(m_root->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_root->render(&canvas);
}

bool SelvaneEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Paint)
        frameProduced();
    return QObject::eventFilter(watched, event);
}

void SelvaneEngine::frameProduced()
{
    // The callback runs from the event loop after the paint, never inside it.
    if (m_frameCallback)
        QMetaObject::invokeMethod(this, &SelvaneEngine::runFrameCallback, Qt::QueuedConnection);
}

void SelvaneEngine::runFrameCallback()
{
    m_frameFallback.stop();
    const SelvaneFrameCallback callback = m_frameCallback;
    void *userData = m_frameUserData;
    m_frameCallback = nullptr;
    m_frameUserData = nullptr;
    if (callback)
        callback(userData);
}

SelvanePluginRegistrar *SelvaneEngine::registrar(const char *pluginName)
{
    const std::string name = pluginName ? pluginName : "";
    auto &slot = m_registrars[name];
    if (!slot)
        slot.reset(new SelvanePluginRegistrar{this, name});
    return slot.get();
}

void SelvaneEngine::reloadSystemFonts()
{
    // Qt follows the platform's font list itself; setting the application font again makes every widget
    // resolve its font anew, so text drawn in a font that came or went is laid out again.
    QApplication::setFont(QApplication::font());
    if (m_root)
        m_root->update();
}

SelvaneView::~SelvaneView() { delete root; }

SelvaneNativeWindow SelvaneView::nativeWindow() const
{
    return root ? static_cast<SelvaneNativeWindow>(root->winId()) : 0;
}

bool SelvaneView::embed(SelvaneNativeWindow host)
{
    if (!root || !host)
        return false;
    if (QWidget *hostWidget = QWidget::find(static_cast<WId>(host))) {
        // A window of this very process: a widget parent, so that layout, focus and keyboard input work
        // through Qt as for any child widget.
        root->setParent(hostWidget);
        root->show();
        return true;
    }
    // A window Qt did not create: Qt keeps a local stand-in for it and makes the view's window its child,
    // so that Qt treats the view as a child window (a native reparenting behind Qt's back would leave Qt
    // treating it as top-level: framed, placed and activated as a window of its own).
    std::unique_ptr<QWindow> parent(QWindow::fromWinId(static_cast<WId>(host)));
    if (!parent)
        return false;
    root->winId();
    QWindow *window = root->windowHandle();
    if (!window)
        return false;
    window->setParent(parent.get());
    root->move(0, 0);
    root->show();
    foreignHost = std::move(parent);
    return true;
}

// ---- the C interface ----

SelvaneEngineRef selvane_engine_create(const SelvaneEngineProperties *properties)
{
    if (!properties)
        return nullptr;
    auto engine = std::make_unique<SelvaneEngine>(*properties);
    return engine->isLoaded() ? engine.release() : nullptr;
}

void selvane_engine_destroy(SelvaneEngineRef engine) { delete engine; }

void selvane_engine_reload_system_fonts(SelvaneEngineRef engine)
{
    if (engine)
        engine->reloadSystemFonts();
}

void selvane_engine_set_next_frame_callback(SelvaneEngineRef engine, SelvaneFrameCallback callback,
                                            void *userData)
{
    if (engine)
        engine->setNextFrameCallback(callback, userData);
}

SelvanePluginRegistrarRef selvane_engine_get_plugin_registrar(SelvaneEngineRef engine, const char *pluginName)
{
    return engine ? engine->registrar(pluginName) : nullptr;
}

SelvaneViewControllerRef selvane_view_controller_create(int width, int height, SelvaneEngineRef engine)
{
    std::unique_ptr<SelvaneEngine> owned(engine);
    if (!owned || width < 0 || height < 0)
        return nullptr;
    QWidget *root = owned->run();
    if (!root)
        return nullptr;
    root->resize(width, height);
    auto *controller = new SelvaneViewController;
    controller->view = std::make_unique<SelvaneView>(root);
    controller->engine = std::move(owned);
    return controller;
}

void selvane_view_controller_destroy(SelvaneViewControllerRef controller)
{
    if (!controller)
        return;
    // The view (the root widget) first, then its foreign host stand-in and the engine.
    controller->view.reset();
    controller->engine.reset();
    delete controller;
}

SelvaneEngineRef selvane_view_controller_get_engine(SelvaneViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

SelvaneViewRef selvane_view_controller_get_view(SelvaneViewControllerRef controller)
{
    return controller && controller->view && controller->view->root ? controller->view.get() : nullptr;
}

void selvane_view_controller_force_redraw(SelvaneViewControllerRef controller)
{
    if (controller && controller->engine)
        controller->engine->forceRedraw();
}

bool selvane_view_controller_handle_top_level_message(SelvaneViewControllerRef, SelvaneNativeWindow, uint32_t,
                                                      uintptr_t, intptr_t, intptr_t *)
{
    // Qt reads the messages of its own windows; the host's top-level window needs nothing from it.
    return false;
}

SelvaneNativeWindow selvane_view_get_native_window(SelvaneViewRef view)
{
    return view ? view->nativeWindow() : 0;
}

bool selvane_view_embed(SelvaneViewRef view, SelvaneNativeWindow hostWindow)
{
    return view && view->embed(hostWindow);
}

void selvane_resync_output_streams(void)
{
    std::cout.clear();
    std::cerr.clear();
    std::ios::sync_with_stdio(true);
}
