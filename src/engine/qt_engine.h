#pragma once

// The engine's objects on Qt, behind the embedding interface's opaque handles. The engine is Qt itself
// and the start-up code around it: it loads the application library, runs its entry point, and gives its
// root widget to the host as the view.

#include "engine/app_entry.h"
#include "engine/engine_embedding.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>
#include <string>

struct SelvanePluginRegistrar {
    SelvaneEngineRef engine = nullptr;
    std::string pluginName;
};

struct SelvaneEngine : public QObject {
    Q_OBJECT
public:
    explicit SelvaneEngine(const SelvaneEngineProperties &properties);
    ~SelvaneEngine() override;

    bool isLoaded() const { return m_entry != nullptr; }
    // Runs the application's entry point once; its root widget, or null when it did not start.
    QWidget *run();
    QWidget *root() const { return m_root; }

    void setNextFrameCallback(SelvaneFrameCallback callback, void *userData);
    // Paints the view now: on screen when it can be seen, else off screen (a child window inside a hidden
    // parent is never exposed, so it would otherwise never produce the frame its host waits for).
    void forceRedraw();
    SelvanePluginRegistrar *registrar(const char *pluginName);
    void reloadSystemFonts();

    // How long a next-frame callback waits for a frame before it runs anyway. A function, not an exported
    // variable: a second copy of this library loaded beside it would otherwise share one definition.
    SELVANE_ENGINE_API static void setFrameFallbackMs(int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frameProduced();
    void runFrameCallback();

    QLibrary m_library;
    SelvaneAppEntry m_entry = nullptr;
    QList<QByteArray> m_arguments;
    QPointer<QWidget> m_root;
    bool m_ran = false;
    SelvaneFrameCallback m_frameCallback = nullptr;
    void *m_frameUserData = nullptr;
    QTimer m_frameFallback;
    std::map<std::string, std::unique_ptr<SelvanePluginRegistrar>> m_registrars;
};

struct SelvaneView {
    explicit SelvaneView(QWidget *root) : root(root) {}
    ~SelvaneView();
    SelvaneNativeWindow nativeWindow() const;
    bool embed(SelvaneNativeWindow host);

    QPointer<QWidget> root;
    // The stand-in for a host window that is not one of our widgets; it must outlive the root's window.
    std::unique_ptr<QWindow> foreignHost;
};

struct SelvaneViewController {
    std::unique_ptr<SelvaneEngine> engine;
    std::unique_ptr<SelvaneView> view;
};
