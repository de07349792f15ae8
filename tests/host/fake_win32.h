#pragma once

// A recording fake of the Windows host's Win32 seam and of the engine's embedding interface, so that the
// host's logic runs here. Windows are entries in a table; creating one delivers WM_NCCREATE and
// destroying one delivers WM_DESTROY and WM_NCDESTROY synchronously, as Windows does (re-entering the
// host's Close()); DefWindowProcW destroys a window on WM_CLOSE. The message loop reads a script of
// steps. Every call is logged as one text line ("Name arg, arg").

#include "engine/engine_embedding.h"
#include "host/win32/win32_api.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvane::test {

struct FakeWindow {
    win32::WindowProc proc = nullptr;
    std::intptr_t userData = 0;
    win32::Rect rect;
    bool visible = false;
    bool destroying = false;
};

// One step of the message loop: a message for a window (null: the first top-level window created) or an
// action run from the loop.
struct LoopStep {
    win32::Hwnd window = nullptr;
    win32::Uint message = 0;
    win32::Wparam wparam = 0;
    win32::Lparam lparam = 0;
    std::function<void()> action;
};

struct FakeWin32 {
    // ---- what the system answers ----
    bool attachConsole = true;
    bool debuggerPresent = false;
    bool allocConsole = true;
    bool reopenOutput = true;
    bool reopenError = true;
    // The split command line, program path first; none when CommandLineToArgvW fails.
    std::optional<std::vector<std::wstring>> commandLine =
        std::vector<std::wstring>{L"C:\\Selvane\\halvora.exe"};
    std::wstring modulePath = L"C:\\Selvane\\halvora.exe";
    std::optional<win32::Dword> appsUseLightTheme;
    bool createWindowFails = false;
    bool hasNonClientDpiScaling = true;
    std::deque<LoopStep> loop;

    // ---- what the host did ----
    std::vector<std::string> calls;
    std::vector<std::string> errorLines;
    std::map<win32::Hwnd, FakeWindow> windows;
    win32::Hwnd firstTopLevel = nullptr;
    bool quitPosted = false;
    bool loopRanDry = false;

    int count(const std::string &prefix) const;
    // Index of the first call that starts with `prefix` at or after `from`; -1 when there is none.
    int find(const std::string &prefix, int from = 0) const;
    std::string dump() const;
    // Delivers a message to a window's procedure, as SendMessage would.
    win32::Lresult send(win32::Hwnd window, win32::Uint message, win32::Wparam wparam = 0,
                        win32::Lparam lparam = 0);
};

struct FakeEngine {
    // ---- what the engine answers ----
    bool createFails = false;
    bool controllerFails = false;
    bool viewMissing = false;
    unsigned dpi = 96;
    // Messages the engine handles itself, with the result it gives.
    std::map<win32::Uint, std::intptr_t> handles;
    // Runs while a view controller is being destroyed (an engine that still sends its host messages).
    std::function<void()> duringShutdown;

    // ---- what the host did ----
    std::vector<std::string> calls;
    std::string assetsPath, icuDataPath, appLibraryPath;
    std::vector<std::string> arguments;
    int width = -1, height = -1;
    SelvaneFrameCallback frameCallback = nullptr;
    void *frameUserData = nullptr;
    int controllersAlive = 0;
    int enginesAlive = 0;
    int messagesToDeadController = 0;

    int count(const std::string &prefix) const;
    int find(const std::string &prefix, int from = 0) const;
    // The engine finishes a frame: runs the pending next-frame callback once.
    void produceFrame();
};

// The fakes in force; reset() gives fresh ones.
FakeWin32 &fakeWin32();
FakeEngine &fakeEngine();
void resetFakes();

// The fake view's native window.
inline constexpr SelvaneNativeWindow kViewWindow = 0x7000;

} // namespace selvane::test
