/*
 * Takes the Windows process from its console to its exit code. The console is set up first, so
 * that later error messages have somewhere to go; then the executable's folder and the command
 * line become an engine project, which the window takes over before messages are pumped. Text from
 * Windows arrives as UTF-16 and passes through one converter, where text that cannot be converted
 * comes out empty.
 */
#include "host/win32/host_startup.h"

#include "engine/engine_embedding.h"
#include "engine/engine_project.h"
#include "host/win32/engine_window.h"
#include "host/win32/win32_api.h"

#include <memory>

namespace selvane::host {

using namespace selvane::win32;

namespace {
std::string Utf8FromUtf16(const wchar_t *text, int length = -1)
{
    if (!text)
        return {};
    // The first call measures, the second fills a buffer of that size. With a length of -1, L"abc"
    // measures 4 bytes, null included, and ends as 3; an explicit length converts no null, so
    // nothing is dropped.
    const int size =
        WideCharToMultiByte(kCpUtf8, kWcErrInvalidChars, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(kCpUtf8, kWcErrInvalidChars, text, length, utf8.data(), size, nullptr, nullptr) !=
        size)
        return {};
    if (length < 0)
        utf8.pop_back(); // the terminating null that a length of -1 converts too
    return utf8;
}
} // namespace

void SetUpConsole()
{
    if (AttachConsole(kAttachParentProcess) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    if (!ReopenStandardStream(StandardStream::Output, "CONOUT$"))
        DuplicateStandardOutputTo(1);
    if (!ReopenStandardStream(StandardStream::Error, "CONOUT$"))
        DuplicateStandardOutputTo(2);
    SyncStandardStreams();
    // The output streams are resynchronised last, once the standard streams have been pointed at
    // the new console.
    selvane_resync_output_streams();
}

std::vector<std::string> CommandLineArguments()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8FromUtf16(argv[i]));
    // The array and its strings are one allocation, freed after the arguments have been copied
    // out.
    LocalFree(argv);
    return arguments;
}

std::string ExecutableFolder()
{
    std::wstring path(260, L'\0');
    for (;;) {
        const Dword length = GetModuleFileNameW(nullptr, path.data(), static_cast<Dword>(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the path was cut off, so a smaller one ends the
        // loop; 260 characters grow to 520, then 1040.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: try again with room to spare
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    return Utf8FromUtf16(path.data(), static_cast<int>(slash));
}

int RunWindowsHost()
{
    SetUpConsole();
    CoInitializeEx(nullptr, kCoinitApartmentThreaded);

    // The data folder beside the executable, never the working directory's.
    EngineProject project(ExecutableFolder(), "data", EngineProject::Platform::Windows);
    project.setEntrypointArguments(CommandLineArguments());

    auto window = std::make_unique<EngineWindow>(std::move(project));
    if (!window->Open(L"halvora", {10, 10}, {1280, 720}))
        return 1;
    window->SetQuitWhenClosed(true);

    Msg message;
    // GetMessageW answers -1 on an error; only a positive answer is a message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return 0;
}

} // namespace selvane::host
