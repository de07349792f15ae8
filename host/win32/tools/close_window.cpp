// Test helper for the Windows host: waits for the visible top-level window of the host's class with the
// given title, prints its outer rectangle and the size of its client area and of its child content as
//   window X,Y WIDTHxHEIGHT client WIDTHxHEIGHT content WIDTHxHEIGHT
// and asks it to close by posting WM_CLOSE. Exit code 0 when it did, 2 when no such window appeared.
//   close_window.exe TITLE [SECONDS]

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: close_window TITLE [SECONDS]\n");
        return 64;
    }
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
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom, content.right,
                content.bottom);
    std::fflush(stdout);
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
