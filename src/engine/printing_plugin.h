#pragma once

// The printing plugin's one entry point: it attaches the plugin to an engine through the registrar the
// engine hands out for the name "PrintingPlugin".

#include "engine/engine_embedding.h"

#if defined(_WIN32)
#if defined(SELVANE_PRINTING_PLUGIN_BUILDING)
#define SELVANE_PRINTING_PLUGIN_API __declspec(dllexport)
#else
#define SELVANE_PRINTING_PLUGIN_API __declspec(dllimport)
#endif
#else
#define SELVANE_PRINTING_PLUGIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

SELVANE_PRINTING_PLUGIN_API void selvane_printing_plugin_register(SelvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
