// The stand-in application library for the Windows build of the host (data\app.dll). Its entry point
// hands the stand-in engine the text to show; when SELVANE_STAND_IN_ARGUMENTS_FILE names a file, it
// writes its arguments there, one per line as the host passed them (UTF-8), so that a test can read them.

#include "engine/app_entry.h"

#include <windows.h>

#include <cstdio>
#include <string>

extern "C" __declspec(dllexport) void *selvane_app_main(int argc, const char *const *argv)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SELVANE_STAND_IN_ARGUMENTS_FILE", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        if (FILE *file = _wfopen(path, L"wb")) {
            for (int i = 0; i < argc; ++i)
                std::fprintf(file, "%s\n", argv[i]);
            std::fclose(file);
        }
    }
    static const wchar_t text[] = L"Selvane POS";
    return const_cast<wchar_t *>(text);
}
