// The DPI of a monitor on Windows, where the host asks before the engine has started Qt: the monitor is an
// HMONITOR and Windows answers.

#include "engine/engine_embedding.h"

#include <windows.h>

unsigned selvane_get_dpi_for_monitor(SelvaneMonitor monitor)
{
    // GetDpiForMonitor lives in shcore.dll from Windows 8.1 on; 96 where it is missing.
    using GetDpi = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    unsigned dpi = 96;
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        if (auto get = reinterpret_cast<GetDpi>(
                reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
            UINT x = 0, y = 0;
            if (SUCCEEDED(get(static_cast<HMONITOR>(monitor), 0 /* effective DPI */, &x, &y)) && x > 0)
                dpi = x;
        }
        FreeLibrary(shcore);
    }
    return dpi;
}
