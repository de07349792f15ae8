/*
 * Takes one top-level window through its life: registers the shared window class, opens the window
 * scaled for its monitor, fits a child window into it as content and takes it down again. Messages
 * reach a static procedure, which finds the object through a pointer stored in the window and
 * hands them to MessageHandler. Closing has two entrances that meet in Close: a direct call
 * destroys the window, and the WM_DESTROY this sends calls Close again. The object count and the
 * class registration are shared by all objects.
 */
#include "host/win32/win32_window.h"

#include "engine/engine_embedding.h"

namespace selvane::host {

using namespace selvane::win32;

int Win32Window::s_liveCount = 0;
bool Win32Window::s_classRegistered = false;

namespace {
// Logical pixels to physical ones, truncated towards zero.
int Scale(int logical, double factor) { return static_cast<int>(logical * factor); }

// Window frames scale with the monitor's DPI where the system offers it (Windows 10 before the
// per-monitor v2 awareness of the manifest took over).
void EnableNonClientScaling(Hwnd window)
{
    Hmodule user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    if (FarProc enable = GetProcAddress(user32, "EnableNonClientDpiScaling"))
        CallWindowFunction(enable, window);
    FreeLibrary(user32);
}
} // namespace

Win32Window::Win32Window() { ++s_liveCount; }

Win32Window::~Win32Window()
{
    // Counted down before Close, which tests for zero; the other way round, the last object would
    // still find a count of one.
    --s_liveCount;
    Close();
}

bool Win32Window::Open(const std::wstring &title, Point origin, Size size)
{
    Close();

    if (!s_classRegistered) {
        WindowClass windowClass;
        windowClass.style = kCsHRedraw | kCsVRedraw;
        windowClass.windowProc = &Win32Window::WindowProcedure;
        windowClass.instance = GetModuleHandleW(nullptr);
        windowClass.icon = LoadIconW(windowClass.instance, kAppIconResource);
        windowClass.cursor = LoadCursorW(nullptr, kIdcArrow);
        windowClass.className = kClassName;
        // Only a class that exists counts as registered, so that a failed registration is tried again.
        s_classRegistered = RegisterClassW(&windowClass) != 0;
    }

    // The origin is looked up unscaled, since the scale is known only once the monitor is. An
    // origin outside every monitor still gets the nearest one.
    const Hmonitor monitor = MonitorFromPoint(win32::Point{origin.x, origin.y}, kMonitorDefaultToNearest);
    // 96 DPI is a scale of 1. At 120 DPI it is 1.25, and a logical width of 1001 becomes 1251.25,
    // cut to 1251 pixels.
    const double scale = selvane_get_dpi_for_monitor(monitor) / 96.0;

    Hwnd window = CreateWindowExW(0, kClassName, title.c_str(), kWsOverlappedWindow, Scale(origin.x, scale),
                                  Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    m_window = window;
    ApplySystemTheme(window);
    // If this yields false, the window still exists and stays until Close or the destructor.
    return OnCreate();
}

bool Win32Window::Reveal() { return ShowWindow(m_window, kSwShowNormal) != 0; }

void Win32Window::Close()
{
    // Runs on every Close, even without a window, and twice when Close itself destroys the window,
    // so it must bear repetition.
    OnDestroy();
    if (m_window) {
        // Destroying sends WM_DESTROY, whose handler forgets the handle and comes back here.
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_child = nullptr;
    if (s_liveCount == 0 && s_classRegistered) {
        UnregisterClassW(kClassName, nullptr);
        s_classRegistered = false;
    }
}

void Win32Window::AttachContent(Hwnd content)
{
    m_child = content;
    SetParent(content, m_window);
    const Rect frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 1);
    SetFocus(content);
}

Rect Win32Window::ClientArea() const
{
    Rect frame;
    GetClientRect(m_window, &frame);
    return frame;
}

Lresult Win32Window::WindowProcedure(Hwnd window, Uint message, Wparam wparam, Lparam lparam)
{
    if (message == kWmNcCreate) {
        auto *self = static_cast<Win32Window *>(CreationParameter(lparam));
        SetWindowLongPtrW(window, kGwlpUserData, reinterpret_cast<std::intptr_t>(self));
        EnableNonClientScaling(window);
        // Stored already here because further messages arrive before CreateWindowExW returns the
        // handle to Open.
        self->m_window = window;
    } else if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, kGwlpUserData))) {
        return self->MessageHandler(window, message, wparam, lparam);
    }
    // Also takes WM_NCCREATE, whose default answer lets creation go on, and messages that come
    // before the pointer is stored.
    return DefWindowProcW(window, message, wparam, lparam);
}

Lresult Win32Window::MessageHandler(Hwnd window, Uint message, Wparam wparam, Lparam lparam)
{
    switch (message) {
    case kWmDestroy:
        // Cleared first, so that Close does not destroy a window that is already being destroyed.
        m_window = nullptr;
        Close();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case kWmDpiChanged: {
        const Rect suggested = SuggestedRect(lparam);
        // The resize brings a WM_SIZE in turn, which fits the content to the new client area.
        SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, kSwpNoZOrder | kSwpNoActivate);
        return 0;
    }
    case kWmSize:
        if (m_child) {
            const Rect frame = ClientArea();
            MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 1);
        }
        return 0;
    case kWmActivate:
        if (m_child)
            SetFocus(m_child);
        return 0;
    case kWmDwmColorizationColorChanged: ApplySystemTheme(window); return 0;
    }
    // The handle of the message itself: the stored one is already forgotten during destruction.
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::ApplySystemTheme(Hwnd window)
{
    Dword lightTheme = 0;
    Dword size = sizeof(lightTheme);
    const long status =
        RegGetValueW(currentUserKey(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", kRrfRtRegDword, nullptr, &lightTheme, &size);
    // Without the setting the title bar keeps the look it has.
    if (status != kErrorSuccess)
        return;
    const Bool dark = lightTheme == 0 ? 1 : 0;
    DwmSetWindowAttribute(window, kDwmwaUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace selvane::host
