// The seam on the real system: each function forwards to its Win32 (or C runtime) namesake.

#include "host/win32/win32_api.h"

#include <windows.h>

#include <dwmapi.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace selvane::win32 {

// The seam's constants are the system's.
static_assert(kWmDestroy == WM_DESTROY);
static_assert(kWmSize == WM_SIZE);
static_assert(kWmActivate == WM_ACTIVATE);
static_assert(kWmClose == WM_CLOSE);
static_assert(kWmFontChange == WM_FONTCHANGE);
static_assert(kWmNcCreate == WM_NCCREATE);
static_assert(kWmNcDestroy == WM_NCDESTROY);
static_assert(kWmDpiChanged == WM_DPICHANGED);
static_assert(kWmDwmColorizationColorChanged == WM_DWMCOLORIZATIONCOLORCHANGED);
static_assert(kCsVRedraw == CS_VREDRAW);
static_assert(kCsHRedraw == CS_HREDRAW);
static_assert(kWsOverlappedWindow == WS_OVERLAPPEDWINDOW);
static_assert(kSwShowNormal == SW_SHOWNORMAL);
static_assert(kSwpNoZOrder == SWP_NOZORDER);
static_assert(kSwpNoActivate == SWP_NOACTIVATE);
static_assert(kMonitorDefaultToNearest == MONITOR_DEFAULTTONEAREST);
// A negative index names one of the window's built-in slots; indexes from zero up would address
// extra window bytes, which RegisterClassW below does not reserve.
static_assert(kGwlpUserData == GWLP_USERDATA);
static_assert(kAttachParentProcess == ATTACH_PARENT_PROCESS);
static_assert(kCoinitApartmentThreaded == COINIT_APARTMENTTHREADED);
static_assert(kCpUtf8 == CP_UTF8);
static_assert(kWcErrInvalidChars == WC_ERR_INVALID_CHARS);
static_assert(kRrfRtRegDword == RRF_RT_REG_DWORD);
static_assert(kErrorSuccess == ERROR_SUCCESS);
// IDC_ARROW is MAKEINTRESOURCE(32512), a cast no constant expression can compare: kIdcArrow is 32512.
#ifdef DWMWA_USE_IMMERSIVE_DARK_MODE
static_assert(kDwmwaUseImmersiveDarkMode == DWMWA_USE_IMMERSIVE_DARK_MODE);
#endif
// The seam's types have the system's sizes and layouts.
static_assert(sizeof(Hwnd) == sizeof(HWND) && sizeof(Wparam) == sizeof(WPARAM) &&
              sizeof(Lparam) == sizeof(LPARAM));
static_assert(sizeof(Lresult) == sizeof(LRESULT) && sizeof(Uint) == sizeof(UINT) &&
              sizeof(Dword) == sizeof(DWORD));
static_assert(sizeof(Bool) == sizeof(BOOL) && sizeof(Long) == sizeof(LONG) &&
              sizeof(Hresult) == sizeof(HRESULT));
// Strings cross the seam as plain pointers, without conversion, so wchar_t has to be as wide as
// WCHAR.
static_assert(sizeof(Atom) == sizeof(ATOM) && sizeof(wchar_t) == sizeof(WCHAR));
static_assert(sizeof(Point) == sizeof(POINT) && offsetof(Point, y) == offsetof(POINT, y));
static_assert(sizeof(Rect) == sizeof(RECT) && offsetof(Rect, top) == offsetof(RECT, top) &&
              offsetof(Rect, right) == offsetof(RECT, right) &&
              offsetof(Rect, bottom) == offsetof(RECT, bottom));
// GetMessageW, TranslateMessage and DispatchMessageW cast Msg pointers to MSG pointers, so a field
// out of place would garble messages. On x86-64 wParam sits at offset 16, after hwnd (8 bytes),
// message (4) and 4 bytes of padding.
static_assert(sizeof(Msg) == sizeof(MSG) && offsetof(Msg, message) == offsetof(MSG, message) &&
              offsetof(Msg, wParam) == offsetof(MSG, wParam) &&
              offsetof(Msg, lParam) == offsetof(MSG, lParam) && offsetof(Msg, time) == offsetof(MSG, time) &&
              offsetof(Msg, pt) == offsetof(MSG, pt));

namespace {
// Handles come in as void * and need this cast back; the way out needs none, since an HWND
// converts to void * implicitly.
HWND H(Hwnd window) { return static_cast<HWND>(window); }

// The host registers one window class; its procedure is called through this one.
WindowProc g_windowProc = nullptr;

// Windows calls this with its own calling convention and types. g_windowProc has to be set by
// then: there is no null check, and the first messages arrive while CreateWindowExW is still
// running.
LRESULT CALLBACK Trampoline(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return g_windowProc(window, message, wparam, lparam);
}
} // namespace

Bool AttachConsole(Dword processId) { return ::AttachConsole(processId); }

Bool IsDebuggerPresent() { return ::IsDebuggerPresent(); }

Bool AllocConsole() { return ::AllocConsole(); }

bool ReopenStandardStream(StandardStream stream, const char *path)
{
    // freopen_s needs a place for the resulting stream, but only its error code is used: zero
    // means the stream was reopened.
    FILE *reopened = nullptr;
    return freopen_s(&reopened, path, "w", stream == StandardStream::Output ? stdout : stderr) == 0;
}

void DuplicateStandardOutputTo(int descriptor) { _dup2(_fileno(stdout), descriptor); }

void SyncStandardStreams() { std::ios::sync_with_stdio(); }

void WriteStandardError(const std::string &line)
{
    // The line is an argument, not the format, so a percent sign in it prints as it stands.
    std::fprintf(stderr, "%s\n", line.c_str());
    // A reopened stderr may be buffered; flushing gets the line out even if the process ends
    // abruptly afterwards.
    std::fflush(stderr);
}

Hresult CoInitializeEx(void *reserved, Dword coInit) { return ::CoInitializeEx(reserved, coInit); }

void CoUninitialize() { ::CoUninitialize(); }

const wchar_t *GetCommandLineW() { return ::GetCommandLineW(); }

// The array and its strings are one allocation, which the caller releases with a single LocalFree
// of the returned pointer. Null means failure.
wchar_t **CommandLineToArgvW(const wchar_t *commandLine, int *argc)
{
    return ::CommandLineToArgvW(commandLine, argc);
}

// With multiByteSize 0 nothing is written and the result is the size needed. A wideLength of -1
// counts the terminator too, so L"abc" gives 4 in UTF-8. For kCpUtf8 the last two arguments must
// be null or the call fails, which a result of 0 reports.
int WideCharToMultiByte(Uint codePage, Dword flags, const wchar_t *wide, int wideLength, char *multiByte,
                        int multiByteSize, const char *defaultChar, Bool *usedDefaultChar)
{
    return ::WideCharToMultiByte(codePage, flags, wide, wideLength, multiByte, multiByteSize, defaultChar,
                                 reinterpret_cast<BOOL *>(usedDefaultChar));
}

void *LocalFree(void *memory) { return ::LocalFree(memory); }

Hmodule GetModuleHandleW(const wchar_t *moduleName) { return ::GetModuleHandleW(moduleName); }

// Zero means failure; a result equal to size means that the path was cut to fit the buffer.
Dword GetModuleFileNameW(Hmodule module, wchar_t *fileName, Dword size)
{
    return ::GetModuleFileNameW(static_cast<HMODULE>(module), fileName, size);
}

Hmodule LoadLibraryA(const char *fileName) { return ::LoadLibraryA(fileName); }

FarProc GetProcAddress(Hmodule module, const char *name)
{
    return reinterpret_cast<FarProc>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

Bool FreeLibrary(Hmodule module) { return ::FreeLibrary(static_cast<HMODULE>(module)); }

Bool CallWindowFunction(FarProc procedure, Hwnd window)
{
    using Function = BOOL(WINAPI *)(HWND);
    // Nothing is checked here: the procedure must be non-null, must really have this signature,
    // and its module must stay loaded during the call.
    return reinterpret_cast<Function>(procedure)(H(window));
}

Hicon LoadIconW(Hinstance instance, int resourceId)
{
    return ::LoadIconW(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(resourceId));
}

Hcursor LoadCursorW(Hinstance instance, int resourceId)
{
    return ::LoadCursorW(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(resourceId));
}

Atom RegisterClassW(const WindowClass *windowClass)
{
    // Set before the class is registered, so that Trampoline has its target from the first message
    // on. The one pointer serves the whole process: registering a second class with another
    // procedure would redirect the windows of the first as well.
    g_windowProc = windowClass->windowProc;
    // Zeroed so that the fields the seam leaves out mean none: no menu, no extra bytes and no
    // background brush.
    WNDCLASSW w{};
    w.style = windowClass->style;
    w.lpfnWndProc = &Trampoline;
    w.hInstance = static_cast<HINSTANCE>(windowClass->instance);
    w.hIcon = static_cast<HICON>(windowClass->icon);
    w.hCursor = static_cast<HCURSOR>(windowClass->cursor);
    w.lpszClassName = windowClass->className;
    return ::RegisterClassW(&w);
}

Bool UnregisterClassW(const wchar_t *className, Hinstance instance)
{
    return ::UnregisterClassW(className, static_cast<HINSTANCE>(instance));
}

Hwnd CreateWindowExW(Dword exStyle, const wchar_t *className, const wchar_t *windowName, Dword style, int x,
                     int y, int width, int height, Hwnd parent, void *menu, Hinstance instance, void *param)
{
    return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, H(parent),
                             static_cast<HMENU>(menu), static_cast<HINSTANCE>(instance), param);
}

// WM_DESTROY is handled inside this call, so whatever the window procedure changes has already
// changed when it returns.
Bool DestroyWindow(Hwnd window) { return ::DestroyWindow(H(window)); }

// The result tells whether the window was visible before the call, not whether the call worked.
Bool ShowWindow(Hwnd window, int command) { return ::ShowWindow(H(window), command); }

Hwnd SetParent(Hwnd child, Hwnd newParent) { return ::SetParent(H(child), H(newParent)); }

Bool MoveWindow(Hwnd window, int x, int y, int width, int height, Bool repaint)
{
    return ::MoveWindow(H(window), x, y, width, height, repaint);
}

Hwnd SetFocus(Hwnd window) { return ::SetFocus(H(window)); }

Bool GetClientRect(Hwnd window, Rect *rect)
{
    // Filled locally and then copied field by field, so the layout of Rect does not matter here.
    // If the call fails, the caller gets the zeros set here along with a false result.
    RECT r{};
    const BOOL ok = ::GetClientRect(H(window), &r);
    *rect = Rect{r.left, r.top, r.right, r.bottom};
    return ok;
}

Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int width, int height, Uint flags)
{
    return ::SetWindowPos(H(window), H(insertAfter), x, y, width, height, flags);
}

Lresult DefWindowProcW(Hwnd window, Uint message, Wparam wParam, Lparam lParam)
{
    return ::DefWindowProcW(H(window), message, wParam, lParam);
}

// Returns the slot's previous value, so 0 is also the normal answer when the slot is filled for
// the first time.
std::intptr_t SetWindowLongPtrW(Hwnd window, int index, std::intptr_t value)
{
    return ::SetWindowLongPtrW(H(window), index, value);
}

std::intptr_t GetWindowLongPtrW(Hwnd window, int index) { return ::GetWindowLongPtrW(H(window), index); }

Hmonitor MonitorFromPoint(Point point, Dword flags)
{
    return ::MonitorFromPoint(POINT{point.x, point.y}, flags);
}

// Valid only for the lParam of WM_NCCREATE and while that message is being handled; for another
// message the cast would read unrelated memory.
void *CreationParameter(Lparam nccreateLParam)
{
    return reinterpret_cast<const CREATESTRUCTW *>(nccreateLParam)->lpCreateParams;
}

Rect SuggestedRect(Lparam dpiChangedLParam)
{
    // The system owns this rectangle, so it is returned as a copy that outlives the message.
    const RECT *r = reinterpret_cast<const RECT *>(dpiChangedLParam);
    return Rect{r->left, r->top, r->right, r->bottom};
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// Has three outcomes despite its type: positive for a message, 0 for WM_QUIT and -1 for an error.
// A loop that tests only for nonzero would go on after an error.
Bool GetMessageW(Msg *message, Hwnd window, Uint filterMin, Uint filterMax)
{
    return ::GetMessageW(reinterpret_cast<MSG *>(message), H(window), filterMin, filterMax);
}

Bool TranslateMessage(const Msg *message)
{
    return ::TranslateMessage(reinterpret_cast<const MSG *>(message));
}

Lresult DispatchMessageW(const Msg *message)
{
    return ::DispatchMessageW(reinterpret_cast<const MSG *>(message));
}

// The result is the error code itself, with 0 for success. On input dataSize holds the room in
// data, on output the bytes stored. The casts are needed because DWORD is an unsigned long, a
// distinct type from Dword though equally wide.
long RegGetValueW(Hkey key, const wchar_t *subKey, const wchar_t *value, Dword flags, Dword *type, void *data,
                  Dword *dataSize)
{
    return ::RegGetValueW(static_cast<HKEY>(key), subKey, value, flags, reinterpret_cast<DWORD *>(type), data,
                          reinterpret_cast<DWORD *>(dataSize));
}

Hresult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void *value, Dword size)
{
    return ::DwmSetWindowAttribute(H(window), attribute, value, size);
}

} // namespace selvane::win32
