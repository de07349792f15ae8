#pragma once

// The one seam between the Windows host and the system: every Win32 (and C runtime console) call the host
// makes goes through these functions, with their Windows names and meanings. The Windows build implements
// them on windows.h (win32_api_windows.cpp, which checks at compile time that every constant below
// equals the system's); the tests implement them with a recording fake, so that the host's logic runs on
// any machine. The types are the seam's own: pointer-sized handles and fixed-width integers laid out as
// Windows lays them out on x86-64.

#include <cstddef>
#include <cstdint>
#include <string>

namespace selvane::win32 {

using Hwnd = void *;
using Hinstance = void *;
using Hmonitor = void *;
using Hicon = void *;
using Hcursor = void *;
using Hkey = void *;
using Hmodule = void *;
using FarProc = void *;
using Uint = std::uint32_t;
using Dword = std::uint32_t;
using Bool = std::int32_t;
using Long = std::int32_t;
using Wparam = std::uintptr_t;
using Lparam = std::intptr_t;
using Lresult = std::intptr_t;
using Hresult = std::int32_t;
using Atom = std::uint16_t;

using WindowProc = Lresult (*)(Hwnd, Uint, Wparam, Lparam);

struct Point {
    Long x = 0;
    Long y = 0;
};

struct Rect {
    Long left = 0;
    Long top = 0;
    Long right = 0;
    Long bottom = 0;
};

// Laid out as MSG.
struct Msg {
    Hwnd hwnd = nullptr;
    Uint message = 0;
    Wparam wParam = 0;
    Lparam lParam = 0;
    Dword time = 0;
    Point pt;
    Dword lPrivate = 0;
};

// The fields of WNDCLASSW that the host sets; the others are zero.
struct WindowClass {
    Uint style = 0;
    WindowProc windowProc = nullptr;
    Hinstance instance = nullptr;
    Hicon icon = nullptr;
    Hcursor cursor = nullptr;
    const wchar_t *className = nullptr;
};

// Messages.
constexpr Uint kWmDestroy = 0x0002;
constexpr Uint kWmSize = 0x0005;
constexpr Uint kWmActivate = 0x0006;
constexpr Uint kWmClose = 0x0010;
constexpr Uint kWmFontChange = 0x001D;
constexpr Uint kWmNcCreate = 0x0081;
constexpr Uint kWmNcDestroy = 0x0082;
constexpr Uint kWmDpiChanged = 0x02E0;
constexpr Uint kWmDwmColorizationColorChanged = 0x0320;
// Styles, flags and identifiers.
constexpr Uint kCsVRedraw = 0x0001;
constexpr Uint kCsHRedraw = 0x0002;
constexpr Dword kWsOverlappedWindow = 0x00CF0000;
constexpr int kSwShowNormal = 1;
constexpr Uint kSwpNoZOrder = 0x0004;
constexpr Uint kSwpNoActivate = 0x0010;
constexpr Dword kMonitorDefaultToNearest = 0x00000002;
constexpr int kGwlpUserData = -21;
constexpr Dword kAttachParentProcess = static_cast<Dword>(-1);
constexpr Dword kCoinitApartmentThreaded = 0x2;
constexpr Uint kCpUtf8 = 65001;
constexpr Dword kWcErrInvalidChars = 0x00000080;
constexpr Dword kRrfRtRegDword = 0x00000010;
constexpr long kErrorSuccess = 0;
constexpr Dword kDwmwaUseImmersiveDarkMode = 20;
constexpr int kIdcArrow = 32512;
// The executable's icon group.
constexpr int kAppIconResource = 101;
// HKEY_CURRENT_USER: a predefined key, (HKEY)(ULONG_PTR)(LONG)0x80000001.
inline Hkey currentUserKey()
{
    return reinterpret_cast<Hkey>(static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80000001u)));
}

// ---- console and C runtime streams ----
Bool AttachConsole(Dword processId);
Bool IsDebuggerPresent();
Bool AllocConsole();
enum class StandardStream { Output, Error };
// freopen_s(path, "w") of stdout or stderr; true when it succeeded.
bool ReopenStandardStream(StandardStream stream, const char *path);
// _dup2(_fileno(stdout), descriptor).
void DuplicateStandardOutputTo(int descriptor);
// std::ios::sync_with_stdio() for the C++ stream objects after their C streams were reopened.
void SyncStandardStreams();
// One diagnostic line on standard error (a newline is added).
void WriteStandardError(const std::string &line);

// ---- COM ----
Hresult CoInitializeEx(void *reserved, Dword coInit);
void CoUninitialize();

// ---- process, command line and text ----
const wchar_t *GetCommandLineW();
wchar_t **CommandLineToArgvW(const wchar_t *commandLine, int *argc);
int WideCharToMultiByte(Uint codePage, Dword flags, const wchar_t *wide, int wideLength, char *multiByte,
                        int multiByteSize, const char *defaultChar, Bool *usedDefaultChar);
void *LocalFree(void *memory);
Hmodule GetModuleHandleW(const wchar_t *moduleName);
Dword GetModuleFileNameW(Hmodule module, wchar_t *fileName, Dword size);
Hmodule LoadLibraryA(const char *fileName);
FarProc GetProcAddress(Hmodule module, const char *name);
Bool FreeLibrary(Hmodule module);
// Calls a procedure found by GetProcAddress as BOOL WINAPI (HWND).
Bool CallWindowFunction(FarProc procedure, Hwnd window);

// ---- windows ----
Hicon LoadIconW(Hinstance instance, int resourceId);
Hcursor LoadCursorW(Hinstance instance, int resourceId);
Atom RegisterClassW(const WindowClass *windowClass);
Bool UnregisterClassW(const wchar_t *className, Hinstance instance);
Hwnd CreateWindowExW(Dword exStyle, const wchar_t *className, const wchar_t *windowName, Dword style, int x,
                     int y, int width, int height, Hwnd parent, void *menu, Hinstance instance, void *param);
Bool DestroyWindow(Hwnd window);
Bool ShowWindow(Hwnd window, int command);
Hwnd SetParent(Hwnd child, Hwnd newParent);
Bool MoveWindow(Hwnd window, int x, int y, int width, int height, Bool repaint);
Hwnd SetFocus(Hwnd window);
Bool GetClientRect(Hwnd window, Rect *rect);
Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int width, int height, Uint flags);
Lresult DefWindowProcW(Hwnd window, Uint message, Wparam wParam, Lparam lParam);
std::intptr_t SetWindowLongPtrW(Hwnd window, int index, std::intptr_t value);
std::intptr_t GetWindowLongPtrW(Hwnd window, int index);
Hmonitor MonitorFromPoint(Point point, Dword flags);
// The creation parameter that CreateWindowExW was given, read from WM_NCCREATE's CREATESTRUCTW.
void *CreationParameter(Lparam nccreateLParam);
// The rectangle that WM_DPICHANGED suggests, read from its lParam.
Rect SuggestedRect(Lparam dpiChangedLParam);

// ---- messages ----
void PostQuitMessage(int exitCode);
Bool GetMessageW(Msg *message, Hwnd window, Uint filterMin, Uint filterMax);
Bool TranslateMessage(const Msg *message);
Lresult DispatchMessageW(const Msg *message);

// ---- registry and desktop window manager ----
long RegGetValueW(Hkey key, const wchar_t *subKey, const wchar_t *value, Dword flags, Dword *type, void *data,
                  Dword *dataSize);
Hresult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void *value, Dword size);

} // namespace selvane::win32
