#include "host/win32/engine_window.h"

#include "engine/printing_plugin.h"

namespace selvane::host {

using namespace selvane::win32;

EngineWindow::EngineWindow(EngineProject project) : m_project(std::move(project)) {}

EngineWindow::~EngineWindow()
{
    // Closed here, while the object is still an EngineWindow, so that the view controller is released
    // before the window it lives in is destroyed.
    Close();
}

bool EngineWindow::OnCreate()
{
    const Rect frame = ClientArea();
    SelvaneEngineRef engine =
        m_project.withProperties([](const SelvaneEngineProperties &p) { return selvane_engine_create(&p); });
    m_controller =
        engine ? selvane_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, engine)
               : nullptr;
    if (!m_controller) {
        WriteStandardError("Failed to create view controller.");
        return false;
    }
    SelvaneEngineRef running = selvane_view_controller_get_engine(m_controller);
    SelvaneViewRef view = selvane_view_controller_get_view(m_controller);
    if (!running || !view)
        return false;

    selvane_printing_plugin_register(selvane_engine_get_plugin_registrar(running, "PrintingPlugin"));

    // The engine learns that its view is a child of this window before the window takes it in.
    selvane_view_embed(view, reinterpret_cast<SelvaneNativeWindow>(GetHandle()));
    AttachContent(reinterpret_cast<Hwnd>(selvane_view_get_native_window(view)));

    selvane_engine_set_next_frame_callback(running, &EngineWindow::OnFirstFrame, this);
    // A frame is then pending even when the first one was finished before the callback was set.
    selvane_view_controller_force_redraw(m_controller);
    return true;
}

void EngineWindow::OnFirstFrame(void *window) { static_cast<EngineWindow *>(window)->Reveal(); }

void EngineWindow::OnDestroy()
{
    if (m_controller) {
        // Forgotten before it goes, so that messages sent while the engine shuts down do not reach it.
        SelvaneViewControllerRef controller = m_controller;
        m_controller = nullptr;
        selvane_view_controller_destroy(controller);
    }
    Win32Window::OnDestroy();
}

Lresult EngineWindow::MessageHandler(Hwnd window, Uint message, Wparam wparam, Lparam lparam)
{
    if (m_controller) {
        std::intptr_t result = 0;
        if (selvane_view_controller_handle_top_level_message(m_controller,
                                                             reinterpret_cast<SelvaneNativeWindow>(window),
                                                             message, wparam, lparam, &result))
            return result;
    }
    if (message == kWmFontChange && m_controller)
        selvane_engine_reload_system_fonts(selvane_view_controller_get_engine(m_controller));
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}

} // namespace selvane::host
