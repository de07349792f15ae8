#pragma once

// The entry point that the engine looks up in the application library, by this name. It starts the
// application with the entry-point arguments and returns its root object for the engine (a QWidget for
// the Qt engine), or null when the application could not start (it has then said why on standard error).

#define SELVANE_APP_ENTRY_SYMBOL "selvane_app_main"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *(*SelvaneAppEntry)(int argc, const char *const *argv);

#ifdef __cplusplus
}
#endif
