#pragma once

// The generic top-level window of the Windows host: a DPI-scaled window of the class
// APP_HOST_WIN32_WINDOW with a dark or light title bar as the user's settings say, holding one child
// content window over its whole client area.

#include "host/win32/win32_api.h"

#include <string>

namespace selvane::host {

class Win32Window
{
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    static constexpr const wchar_t *kClassName = L"APP_HOST_WIN32_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, hidden, at `origin` with `size` (logical pixels, scaled for the DPI of the
    // monitor nearest to `origin`), and runs the creation hook. False when either fails.
    bool Open(const std::wstring &title, Point origin, Size size);
    // Shows the window normal (not maximised).
    bool Reveal();
    // Runs the destruction hook and destroys the window; once no window object is alive, the window
    // class goes too.
    void Close();
    // Makes `content` the child that fills the client area and has the keyboard focus.
    void AttachContent(win32::Hwnd content);
    // Whether closing the window ends the message loop.
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }
    win32::Rect ClientArea() const;

    win32::Hwnd GetHandle() const { return m_window; }
    static int LiveCount() { return s_liveCount; }
    static bool ClassRegistered() { return s_classRegistered; }

protected:
    virtual win32::Lresult MessageHandler(win32::Hwnd window, win32::Uint message, win32::Wparam wparam,
                                          win32::Lparam lparam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static win32::Lresult WindowProcedure(win32::Hwnd window, win32::Uint message, win32::Wparam wparam,
                                          win32::Lparam lparam);
    static void ApplySystemTheme(win32::Hwnd window);

    win32::Hwnd m_window = nullptr;
    win32::Hwnd m_child = nullptr;
    bool m_quitWhenClosed = false;

    static int s_liveCount;
    static bool s_classRegistered;
};

} // namespace selvane::host
