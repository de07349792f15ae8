/*
 * Ties the lifetime of an engine view to a Qt window. Opening creates the engine, then its
 * controller, then embeds the view, and sets the first-frame callback before asking for a redraw,
 * so that this redraw is reported. The controller pointer is the shared state: while it is null,
 * view() answers null and the event handlers leave the content alone, which covers events before
 * opening and after closing.
 */
#include "host/runner_window.h"

#include <QCloseEvent>
#include <QEvent>

#include <cstdio>

namespace selvane {

RunnerWindow::RunnerWindow(EngineProject project) : m_project(std::move(project))
{
    setObjectName(QStringLiteral("hostWindow"));
}

RunnerWindow::~RunnerWindow() { releaseViewController(); }

bool RunnerWindow::open(const QString &title, QPoint origin, QSize size)
{
    // Opening again starts over: the former controller is released before a new engine is created.
    releaseViewController();
    setWindowTitle(title);
    setGeometry(QRect(origin, size));
    winId(); // the engine embeds its view into the native window

    SelvaneEngineRef engine =
        m_project.withProperties([](const SelvaneEngineProperties &p) { return selvane_engine_create(&p); });
    m_controller = engine ? selvane_view_controller_create(width(), height(), engine) : nullptr;
    if (!m_controller) {
        std::fprintf(stderr, "Failed to create view controller.\n");
        return false;
    }
    SelvaneViewRef view = selvane_view_controller_get_view(m_controller);
    if (!selvane_view_controller_get_engine(m_controller) || !view)
        return false;
    // The printing back-ends are part of the application here; there is no printing plugin to register.
    if (!selvane_view_embed(view, static_cast<SelvaneNativeWindow>(winId())))
        return false;
    if (QWidget *content = this->view()) {
        content->setGeometry(rect());
        focusContent(content);
    }
    // Hidden until the engine's first frame, then shown normal.
    selvane_engine_set_next_frame_callback(selvane_view_controller_get_engine(m_controller), &onFirstFrame,
                                           this);
    selvane_view_controller_force_redraw(m_controller);
    return true;
}

QWidget *RunnerWindow::view() const
{
    SelvaneViewRef view = m_controller ? selvane_view_controller_get_view(m_controller) : nullptr;
    // QWidget::find knows widgets of this process; for a foreign native window it answers null,
    // and the callers then skip resizing and focus.
    return view ? QWidget::find(static_cast<WId>(selvane_view_get_native_window(view))) : nullptr;
}

void RunnerWindow::focusContent(QWidget *content)
{
    // The keyboard goes to the application; a field inside it that has the focus keeps it.
    QWidget *focused = focusWidget();
    // With no focused widget the ancestor test is false too, so the content gets the focus.
    if (focused != content && !content->isAncestorOf(focused))
        content->setFocus(Qt::ActiveWindowFocusReason);
}

void RunnerWindow::onFirstFrame(void *window) { static_cast<RunnerWindow *>(window)->showNormal(); }

void RunnerWindow::releaseViewController()
{
    if (!m_controller)
        return;
    SelvaneViewControllerRef controller = m_controller;
    // Cleared before the destruction, so that events arriving during it find no view, and a second
    // release, from the destructor after a close, does nothing.
    m_controller = nullptr;
    selvane_view_controller_destroy(controller);
}

void RunnerWindow::closeEvent(QCloseEvent *event)
{
    releaseViewController();
    QWidget::closeEvent(event);
}

void RunnerWindow::resizeEvent(QResizeEvent *event)
{
    if (QWidget *content = view())
        content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void RunnerWindow::changeEvent(QEvent *event)
{
    // Activation changes are reported on gaining and on losing it; focus is handed on in the first
    // case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget *content = view())
            focusContent(content);
    }
    QWidget::changeEvent(event);
}

} // namespace selvane
