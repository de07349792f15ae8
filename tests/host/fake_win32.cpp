/*
 * Stands in for the Win32 calls and the engine library, so host code can run under a test without
 * Windows or a real engine. A test scripts answers and failures in two shared state objects, and
 * many of the calls add a text line to that object's log, which the test then searches. Windows
 * are entries in a map: creating, destroying and dispatching call the registered window procedure
 * directly on the caller's stack. The message loop is a queue of scripted steps, and the engine
 * half counts live engines and controllers to show ownership. resetFakes gives the next test fresh
 * state, and RegisterClassW must come before CreateWindowExW.
 */
#include "tests/host/fake_win32.h"

#include "engine/printing_plugin.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace selvane::test {

using namespace selvane::win32;

namespace {
// Held by pointer so that resetFakes can replace the whole state at once, scripted answers and log
// together.
std::unique_ptr<FakeWin32> g_win32 = std::make_unique<FakeWin32>();
std::unique_ptr<FakeEngine> g_engine = std::make_unique<FakeEngine>();
// resetFakes leaves this counter alone: handles go 0x100, 0x101 and on through the process, so a
// handle kept from before a reset does not match a later window.
std::uintptr_t g_nextWindow = 0x100;
// One slot for the latest registered class. CreateWindowExW copies it into the new window's entry,
// so registering another class affects later windows only.
WindowProc g_classProc = nullptr;

// These handles are compared and printed but never dereferenced; they only need to be non-null and
// different from each other.
Hinstance const kModule = reinterpret_cast<Hinstance>(0xE0);
Hmonitor const kMonitor = reinterpret_cast<Hmonitor>(0xA0);
Hmodule const kUser32 = reinterpret_cast<Hmodule>(0x5000);
FarProc const kEnableNonClient = reinterpret_cast<FarProc>(0x5001);

// Carries the last argument of CreateWindowExW through the lParam of WM_NCCREATE;
// CreationParameter unpacks the same struct, so the two must change together.
struct FakeCreateStruct {
    void *param = nullptr;
};

// For log lines only: a null text gives an empty string, and each unit from 0x80 up becomes one
// '?', so two different non-ASCII names of equal length can log alike.
std::string narrow(const wchar_t *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Lowercase digits without padding: 0xE0 is logged as "0xe0" and null as "0x0". Searches of the
// log must use this form.
std::string hex(const void *p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
    return buffer;
}

// Writes the name, a space, then the parts separated by commas: record("ShowWindow", "0x100", 5)
// logs "ShowWindow 0x100, 5". Without parts the line is the bare name.
template <typename... Parts> void record(const std::string &name, const Parts &...parts)
{
    std::ostringstream line;
    line << name;
    [[maybe_unused]] const char *separator = " ";
    ((line << separator << parts, separator = ", "), ...);
    g_win32->calls.push_back(line.str());
}

// Same line format as record, but in the engine's own log, so the order of a Win32 call relative
// to an engine call cannot be read from the two lists.
template <typename... Parts> void logEngine(const std::string &name, const Parts &...parts)
{
    std::ostringstream line;
    line << name;
    [[maybe_unused]] const char *separator = " ";
    ((line << separator << parts, separator = ", "), ...);
    g_engine->calls.push_back(line.str());
}

// rfind with position 0 can match only at the start of the line, which makes it a prefix test. To
// check the order of two calls, pass the first one's index plus one as from; -1 means no match.
int findIn(const std::vector<std::string> &calls, const std::string &prefix, int from)
{
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
        if (calls[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0)
            return i;
    return -1;
}

// Counts by prefix, so longer names match too: a refused DestroyWindow logs two lines, and both
// count for "DestroyWindow". The prefix "DestroyWindow 0x" takes only the first of them.
int countIn(const std::vector<std::string> &calls, const std::string &prefix)
{
    int n = 0;
    for (const std::string &c : calls)
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// UTF-16 code units held in wchar_t, to UTF-8; false for a lone surrogate.
bool utf8FromUtf16(const wchar_t *text, int length, std::string &out)
{
    // A negative length means a terminated string, and the terminator is converted as well, so the
    // result then ends in a zero byte that counts towards its size.
    const std::size_t n = length < 0 ? std::wcslen(text) + 1 : static_cast<std::size_t>(length);
    for (std::size_t i = 0; i < n; ++i) {
        // Keeps one 16-bit unit, whatever the width and sign of wchar_t on the host.
        std::uint32_t c = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate as the last unit gets 0 as its partner, which fails the range test
            // below instead of reading past the given length.
            const std::uint32_t low = i + 1 < n ? static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each surrogate holds ten bits of the value above 0x10000. D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}
} // namespace

FakeWin32 &fakeWin32() { return *g_win32; }

FakeEngine &fakeEngine() { return *g_engine; }

// Destroys the old objects, so references taken earlier from fakeWin32() or fakeEngine() dangle
// and must be fetched again. Windows still in the map vanish without WM_DESTROY.
void resetFakes()
{
    g_win32 = std::make_unique<FakeWin32>();
    g_engine = std::make_unique<FakeEngine>();
}

int FakeWin32::count(const std::string &prefix) const { return countIn(calls, prefix); }

int FakeWin32::find(const std::string &prefix, int from) const { return findIn(calls, prefix, from); }

std::string FakeWin32::dump() const
{
    std::string all;
    for (const std::string &c : calls)
        all += c + "\n";
    return all;
}

// Unknown or already erased windows answer 0. The entry must not be read after the procedure
// returns, because a WM_CLOSE can end in DestroyWindow, which erases it.
Lresult FakeWin32::send(Hwnd window, Uint message, Wparam wparam, Lparam lparam)
{
    auto it = windows.find(window);
    if (it == windows.end())
        return 0;
    return it->second.proc(window, message, wparam, lparam);
}

int FakeEngine::count(const std::string &prefix) const { return countIn(calls, prefix); }

int FakeEngine::find(const std::string &prefix, int from) const { return findIn(calls, prefix, from); }

// Empties the slot before calling, so a callback fires once per request and may ask for the next
// frame from inside itself; clearing afterwards would wipe that new request.
void FakeEngine::produceFrame()
{
    const SelvaneFrameCallback callback = frameCallback;
    void *userData = frameUserData;
    frameCallback = nullptr;
    frameUserData = nullptr;
    if (callback)
        callback(userData);
}

} // namespace selvane::test

// ---- the seam ----

namespace selvane::win32 {

using selvane::test::g_win32;
using namespace selvane::test;

Bool AttachConsole(Dword processId)
{
    // The signed cast makes the "parent process" value 0xFFFFFFFF appear as -1 in the log.
    record("AttachConsole", static_cast<std::int32_t>(processId));
    return g_win32->attachConsole;
}

Bool IsDebuggerPresent()
{
    record("IsDebuggerPresent");
    return g_win32->debuggerPresent;
}

Bool AllocConsole()
{
    record("AllocConsole");
    return g_win32->allocConsole;
}

bool ReopenStandardStream(StandardStream stream, const char *path)
{
    const bool output = stream == StandardStream::Output;
    // The stream is part of the logged name, so a prefix search can pick out one stream, and each
    // has its own scripted result.
    record(output ? "ReopenStandardStream stdout" : "ReopenStandardStream stderr", path);
    return output ? g_win32->reopenOutput : g_win32->reopenError;
}

void DuplicateStandardOutputTo(int descriptor) { record("DuplicateStandardOutputTo", descriptor); }

void SyncStandardStreams() { record("SyncStandardStreams"); }

// Kept in errorLines and not in calls, so count, find and dump do not see these lines.
void WriteStandardError(const std::string &line) { g_win32->errorLines.push_back(line); }

Hresult CoInitializeEx(void *, Dword coInit)
{
    record("CoInitializeEx", coInit);
    return 0;
}

void CoUninitialize() { record("CoUninitialize"); }

const wchar_t *GetCommandLineW() { return L"the command line"; }

// With no scripted command line it fails with null and leaves argc untouched. Otherwise the caller
// owns the array and must release it through LocalFree. No null entry follows the last argument,
// so callers have to go by argc.
wchar_t **CommandLineToArgvW(const wchar_t *commandLine, int *argc)
{
    record("CommandLineToArgvW", narrow(commandLine));
    if (!g_win32->commandLine)
        return nullptr;
    const auto &items = *g_win32->commandLine;
    *argc = static_cast<int>(items.size());
    auto **argv = new wchar_t *[items.size()];
    for (std::size_t i = 0; i < items.size(); ++i) {
        argv[i] = new wchar_t[items[i].size() + 1];
        std::wmemcpy(argv[i], items[i].c_str(), items[i].size() + 1);
    }
    return argv;
}

// Follows the usual two-step use: a null buffer asks for the size, the second call fills it. Only
// strict UTF-8 conversion is accepted; another code page, a missing invalid-characters flag, a
// lone surrogate or a short buffer gives 0. With length -1, "é" needs 3 bytes: C3 A9 00.
int WideCharToMultiByte(Uint codePage, Dword flags, const wchar_t *wide, int wideLength, char *multiByte,
                        int multiByteSize, const char *, Bool *)
{
    std::string utf8;
    if (codePage != kCpUtf8 || !(flags & kWcErrInvalidChars) || !utf8FromUtf16(wide, wideLength, utf8))
        return 0;
    const int size = static_cast<int>(utf8.size());
    if (!multiByte)
        return size;
    if (multiByteSize < size)
        return 0;
    std::memcpy(multiByte, utf8.data(), utf8.size());
    return size;
}

// Frees what CommandLineToArgvW built. The number of strings comes from the scripted command line,
// which must therefore stay unchanged between the two calls.
void *LocalFree(void *memory)
{
    record("LocalFree");
    auto **argv = static_cast<wchar_t **>(memory);
    if (argv && g_win32->commandLine) {
        for (std::size_t i = 0; i < g_win32->commandLine->size(); ++i)
            delete[] argv[i];
    }
    delete[] argv;
    return nullptr;
}

Hmodule GetModuleHandleW(const wchar_t *) { return kModule; }

Dword GetModuleFileNameW(Hmodule, wchar_t *fileName, Dword size)
{
    // The zero-size case has to leave first, since size - 1 would wrap round. A 10-character path
    // in a buffer of 10 copies 9 and returns 10; in a buffer of 11 it copies all and also returns
    // 10. Only a result equal to the buffer size means a cut name.
    const std::wstring &path = g_win32->modulePath;
    if (size == 0)
        return 0;
    // As Windows does: a name cut short to the buffer, and the buffer's size as the answer.
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::wmemcpy(fileName, path.c_str(), copied);
    fileName[copied] = L'\0';
    return copied < path.size() ? size : static_cast<Dword>(copied);
}

Hmodule LoadLibraryA(const char *fileName)
{
    record("LoadLibraryA", fileName);
    return kUser32;
}

FarProc GetProcAddress(Hmodule, const char *name)
{
    record("GetProcAddress", name);
    // The script flag decides whether the function exists, whatever name is asked for; the name
    // itself is in the log.
    return g_win32->hasNonClientDpiScaling ? kEnableNonClient : nullptr;
}

Bool FreeLibrary(Hmodule)
{
    record("FreeLibrary");
    return 1;
}

Bool CallWindowFunction(FarProc procedure, Hwnd window)
{
    // A pointer other than the one GetProcAddress hands out shows up in the log with a question
    // mark.
    record(procedure == kEnableNonClient ? "EnableNonClientDpiScaling" : "CallWindowFunction ?", hex(window));
    return 1;
}

Hicon LoadIconW(Hinstance instance, int resourceId)
{
    record("LoadIconW", hex(instance), resourceId);
    // Resource 1 becomes icon 0x10001 and cursor 0x20001, so the RegisterClassW line shows which
    // resource went into which field.
    return reinterpret_cast<Hicon>(static_cast<std::uintptr_t>(0x10000 + resourceId));
}

Hcursor LoadCursorW(Hinstance instance, int resourceId)
{
    record("LoadCursorW", hex(instance), resourceId);
    return reinterpret_cast<Hcursor>(static_cast<std::uintptr_t>(0x20000 + resourceId));
}

Atom RegisterClassW(const WindowClass *c)
{
    record("RegisterClassW", narrow(c->className), c->style, hex(c->instance), hex(c->icon), hex(c->cursor));
    g_classProc = c->windowProc;
    // An arbitrary non-zero atom, as zero would mean that registration failed.
    return 0xC001;
}

Bool UnregisterClassW(const wchar_t *className, Hinstance instance)
{
    record("UnregisterClassW", narrow(className), hex(instance));
    return 1;
}

// Sends WM_NCCREATE before returning, so the window procedure runs while the caller still has no
// handle. A scripted failure returns null before any window exists.
Hwnd CreateWindowExW(Dword exStyle, const wchar_t *className, const wchar_t *windowName, Dword style, int x,
                     int y, int width, int height, Hwnd parent, void *menu, Hinstance instance, void *param)
{
    record("CreateWindowExW", exStyle, narrow(className), narrow(windowName),
           hex(reinterpret_cast<void *>(static_cast<std::uintptr_t>(style))), x, y, width, height,
           hex(parent), hex(menu), hex(instance));
    if (g_win32->createWindowFails)
        return nullptr;
    Hwnd window = reinterpret_cast<Hwnd>(g_nextWindow++);
    FakeWindow entry;
    entry.proc = g_classProc;
    entry.rect = Rect{x, y, x + width, y + height};
    // The entry must be in the map before WM_NCCREATE goes out: send looks the window up there,
    // and a handler storing its user data needs the entry too.
    g_win32->windows[window] = entry;
    if (!g_win32->firstTopLevel)
        g_win32->firstTopLevel = window;
    FakeCreateStruct create{param};
    // A zero answer refuses creation, as on Windows: the entry is removed and the caller gets
    // null, with no destroy messages sent.
    if (!g_win32->send(window, kWmNcCreate, 0, reinterpret_cast<Lparam>(&create))) {
        g_win32->windows.erase(window);
        return nullptr;
    }
    return window;
}

Bool DestroyWindow(Hwnd window)
{
    record("DestroyWindow", hex(window));
    auto it = g_win32->windows.find(window);
    if (it == g_win32->windows.end() || it->second.destroying) {
        record("DestroyWindow failed: no such window", hex(window));
        return 0;
    }
    // Set before the messages go out, so a handler that destroys the same window again gets a
    // logged failure instead of endless recursion. The entry stays until both messages are
    // handled, which keeps the user data readable for them.
    it->second.destroying = true;
    g_win32->send(window, kWmDestroy);
    g_win32->send(window, kWmNcDestroy);
    g_win32->windows.erase(window);
    return 1;
}

Bool ShowWindow(Hwnd window, int command)
{
    record("ShowWindow", hex(window), command);
    auto it = g_win32->windows.find(window);
    if (it == g_win32->windows.end())
        return 0;
    // The result is the earlier visibility, not success: the first call for a window returns 0,
    // the next one 1.
    const bool wasVisible = it->second.visible;
    it->second.visible = true;
    return wasVisible ? 1 : 0;
}

Hwnd SetParent(Hwnd child, Hwnd newParent)
{
    record("SetParent", hex(child), hex(newParent));
    return nullptr;
}

// Only logged. The stored rectangle that GetClientRect reads is changed by SetWindowPos.
Bool MoveWindow(Hwnd window, int x, int y, int width, int height, Bool repaint)
{
    record("MoveWindow", hex(window), x, y, width, height, repaint);
    return 1;
}

Hwnd SetFocus(Hwnd window)
{
    record("SetFocus", hex(window));
    return nullptr;
}

Bool GetClientRect(Hwnd window, Rect *rect)
{
    auto it = g_win32->windows.find(window);
    if (it == g_win32->windows.end()) {
        *rect = Rect{};
        return 0;
    }
    // No frame in the fake: the client area is the whole window.
    const Rect &r = it->second.rect;
    *rect = Rect{0, 0, r.right - r.left, r.bottom - r.top};
    return 1;
}

// Stores position and size as edges: x 10 and width 800 give a right edge of 810. The flags are
// logged but do not alter what is stored.
Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int width, int height, Uint flags)
{
    record("SetWindowPos", hex(window), hex(insertAfter), x, y, width, height, flags);
    auto it = g_win32->windows.find(window);
    if (it != g_win32->windows.end())
        it->second.rect = Rect{x, y, x + width, y + height};
    return 1;
}

// WM_NCCREATE needs the non-zero answer, or CreateWindowExW drops the window. WM_CLOSE destroys
// the window at once, so its procedure is entered again for WM_DESTROY and WM_NCDESTROY before
// this returns.
Lresult DefWindowProcW(Hwnd window, Uint message, Wparam, Lparam)
{
    record("DefWindowProcW", hex(window), message);
    if (message == kWmNcCreate)
        return 1;
    if (message == kWmClose)
        DestroyWindow(window);
    return 0;
}

// Returns the previous value, so 0 is the normal answer to the first store and does not by itself
// mean failure.
std::intptr_t SetWindowLongPtrW(Hwnd window, int index, std::intptr_t value)
{
    record("SetWindowLongPtrW", hex(window), index);
    auto it = g_win32->windows.find(window);
    if (it == g_win32->windows.end() || index != kGwlpUserData)
        return 0;
    const std::intptr_t previous = it->second.userData;
    it->second.userData = value;
    return previous;
}

// Gives 0 until something has been stored, so a window procedure has to expect that for messages
// arriving before then.
std::intptr_t GetWindowLongPtrW(Hwnd window, int index)
{
    auto it = g_win32->windows.find(window);
    return it == g_win32->windows.end() || index != kGwlpUserData ? 0 : it->second.userData;
}

Hmonitor MonitorFromPoint(Point point, Dword flags)
{
    record("MonitorFromPoint", point.x, point.y, flags);
    return kMonitor;
}

// Valid only while WM_NCCREATE is being handled, because the struct lives on the stack of
// CreateWindowExW.
void *CreationParameter(Lparam nccreateLParam)
{
    return reinterpret_cast<FakeCreateStruct *>(nccreateLParam)->param;
}

// The lParam must be the address of a Rect that is still alive when the message is dispatched.
Rect SuggestedRect(Lparam dpiChangedLParam) { return *reinterpret_cast<const Rect *>(dpiChangedLParam); }

void PostQuitMessage(int exitCode)
{
    record("PostQuitMessage", exitCode);
    g_win32->quitPosted = true;
}

// Plays the script in order. Steps with an action run here and return no message, so a test can
// change state between two messages; the others are handed to the caller for dispatch.
Bool GetMessageW(Msg *message, Hwnd, Uint, Uint)
{
    for (;;) {
        if (g_win32->loop.empty()) {
            // The quit message comes when nothing else is queued; a script that ends before the host
            // asked to quit would leave the real loop waiting for ever.
            if (!g_win32->quitPosted)
                g_win32->loopRanDry = true;
            record("GetMessageW quit");
            return 0;
        }
        // Copied and removed before it runs, so an action may itself add steps to the queue.
        LoopStep step = g_win32->loop.front();
        g_win32->loop.pop_front();
        if (step.action) {
            step.action();
            continue;
        }
        *message = Msg{};
        // A step that names no window goes to the first one created since the last reset.
        message->hwnd = step.window ? step.window : g_win32->firstTopLevel;
        message->message = step.message;
        message->wParam = step.wparam;
        message->lParam = step.lparam;
        return 1;
    }
}

Bool TranslateMessage(const Msg *message)
{
    record("TranslateMessage", message->message);
    return 0;
}

Lresult DispatchMessageW(const Msg *message)
{
    record("DispatchMessageW", hex(message->hwnd), message->message);
    return g_win32->send(message->hwnd, message->message, message->wParam, message->lParam);
}

// Answers from one scripted value whatever key and name are asked for; a test checks those in the
// log. An unset value plays a missing registry entry, and a buffer smaller than a Dword is refused
// without being written.
long RegGetValueW(Hkey key, const wchar_t *subKey, const wchar_t *value, Dword flags, Dword *, void *data,
                  Dword *dataSize)
{
    record("RegGetValueW", key == currentUserKey() ? "HKEY_CURRENT_USER" : hex(key), narrow(subKey),
           narrow(value), flags);
    if (!g_win32->appsUseLightTheme)
        return 2; // ERROR_FILE_NOT_FOUND
    if (!data || !dataSize || *dataSize < sizeof(Dword))
        return 234; // ERROR_MORE_DATA
    std::memcpy(data, &*g_win32->appsUseLightTheme, sizeof(Dword));
    *dataSize = sizeof(Dword);
    return kErrorSuccess;
}

Hresult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void *value, Dword size)
{
    // Stays -1 in the log if the value passed does not have the size of a Bool.
    Bool flag = -1;
    if (size == sizeof(Bool))
        std::memcpy(&flag, value, sizeof flag);
    record("DwmSetWindowAttribute", hex(window), attribute, flag, size);
    return 0;
}

} // namespace selvane::win32

// ---- the engine ----

struct SelvaneEngine {
    int id = 0;
};
struct SelvaneView {
    SelvaneNativeWindow window = selvane::test::kViewWindow;
};
struct SelvanePluginRegistrar {
    std::string name;
};
// Owns its engine, so deleting the controller frees both. The view is a member, and pointers to it
// end with the controller.
struct SelvaneViewController {
    std::unique_ptr<SelvaneEngine> engine;
    SelvaneView view;
    bool alive = true;
};

namespace {
using selvane::test::g_engine;
using selvane::test::logEngine;
// Registrars are kept until the process ends, even across resetFakes. Each has its own allocation,
// so pointers already given out survive growth of the vector.
std::vector<std::unique_ptr<SelvanePluginRegistrar>> g_registrars;
} // namespace

extern "C" {

// The properties are stored before the scripted failure is checked, so a test can inspect them
// even when creation fails.
SelvaneEngineRef selvane_engine_create(const SelvaneEngineProperties *p)
{
    logEngine("selvane_engine_create");
    g_engine->assetsPath = p->assetsPath;
    g_engine->icuDataPath = p->icuDataPath;
    g_engine->appLibraryPath = p->appLibraryPath;
    g_engine->arguments.assign(p->entrypointArgv, p->entrypointArgv + p->entrypointArgc);
    if (g_engine->createFails)
        return nullptr;
    ++g_engine->enginesAlive;
    return new SelvaneEngine;
}

// For an engine that no controller has taken over; null is accepted and leaves the count alone.
void selvane_engine_destroy(SelvaneEngineRef engine)
{
    logEngine("selvane_engine_destroy");
    if (engine)
        --g_engine->enginesAlive;
    delete engine;
}

void selvane_engine_reload_system_fonts(SelvaneEngineRef) { logEngine("selvane_engine_reload_system_fonts"); }

// There is one slot: a second request before the next produceFrame replaces the first.
void selvane_engine_set_next_frame_callback(SelvaneEngineRef, SelvaneFrameCallback callback, void *userData)
{
    logEngine("selvane_engine_set_next_frame_callback");
    g_engine->frameCallback = callback;
    g_engine->frameUserData = userData;
}

SelvanePluginRegistrarRef selvane_engine_get_plugin_registrar(SelvaneEngineRef, const char *pluginName)
{
    logEngine("selvane_engine_get_plugin_registrar", pluginName);
    g_registrars.push_back(std::make_unique<SelvanePluginRegistrar>(SelvanePluginRegistrar{pluginName}));
    return g_registrars.back().get();
}

SelvaneViewControllerRef selvane_view_controller_create(int width, int height, SelvaneEngineRef engine)
{
    logEngine("selvane_view_controller_create", width, height);
    // Takes ownership before any check, so the engine is gone on failure as well: the count drops
    // from 1 to 0 and the caller must not destroy it again.
    std::unique_ptr<SelvaneEngine> owned(engine);
    g_engine->width = width;
    g_engine->height = height;
    if (!owned || g_engine->controllerFails) {
        if (owned)
            --g_engine->enginesAlive;
        return nullptr;
    }
    auto *controller = new SelvaneViewController;
    controller->engine = std::move(owned);
    ++g_engine->controllersAlive;
    return controller;
}

void selvane_view_controller_destroy(SelvaneViewControllerRef controller)
{
    logEngine("selvane_view_controller_destroy");
    // Cleared while the object still exists, so that messages the shutdown hook routes to it are
    // counted as reaching a dead controller. The counts drop only after the hook, which still sees
    // this controller and its engine as live.
    controller->alive = false;
    if (g_engine->duringShutdown)
        g_engine->duringShutdown();
    --g_engine->controllersAlive;
    --g_engine->enginesAlive;
    // Drops a pending request, so a later produceFrame does not call into a host that may have
    // gone.
    g_engine->frameCallback = nullptr;
    delete controller;
}

SelvaneEngineRef selvane_view_controller_get_engine(SelvaneViewControllerRef controller)
{
    return controller->engine.get();
}

SelvaneViewRef selvane_view_controller_get_view(SelvaneViewControllerRef controller)
{
    return g_engine->viewMissing ? nullptr : &controller->view;
}

void selvane_view_controller_force_redraw(SelvaneViewControllerRef)
{
    logEngine("selvane_view_controller_force_redraw");
}

// The handles map scripts which messages the engine claims and with what result. For the rest it
// returns false and leaves result untouched, so the caller must not read it then.
bool selvane_view_controller_handle_top_level_message(SelvaneViewControllerRef controller,
                                                      SelvaneNativeWindow, uint32_t message, uintptr_t,
                                                      intptr_t, intptr_t *result)
{
    if (!controller->alive)
        ++g_engine->messagesToDeadController;
    logEngine("selvane_view_controller_handle_top_level_message", message);
    auto it = g_engine->handles.find(message);
    if (it == g_engine->handles.end())
        return false;
    *result = it->second;
    return true;
}

SelvaneNativeWindow selvane_view_get_native_window(SelvaneViewRef view) { return view->window; }

bool selvane_view_embed(SelvaneViewRef, SelvaneNativeWindow hostWindow)
{
    logEngine("selvane_view_embed", selvane::test::hex(reinterpret_cast<void *>(hostWindow)));
    return true;
}

unsigned selvane_get_dpi_for_monitor(SelvaneMonitor monitor)
{
    logEngine("selvane_get_dpi_for_monitor", selvane::test::hex(monitor));
    return g_engine->dpi;
}

void selvane_resync_output_streams(void) { logEngine("selvane_resync_output_streams"); }

void selvane_printing_plugin_register(SelvanePluginRegistrarRef registrar)
{
    logEngine("selvane_printing_plugin_register", registrar ? registrar->name : std::string("(none)"));
}

} // extern "C"
