// Test helper for the Windows host: waits for the visible top-level window of the host's class with the
// given title, prints its outer rectangle and the size of its client area and of its child content as
//   window X,Y WIDTHxHEIGHT client WIDTHxHEIGHT content WIDTHxHEIGHT
// and asks it to close by posting WM_CLOSE. Exit code 0 when it did, 2 when no such window appeared.
// Given the path of an executable, it prints what the system reads of that file's resources instead:
//   version FILEVERSION PRODUCTVERSION-TEXT PRODUCTNAME ORIGINALFILENAME icon SIZES
//   close_window.exe TITLE [SECONDS]
//   close_window.exe --resources EXE

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
void printText(const std::vector<char> &block, const wchar_t *name)
{
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\040904e4\\%ls", name);
    void *value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), query, &value, &length) && length > 0)
        std::printf(" %ls", static_cast<const wchar_t *>(value));
    else
        std::printf(" (none)");
}

int printResources(const wchar_t *path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<char> block(size);
    if (!size || !GetFileVersionInfoW(path, 0, size, block.data())) {
        std::fprintf(stderr, "close_window: no version resource\n");
        return 1;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) || !fixed)
        return 1;
    std::printf("version %u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    printText(block, L"ProductVersion");
    printText(block, L"ProductName");
    printText(block, L"OriginalFilename");
    std::printf(" icon");
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    for (int size : {256, 48, 32, 16}) {
        HRSRC group = module ? FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON) : nullptr;
        HGLOBAL loaded = group ? LoadResource(module, group) : nullptr;
        // The group's entry that fits `size` exactly, if there is one.
        const int id = loaded ? LookupIconIdFromDirectoryEx(static_cast<PBYTE>(LockResource(loaded)), TRUE,
                                                            size, size, LR_DEFAULTCOLOR)
                              : 0;
        HRSRC image = id ? FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON) : nullptr;
        HICON icon = image ? CreateIconFromResourceEx(
                                 static_cast<PBYTE>(LockResource(LoadResource(module, image))),
                                 SizeofResource(module, image), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR)
                           : nullptr;
        ICONINFO info{};
        BITMAP bitmap{};
        if (icon && GetIconInfo(icon, &info) &&
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap))
            std::printf(" %ld", bitmap.bmWidth);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        if (icon)
            DestroyIcon(icon);
    }
    std::printf("\n");
    return 0;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: close_window TITLE [SECONDS]\n");
        return 64;
    }
    if (argc > 2 && wcscmp(argv[1], L"--resources") == 0)
        return printResources(argv[2]);
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 60;
    HWND window = nullptr;
    for (int waited = 0; waited < seconds * 10; ++waited) {
        window = FindWindowW(L"APP_HOST_WIN32_WINDOW", argv[1]);
        if (window && IsWindowVisible(window))
            break;
        window = nullptr;
        Sleep(100); // another process's window: nothing to wait on but time
    }
    if (!window) {
        std::fprintf(stderr, "close_window: no visible window found\n");
        return 2;
    }
    RECT outer{}, client{}, content{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    if (HWND child = GetWindow(window, GW_CHILD))
        GetClientRect(child, &content);
    std::printf("window %ld,%ld %ldx%ld client %ldx%ld content %ldx%ld\n", outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom,
                content.right, content.bottom);
    std::fflush(stdout);
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
