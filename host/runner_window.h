#pragma once

// The Linux runner's main window: the Qt counterpart of the Windows host's engine window. It creates the
// engine's view controller for its client area, embeds the view, stays hidden until the engine's first
// frame, keeps the view over the whole client area, and releases the view controller (and with it the
// engine) when it closes.

#include "engine/engine_embedding.h"
#include "engine/engine_project.h"

#include <QWidget>

namespace selvane {

class RunnerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerWindow(EngineProject project);
    ~RunnerWindow() override;

    // Sets the window up hidden at `origin` with `size` (logical pixels: Qt scales them for the screen)
    // and starts the engine in it. False when the engine or its view could not be created.
    bool open(const QString &title, QPoint origin, QSize size);

    SelvaneViewControllerRef viewController() const { return m_controller; }
    QWidget *view() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void releaseViewController();
    void focusContent(QWidget *content);
    static void onFirstFrame(void *window);

    EngineProject m_project;
    SelvaneViewControllerRef m_controller = nullptr;
};

} // namespace selvane
