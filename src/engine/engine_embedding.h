#pragma once

// The UI engine's desktop embedding interface: everything a host (the Windows host, the Linux runner)
// knows of the engine. A plain C interface, so that the host and the engine library need not share a C++
// runtime, and so that a stand-in engine can take the real one's place in a build of the host alone.
//
// Texts are UTF-8. A native window is an HWND on Windows and an X11 window id on Linux; a monitor is an
// HMONITOR on Windows and a QScreen pointer on Linux. Every call is made on the thread that created the
// engine.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(SELVANE_ENGINE_BUILDING)
#define SELVANE_ENGINE_API __declspec(dllexport)
#else
#define SELVANE_ENGINE_API __declspec(dllimport)
#endif
#else
#define SELVANE_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SelvaneEngine *SelvaneEngineRef;
typedef struct SelvaneViewController *SelvaneViewControllerRef;
typedef struct SelvaneView *SelvaneViewRef;
typedef struct SelvanePluginRegistrar *SelvanePluginRegistrarRef;
typedef uintptr_t SelvaneNativeWindow;
typedef void *SelvaneMonitor;
typedef void (*SelvaneFrameCallback)(void *userData);

typedef struct {
    // The engine's asset folder. Required.
    const char *assetsPath;
    // A data file for the engine; the engine runs without it (it needs no ICU data), so it may be null or
    // name no file.
    const char *icuDataPath;
    // The compiled application: a shared library (a DLL on Windows) with the application's entry point.
    const char *appLibraryPath;
    // Arguments for the application's entry point, program path not included.
    int entrypointArgc;
    const char *const *entrypointArgv;
} SelvaneEngineProperties;

// Loads the application library and prepares the engine; null when the library or its entry point cannot
// be loaded. The application's entry point runs when a view controller is created for the engine.
SELVANE_ENGINE_API SelvaneEngineRef selvane_engine_create(const SelvaneEngineProperties *properties);
// Shuts down an engine that no view controller owns.
SELVANE_ENGINE_API void selvane_engine_destroy(SelvaneEngineRef engine);
SELVANE_ENGINE_API void selvane_engine_reload_system_fonts(SelvaneEngineRef engine);
// Calls `callback` once, on the engine's thread, after the next frame the engine produces. A later call
// replaces a callback that has not run yet; a null callback cancels it. Destroying the engine drops it.
SELVANE_ENGINE_API void selvane_engine_set_next_frame_callback(SelvaneEngineRef engine,
                                                               SelvaneFrameCallback callback, void *userData);
// The registrar through which the named plugin attaches itself to this engine; owned by the engine.
SELVANE_ENGINE_API SelvanePluginRegistrarRef selvane_engine_get_plugin_registrar(SelvaneEngineRef engine,
                                                                                 const char *pluginName);

// Runs the application in `engine` and creates its view, `width` x `height` physical pixels. Takes
// `engine` over in every case (it is shut down when this fails); null on failure.
SELVANE_ENGINE_API SelvaneViewControllerRef selvane_view_controller_create(int width, int height,
                                                                           SelvaneEngineRef engine);
// Destroys the view and shuts down the engine the controller owns.
SELVANE_ENGINE_API void selvane_view_controller_destroy(SelvaneViewControllerRef controller);
SELVANE_ENGINE_API SelvaneEngineRef selvane_view_controller_get_engine(SelvaneViewControllerRef controller);
SELVANE_ENGINE_API SelvaneViewRef selvane_view_controller_get_view(SelvaneViewControllerRef controller);
SELVANE_ENGINE_API void selvane_view_controller_force_redraw(SelvaneViewControllerRef controller);
// Offers a message of the host's top-level window to the engine. True when the engine handled it; the
// host then answers the message with `*result`.
SELVANE_ENGINE_API bool selvane_view_controller_handle_top_level_message(SelvaneViewControllerRef controller,
                                                                         SelvaneNativeWindow window,
                                                                         uint32_t message, uintptr_t wparam,
                                                                         intptr_t lparam, intptr_t *result);

SELVANE_ENGINE_API SelvaneNativeWindow selvane_view_get_native_window(SelvaneViewRef view);
// Makes the view a child of the host's window in the engine's own terms, so that the engine treats it as
// a child window and not as a top-level one. The host then places it (moves, sizes, focuses it) natively.
SELVANE_ENGINE_API bool selvane_view_embed(SelvaneViewRef view, SelvaneNativeWindow hostWindow);

SELVANE_ENGINE_API unsigned selvane_get_dpi_for_monitor(SelvaneMonitor monitor);
// Called after the host has reopened the standard output and error streams (a new console).
SELVANE_ENGINE_API void selvane_resync_output_streams(void);

#ifdef __cplusplus
}
#endif
