// The stand-in engine for the Windows build of the host: the embedding interface on plain Win32, since
// the real engine (Qt with the application) cannot be built for Windows on these machines. It loads the
// application library from the given path and runs its entry point, shows a child window as the view,
// and reports frames, as the real engine does; that is all the host can tell apart.

#include "engine/app_entry.h"
#include "engine/engine_embedding.h"

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Belongs to the engine's map; the engine pointer goes back to that owner and does not keep it
// alive.
struct SelvanePluginRegistrar {
    SelvaneEngineRef engine = nullptr;
    std::string name;
};

// Lives inside the engine by value, so a view reference points into the engine and dies with it.
struct SelvaneView {
    HWND window = nullptr;
};

// Holds all the state of one run. The view window carries a raw pointer back to this object, so
// its address must stay the same while the window exists.
struct SelvaneEngine {
    HMODULE library = nullptr;
    SelvaneAppEntry entry = nullptr;
    std::vector<std::string> arguments;
    const wchar_t *text = nullptr; // what the application gave the engine to show
    SelvaneView view;
    SelvaneFrameCallback frameCallback = nullptr;
    void *frameUserData = nullptr;
    std::map<std::string, std::unique_ptr<SelvanePluginRegistrar>> registrars;

    ~SelvaneEngine()
    {
        // The host's window may already have destroyed the view as its child, and the handle is
        // not cleared then, hence the IsWindow test. The window goes before the library, because
        // painting reads a text that the library handed out.
        if (view.window && IsWindow(view.window))
            DestroyWindow(view.window);
        if (library)
            FreeLibrary(library);
    }
};

// Sole owner of the engine once created: deleting the controller ends the engine, its window and
// the loaded library.
struct SelvaneViewController {
    std::unique_ptr<SelvaneEngine> engine;
};

namespace {
constexpr wchar_t kViewClass[] = L"SELVANE_STAND_IN_VIEW";
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT_PTR kFallbackTimer = 1;
// How long a next-frame callback waits for a frame before it runs anyway.
constexpr UINT kFallbackMs = 500;

// Null or invalid UTF-8 gives an empty text, which IsAbsolute then refuses, so a bad library path
// ends in the same error as a relative one. The measured size counts the terminating null, which
// is dropped at the end.
std::wstring Wide(const char *utf8)
{
    if (!utf8)
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), size);
    wide.pop_back();
    return wide;
}

bool IsAbsolute(const std::wstring &path)
{
    // Accepts a drive with a separator, as in C:\data\app.dll, or a leading double backslash.
    // C:app.dll and \app.dll fail, since they depend on the current folder or drive.
    return (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           path.rfind(L"\\\\", 0) == 0;
}

// Draws one frame into whatever device context it gets, so that WM_PAINT and the off-screen redraw
// share it. The whole area is filled first, even without an engine or a text.
void Paint(SelvaneEngine *engine, HDC dc, const RECT &area)
{
    HBRUSH background = CreateSolidBrush(RGB(0x6F, 0x4E, 0x37));
    FillRect(dc, &area, background);
    DeleteObject(background);
    if (engine && engine->text) {
        RECT box = area;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        DrawTextW(dc, engine->text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void RunFrameCallback(SelvaneEngine *engine)
{
    KillTimer(engine->view.window, kFallbackTimer);
    // The callback is taken out before it runs, so it fires once per registration: a later frame
    // message or timer finds none, and the callback may register a new one. The engine is not
    // touched afterwards.
    const SelvaneFrameCallback callback = engine->frameCallback;
    void *userData = engine->frameUserData;
    engine->frameCallback = nullptr;
    engine->frameUserData = nullptr;
    if (callback)
        callback(userData);
}

// A frame is done: the callback runs from the message loop, never inside painting.
void FrameProduced(SelvaneEngine *engine)
{
    if (engine->frameCallback)
        PostMessageW(engine->view.window, kFrameMessage, 0, 0);
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_NCCREATE has stored the pointer and again after WM_NCDESTROY, so messages at
    // both ends of the window's life must do without an engine.
    auto *engine = reinterpret_cast<SelvaneEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without an engine; they validate the area, and Windows
        // would otherwise keep sending WM_PAINT.
        HDC dc = BeginPaint(window, &ps);
        RECT area;
        GetClientRect(window, &area);
        Paint(engine, dc, area);
        EndPaint(window, &ps);
        if (engine)
            FrameProduced(engine);
        return 0;
    }
    // Claims the background is erased, since Paint covers the whole area; erasing as well would
    // flicker.
    case WM_ERASEBKGND: return 1;
    // A frame message and the fallback timer lead to the same call, so whichever comes first runs
    // the callback; other timer ids are ignored.
    case WM_TIMER:
    case kFrameMessage:
        if (engine && (message == kFrameMessage || wparam == kFallbackTimer))
            RunFrameCallback(engine);
        return 0;
    case WM_NCDESTROY: SetWindowLongPtrW(window, GWLP_USERDATA, 0); break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Finds the module that contains this code from the address of one of its functions, which holds
// for a DLL as well as an executable. The reference count is left alone, so the handle must not be
// freed.
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ViewProcedure), &module);
    return module;
}
} // namespace

extern "C" {

SelvaneEngineRef selvane_engine_create(const SelvaneEngineProperties *properties)
{
    if (!properties)
        return nullptr;
    const std::wstring path = Wide(properties->appLibraryPath);
    // Only the library at the given, absolute path: a bare name would send the loader searching.
    if (!IsAbsolute(path)) {
        std::fprintf(stderr, "halvora: the application library path is not absolute\n");
        return nullptr;
    }
    auto engine = std::make_unique<SelvaneEngine>();
    // The altered search path makes Windows look for the library's own dependencies in the
    // library's folder instead of the executable's.
    engine->library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!engine->library) {
        std::fprintf(stderr, "halvora: the application library %s could not be loaded (error %lu)\n",
                     properties->appLibraryPath, GetLastError());
        return nullptr;
    }
    engine->entry = reinterpret_cast<SelvaneAppEntry>(
        reinterpret_cast<void *>(GetProcAddress(engine->library, SELVANE_APP_ENTRY_SYMBOL)));
    if (!engine->entry) {
        std::fprintf(stderr, "halvora: the application library has no entry point\n");
        return nullptr;
    }
    // The arguments are copied, so the caller's properties need not outlive this call. A null
    // entry becomes an empty text and the later ones keep their positions.
    for (int i = 0; i < properties->entrypointArgc; ++i)
        engine->arguments.emplace_back(properties->entrypointArgv[i] ? properties->entrypointArgv[i] : "");
    // The caller owns the engine until it passes it to selvane_view_controller_create.
    return engine.release();
}

void selvane_engine_destroy(SelvaneEngineRef engine) { delete engine; }

void selvane_engine_reload_system_fonts(SelvaneEngineRef engine)
{
    if (engine && engine->view.window)
        InvalidateRect(engine->view.window, nullptr, FALSE);
}

void selvane_engine_set_next_frame_callback(SelvaneEngineRef engine, SelvaneFrameCallback callback,
                                            void *userData)
{
    if (!engine)
        return;
    engine->frameCallback = callback;
    engine->frameUserData = userData;
    // Without a view window there is nothing to carry a timer, so the callback is stored without
    // the fallback.
    if (!engine->view.window)
        return;
    if (callback)
        SetTimer(engine->view.window, kFallbackTimer, kFallbackMs, nullptr);
    else
        KillTimer(engine->view.window, kFallbackTimer);
}

SelvanePluginRegistrarRef selvane_engine_get_plugin_registrar(SelvaneEngineRef engine, const char *pluginName)
{
    if (!engine)
        return nullptr;
    const std::string name = pluginName ? pluginName : "";
    // The first request for a name creates its registrar, and later ones get the same pointer,
    // valid as long as the engine. A null name counts as the empty one.
    auto &slot = engine->registrars[name];
    if (!slot)
        slot.reset(new SelvanePluginRegistrar{engine, name});
    return slot.get();
}

SelvaneViewControllerRef selvane_view_controller_create(int width, int height, SelvaneEngineRef engine)
{
    // Takes the engine over at once, so every failure below destroys it too; the caller must not
    // use or destroy it after this call, whatever the result.
    std::unique_ptr<SelvaneEngine> owned(engine);
    if (!owned || width < 0 || height < 0)
        return nullptr;
    // The pointers borrow from the engine's stored arguments and the array ends with this
    // function. No null entry closes it, so the entry point has to go by the count.
    std::vector<const char *> argv;
    for (const std::string &a : owned->arguments)
        argv.push_back(a.c_str());
    owned->text = static_cast<const wchar_t *>(owned->entry(static_cast<int>(argv.size()), argv.data()));
    if (!owned->text)
        return nullptr;

    // A window class is registered once per process; when registration fails the flag stays false
    // and the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = &ViewProcedure;
        viewClass.hInstance = ThisModule();
        viewClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        viewClass.lpszClassName = kViewClass;
        registered = RegisterClassW(&viewClass) != 0;
    }
    // A pop-up until the host embeds it; it is visible, so that it shows the moment its parent does.
    owned->view.window = CreateWindowExW(0, kViewClass, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                                         0, nullptr, nullptr, ThisModule(), owned.get());
    if (!owned->view.window)
        return nullptr;
    // Hidden while it is still a pop-up, so it does not appear on the desktop by itself; embedding
    // sets the visible style again.
    ShowWindow(owned->view.window, SW_HIDE);
    SetWindowPos(owned->view.window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    auto *controller = new SelvaneViewController;
    controller->engine = std::move(owned);
    return controller;
}

void selvane_view_controller_destroy(SelvaneViewControllerRef controller) { delete controller; }

SelvaneEngineRef selvane_view_controller_get_engine(SelvaneViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

SelvaneViewRef selvane_view_controller_get_view(SelvaneViewControllerRef controller)
{
    // The view is handed out only while its window handle is set, so callers can take a non-null
    // view as having one.
    return controller && controller->engine->view.window ? &controller->engine->view : nullptr;
}

void selvane_view_controller_force_redraw(SelvaneViewControllerRef controller)
{
    if (!controller)
        return;
    SelvaneEngine *engine = controller->engine.get();
    HWND view = engine->view.window;
    // IsWindowVisible also asks the parents, so an embedded view in a hidden host counts as
    // invisible. When visible, RDW_UPDATENOW paints before the call returns, and WM_PAINT reports
    // the frame.
    if (IsWindowVisible(view)) {
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    // A child of a hidden window gets no WM_PAINT: the frame is drawn off screen and counts all the same.
    RECT area;
    GetClientRect(view, &area);
    HDC screen = GetDC(view);
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the window's context, since a new memory context is
    // monochrome. An empty side is raised to 1, so a 0 x 720 view gets a 1 x 720 canvas.
    HBITMAP canvas =
        CreateCompatibleBitmap(screen, area.right > 0 ? area.right : 1, area.bottom > 0 ? area.bottom : 1);
    HGDIOBJ previous = SelectObject(memory, canvas);
    Paint(engine, memory, area);
    // The old bitmap goes back first, because GDI does not delete one that is still selected.
    SelectObject(memory, previous);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(view, screen);
    FrameProduced(engine);
}

bool selvane_view_controller_handle_top_level_message(SelvaneViewControllerRef, SelvaneNativeWindow, uint32_t,
                                                      uintptr_t, intptr_t, intptr_t *)
{
    // Claims no message, so the host's window goes on to handle each one itself.
    return false;
}

SelvaneNativeWindow selvane_view_get_native_window(SelvaneViewRef view)
{
    return view ? reinterpret_cast<SelvaneNativeWindow>(view->window) : 0;
}

bool selvane_view_embed(SelvaneViewRef view, SelvaneNativeWindow hostWindow)
{
    if (!view || !hostWindow)
        return false;
    // From pop-up to child before the host sets the parent, as Windows asks of a window that changes.
    const LONG_PTR style = GetWindowLongPtrW(view->window, GWL_STYLE);
    SetWindowLongPtrW(view->window, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD | WS_VISIBLE);
    // SetParent answers the former parent, or null on failure.
    return SetParent(view->window, reinterpret_cast<HWND>(hostWindow)) != nullptr;
}

unsigned selvane_get_dpi_for_monitor(SelvaneMonitor monitor)
{
    // GetDpiForMonitor lives in shcore.dll from Windows 8.1 on; 96 where it is missing.
    using GetDpi = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    unsigned dpi = 96;
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        if (auto get = reinterpret_cast<GetDpi>(
                reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
            UINT x = 0, y = 0;
            // The horizontal value is enough, as Windows reports the same for both axes. A missing
            // library or function, a failed query or a zero leaves 96.
            if (SUCCEEDED(get(static_cast<HMONITOR>(monitor), 0 /* effective DPI */, &x, &y)) && x > 0)
                dpi = x;
        }
        FreeLibrary(shcore);
    }
    return dpi;
}

void selvane_resync_output_streams(void)
{
    // Clearing drops error states left by writes made before the streams had a working target;
    // without it they would go on discarding output.
    std::cout.clear();
    std::cerr.clear();
    std::ios::sync_with_stdio();
}

} // extern "C"
