// The Windows entry point of halvora.exe, a GUI-subsystem program.

#include "host/win32/host_startup.h"

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int) { return selvane::host::RunWindowsHost(); }
