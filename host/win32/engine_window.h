#pragma once

// The host's main window: a Win32Window that runs the engine's view in its client area, hands the engine
// its messages first, and stays hidden until the engine has drawn its first frame.

#include "engine/engine_embedding.h"
#include "engine/engine_project.h"
#include "host/win32/win32_window.h"

namespace selvane::host {

class EngineWindow : public Win32Window
{
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

    SelvaneViewControllerRef ViewController() const { return m_controller; }

protected:
    win32::Lresult MessageHandler(win32::Hwnd window, win32::Uint message, win32::Wparam wparam,
                                  win32::Lparam lparam) override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    static void OnFirstFrame(void *window);

    EngineProject m_project;
    SelvaneViewControllerRef m_controller = nullptr;
};

} // namespace selvane::host
