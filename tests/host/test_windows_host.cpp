// The Windows host's logic on a recording fake of its Win32 seam and of the engine interface.

#include "host/win32/engine_window.h"
#include "host/win32/host_startup.h"
#include "tests/host/fake_win32.h"

#include <QStringList>
#include <QTest>

#include <memory>

using namespace selvane;
using namespace selvane::host;
using namespace selvane::test;
using namespace selvane::win32;

namespace {
// Arguments as a list QCOMPARE prints when they differ.
QStringList listOf(const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &a : arguments)
        list << QString::fromStdString(a);
    return list;
}

// Writes a handle the way the fakes log it, so tests can build expected lines: 0x7000 becomes
// "0x7000". The longest 64-bit value takes 19 bytes with the terminator, well within the buffer.
std::string hexOf(const void *p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
    return buffer;
}

const std::string kView = hexOf(reinterpret_cast<void *>(kViewWindow));

EngineProject project() { return EngineProject("C:\\Selvane", "data", EngineProject::Platform::Windows); }
} // namespace

// QtTest stores table cells as QVariant, so column types Qt does not know must be declared to its
// meta-type system. The declarations stand at global scope, ahead of the first addColumn or QFETCH
// that uses them.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<std::wstring>)

class TestWindowsHost : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test and again for each data row, so logs, counters and
    // scripted answers never carry over from one row to the next.
    void init() { resetFakes(); }
    // Runs after the test function has returned, when its local windows are already destroyed. The
    // window count and the class registration belong to Win32Window and not to the fakes, so
    // resetFakes() is not what brings them back to zero; the destructors are.
    void cleanup()
    {
        QVERIFY2(Win32Window::LiveCount() == 0, "a window object outlived its test");
        QVERIFY2(!Win32Window::ClassRegistered(), "the window class outlived every window object");
    }

    // Position and size are both scaled by dpi / 96, and fractions are cut off: at 120 dpi the
    // origin 10 gives 12.5 and so 12, while 1280 by 720 gives 1600 by 900.
    void opensScaledForTheMonitorsDpi_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<std::string>("geometry");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("96 dpi") << 96u << std::string("10, 10, 1280, 720") << 1280 << 720;
        QTest::newRow("120 dpi") << 120u << std::string("12, 12, 1600, 900") << 1600 << 900;
        QTest::newRow("144 dpi") << 144u << std::string("15, 15, 1920, 1080") << 1920 << 1080;
    }
    // Follows one opening through both logs: choice of monitor, creation of the window, the view
    // put inside it, then the first frame that makes it visible.
    void opensScaledForTheMonitorsDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(std::string, geometry);
        QFETCH(int, width);
        QFETCH(int, height);
        FakeWin32 &os = fakeWin32();
        FakeEngine &engine = fakeEngine();
        engine.dpi = dpi;
        {
            EngineWindow window(project());
            QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
            const std::string handle = hexOf(window.GetHandle());

            // The monitor is looked up with the unscaled origin, because the scale is not known
            // until that monitor's DPI has been read.
            QVERIFY2(os.find("MonitorFromPoint 10, 10, 2") >= 0, os.dump().c_str());
            QCOMPARE(engine.count("selvane_get_dpi_for_monitor 0xa0"), 1);
            // Not visible (no WS_VISIBLE), no parent or menu, our module, this object as the parameter.
            QVERIFY2(os.find("CreateWindowExW 0, APP_HOST_WIN32_WINDOW, halvora, 0xcf0000, " + geometry +
                             ", 0x0, 0x0, 0xe0") >= 0,
                     os.dump().c_str());
            QCOMPARE(engine.width, width);
            QCOMPARE(engine.height, height);
            // The view is embedded, fills the client area and has the focus.
            QVERIFY(engine.find("selvane_view_embed " + handle) >= 0);
            // The index of this call is the starting point for the searches below, so they accept
            // only calls logged after the view got its parent. A missing call gives -1, which
            // fails the "greater than parent" test as well.
            const int parent = os.find("SetParent " + kView + ", " + handle);
            QVERIFY2(parent >= 0, os.dump().c_str());
            QVERIFY(os.find("MoveWindow " + kView + ", 0, 0, " + std::to_string(width) + ", " +
                                std::to_string(height) + ", 1",
                            parent) > parent);
            QVERIFY(os.find("SetFocus " + kView, parent) > parent);
            QCOMPARE(engine.count("selvane_printing_plugin_register PrintingPlugin"), 1);
            // Hidden until the first frame; a redraw is asked for after the callback is in place.
            const int callback = engine.find("selvane_engine_set_next_frame_callback");
            QVERIFY(callback >= 0);
            QVERIFY(engine.find("selvane_view_controller_force_redraw", callback) > callback);
            QCOMPARE(os.count("ShowWindow"), 0);
            // Runs the callback the host registered. ShowWindow was absent from the log just
            // before, so the single entry found next can only come from this frame.
            engine.produceFrame();
            QCOMPARE(os.count("ShowWindow " + handle + ", 1"), 1);
            QVERIFY(os.windows.at(window.GetHandle()).visible);
        }
        // Close() was not called in the block above: the destructor alone has to release the view
        // controller.
        QCOMPARE(engine.controllersAlive, 0);
    }

    void registersTheWindowClassAsTheHostNeedsIt()
    {
        FakeWin32 &os = fakeWin32();
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        // Redraw on both axes, the executable's icon 101, the arrow cursor.
        QVERIFY2(os.find("RegisterClassW APP_HOST_WIN32_WINDOW, 3, 0xe0, 0x10065, 0x27f00") >= 0,
                 os.dump().c_str());
        QVERIFY(os.find("LoadIconW 0xe0, 101") >= 0);
        QVERIFY(os.find("LoadCursorW 0x0, 32512") >= 0);
        // WM_NCCREATE stored the object and turned on non-client scaling through the system library.
        QVERIFY(os.find("SetWindowLongPtrW " + hexOf(window.GetHandle()) + ", -21") >= 0);
        QVERIFY(os.find("LoadLibraryA User32.dll") >= 0);
        QVERIFY(os.find("GetProcAddress EnableNonClientDpiScaling") >= 0);
        // The function is looked up at run time, so three things are checked: it was found, it was
        // called once for this window, and the library loaded for the lookup was released once.
        QCOMPARE(os.count("EnableNonClientDpiScaling " + hexOf(window.GetHandle())), 1);
        QCOMPARE(os.count("FreeLibrary"), 1);
    }

    // With the lookup failing, the window must still open, the call must be left out and the
    // library must still be released.
    void skipsNonClientScalingWhereTheSystemLacksIt()
    {
        FakeWin32 &os = fakeWin32();
        os.hasNonClientDpiScaling = false;
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        QCOMPARE(os.count("EnableNonClientDpiScaling"), 0);
        QCOMPARE(os.count("FreeLibrary"), 1);
    }

    // The two columns are opposites, since the registry value says "light" and the window
    // attribute says "dark": 0 in the registry leads to 1 on the title bar.
    void titleBarFollowsTheAppsTheme_data()
    {
        QTest::addColumn<int>("lightTheme"); // -1: the value is missing
        QTest::addColumn<int>("dark");       // -1: the title bar is left alone
        QTest::newRow("dark applications") << 0 << 1;
        QTest::newRow("light applications") << 1 << 0;
        QTest::newRow("no value") << -1 << -1;
    }
    void titleBarFollowsTheAppsTheme()
    {
        QFETCH(int, lightTheme);
        QFETCH(int, dark);
        FakeWin32 &os = fakeWin32();
        // For -1 the optional stays empty, which makes the fake answer as if the registry value
        // did not exist.
        if (lightTheme >= 0)
            os.appsUseLightTheme = static_cast<Dword>(lightTheme);
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        QVERIFY(
            os.find("RegGetValueW HKEY_CURRENT_USER, Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                    "Personalize, AppsUseLightTheme, 16") >= 0);
        // Common start of both expected lines. The attribute's new value and its size of 4 bytes
        // are appended below.
        const std::string attribute = "DwmSetWindowAttribute " + hexOf(window.GetHandle()) + ", 20, ";
        // Without a registry value there is no title bar colour to switch, so this row ends here
        // and skips the change of theme below.
        if (dark < 0) {
            QCOMPARE(os.count("DwmSetWindowAttribute"), 0);
            return;
        }
        QCOMPARE(os.count(attribute + std::to_string(dark) + ", 4"), 1);

        // Windows switches between light and dark applications and says so.
        os.appsUseLightTheme = lightTheme == 0 ? 1u : 0u;
        // The host has to read the registry again on this message. In the row that starts with 0
        // the value is now 1, so the dark attribute must be set to 0; that line was not logged at
        // opening, hence the count of exactly one.
        QCOMPARE(os.send(window.GetHandle(), kWmDwmColorizationColorChanged), Lresult(0));
        QCOMPARE(os.count(attribute + std::to_string(1 - dark) + ", 4"), 1);
    }

    // The rectangle sent with the DPI message runs from 100, 50 to 2020, 1130, so the expected
    // size is 2020 - 100 = 1920 by 1130 - 50 = 1080. The last row's 0x0200 appears in the log in
    // decimal, as 512.
    void windowMessages_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<std::string>("expected"); // the call the message leads to, on the window "W"
        QTest::newRow("moved to another DPI")
            << unsigned(kWmDpiChanged) << std::string("SetWindowPos W, 0x0, 100, 50, 1920, 1080, 20");
        QTest::newRow("resized") << unsigned(kWmSize)
                                 << std::string("MoveWindow " + kView + ", 0, 0, 1280, 720, 1");
        QTest::newRow("activated") << unsigned(kWmActivate) << std::string("SetFocus " + kView);
        QTest::newRow("anything else") << 0x0200u << std::string("DefWindowProcW W, 512");
    }
    void windowMessages()
    {
        QFETCH(unsigned, message);
        QFETCH(std::string, expected);
        FakeWin32 &os = fakeWin32();
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        const std::string handle = hexOf(window.GetHandle());
        // Looks for the placeholder only after the first space, so the W that ends a name such as
        // DefWindowProcW is passed over. Rows that name the view instead of the window have no
        // such W and stay as they are.
        const std::size_t at = expected.find('W', expected.find(' '));
        if (at != std::string::npos && expected[at - 1] == ' ')
            expected.replace(at, 1, handle);
        // Goes along with each row's message, though it is meant for the DPI one. The fake
        // delivers synchronously, so a local is enough. The resize row still expects 1280 by 720,
        // the size at opening, and nothing taken from this rectangle.
        Rect suggested{100, 50, 2020, 1130};
        // Opening the window already logs MoveWindow and SetFocus for the view. Searching from the
        // start would find those and pass even if the message had no effect.
        const int before = static_cast<int>(os.calls.size());
        os.send(window.GetHandle(), message, 0, reinterpret_cast<Lparam>(&suggested));
        QVERIFY2(os.find(expected, before) >= 0, os.dump().c_str());
        // Every message is offered to the engine first.
        QCOMPARE(
            fakeEngine().count("selvane_view_controller_handle_top_level_message " + std::to_string(message)),
            1);
    }

    // An answer from the engine ends the handling of a message; without one the host goes on with
    // its own.
    void theEngineAnswersMessagesItHandles()
    {
        FakeWin32 &os = fakeWin32();
        FakeEngine &engine = fakeEngine();
        // Any value other than 0 would do: it must differ from what the host's own handling
        // returns, so that the result shows who answered.
        engine.handles[kWmSize] = 42;
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        const int before = static_cast<int>(os.calls.size());
        QCOMPARE(os.send(window.GetHandle(), kWmSize), Lresult(42));
        // The search covers only calls made after opening, where the view was legitimately moved;
        // -1 means the host did not lay it out again.
        QCOMPARE(os.find("MoveWindow", before), -1);

        // A font change reloads the engine's fonts and goes on to the window's own handling.
        QCOMPARE(os.send(window.GetHandle(), kWmFontChange), Lresult(0));
        QCOMPARE(engine.count("selvane_engine_reload_system_fonts"), 1);
        QVERIFY(os.find("DefWindowProcW " + hexOf(window.GetHandle()) + ", 29", before) >= 0);
    }

    // Destroying the window delivers WM_DESTROY before DestroyWindow returns, which enters Close()
    // a second time. The inner call must find nothing left to destroy, or the window and the
    // controller would be released twice.
    void closeDestroysTheWindowOnceAndPostsQuit()
    {
        FakeWin32 &os = fakeWin32();
        FakeEngine &engine = fakeEngine();
        EngineWindow window(project());
        QVERIFY(window.Open(L"halvora", {10, 10}, {1280, 720}));
        window.SetQuitWhenClosed(true);
        // The engine, shutting down, still sends its host a message: it must not reach the old controller.
        engine.duringShutdown = [&] { os.send(os.firstTopLevel, kWmSize); };
        window.Close();
        // Counting goes by prefix, so a "DestroyWindow failed" line would be included here too.
        // The separate count below tells such a failure apart from a second successful call.
        QCOMPARE(os.count("DestroyWindow"), 1);
        QCOMPARE(os.count("DestroyWindow failed"), 0);
        QCOMPARE(os.count("PostQuitMessage 0"), 1);
        QCOMPARE(engine.count("selvane_view_controller_destroy"), 1);
        // The hook above sends WM_SIZE while the controller is being destroyed. The host normally
        // offers each message to the engine, so it must have let go of its controller before
        // starting to destroy it.
        QCOMPARE(engine.messagesToDeadController, 0);
        QCOMPARE(engine.controllersAlive, 0);
        QCOMPARE(window.GetHandle(), Hwnd(nullptr));
        // The object still lives: the class stays until it goes.
        QCOMPARE(os.count("UnregisterClassW"), 0);
    }

    // The class is tied to the number of window objects, not of open windows: an object whose
    // window is already closed still keeps it registered.
    void classIsRegisteredOnceAndGoesWithTheLastWindowObject()
    {
        FakeWin32 &os = fakeWin32();
        // Both objects exist before either opens, so neither the second constructor nor the second
        // Open may register the class again.
        auto first = std::make_unique<EngineWindow>(project());
        auto second = std::make_unique<EngineWindow>(project());
        QVERIFY(first->Open(L"halvora", {10, 10}, {1280, 720}));
        QVERIFY(second->Open(L"halvora", {10, 10}, {1280, 720}));
        QCOMPARE(os.count("RegisterClassW"), 1);
        // The user closes the first: its WM_DESTROY leaves the class, which the second still uses.
        os.send(first->GetHandle(), kWmClose);
        QCOMPARE(os.count("UnregisterClassW"), 0);
        // The window of this object is already gone through WM_CLOSE, so its destructor must not
        // destroy it again; the "DestroyWindow failed" count further down checks that.
        first.reset();
        QCOMPARE(os.count("UnregisterClassW"), 0);
        QVERIFY(Win32Window::ClassRegistered());
        second.reset();
        QCOMPARE(os.count("UnregisterClassW APP_HOST_WIN32_WINDOW, 0x0"), 1);
        QCOMPARE(os.count("DestroyWindow failed"), 0);
        QVERIFY(os.windows.empty());
        // A new window after that registers the class again.
        EngineWindow third(project());
        QVERIFY(third.Open(L"halvora", {10, 10}, {1280, 720}));
        // The log covers the whole test, so the total is 2: one registration for the first pair
        // and one for this window.
        QCOMPARE(os.count("RegisterClassW"), 2);
    }

    // The program path is dropped, and each remaining argument keeps its place even when it is
    // empty or cannot be converted: "ok", an invalid text and "end" give "ok", "" and "end", so
    // later arguments do not move up.
    void commandLineArguments_data()
    {
        QTest::addColumn<bool>("splits");
        QTest::addColumn<std::vector<std::wstring>>("commandLine");
        QTest::addColumn<std::vector<std::string>>("arguments");
        const std::wstring program = L"C:\\Selvane\\halvora.exe";
        QTest::newRow("program alone")
            << true << std::vector<std::wstring>{program} << std::vector<std::string>{};
        // The last element is given as two UTF-16 units, as Windows delivers it, since wchar_t is
        // wider on Linux and a literal would hold one unit. D83C and DF75 combine to U+1F375,
        // which is F0 9F 8D B5 in UTF-8.
        QTest::newRow("texts in UTF-8")
            << true
            << std::vector<std::wstring>{program,
                                         L"na\u00efve",
                                         L"a b",
                                         L"",
                                         {wchar_t(0xD83C), wchar_t(0xDF75)}}
            << std::vector<std::string>{"na\xc3\xafve", "a b", "", "\xf0\x9f\x8d\xb5"};
        // A high surrogate without its low half: not valid UTF-16.
        QTest::newRow("invalid element")
            << true
            << std::vector<std::wstring>{program, L"ok", std::wstring(1, wchar_t(0xD800)) + L"x", L"end"}
            << std::vector<std::string>{"ok", "", "end"};
        QTest::newRow("split fails") << false << std::vector<std::wstring>{} << std::vector<std::string>{};
    }
    void commandLineArguments()
    {
        QFETCH(bool, splits);
        QFETCH(std::vector<std::wstring>, commandLine);
        QFETCH(std::vector<std::string>, arguments);
        FakeWin32 &os = fakeWin32();
        // An empty optional stands for a failed split, which is different from a split that yields
        // an empty list.
        if (splits)
            os.commandLine = commandLine;
        else
            os.commandLine.reset();
        QCOMPARE(listOf(CommandLineArguments()), listOf(arguments));
        QCOMPARE(os.count("CommandLineToArgvW the command line"), 1);
        // The array from a successful split belongs to the caller and must be freed once; after a
        // failure there is nothing to free.
        QCOMPARE(os.count("LocalFree"), splits ? 1 : 0);
    }

    void executableFolder_data()
    {
        QTest::addColumn<std::wstring>("modulePath");
        QTest::addColumn<std::string>("folder");
        QTest::newRow("short") << std::wstring(L"C:\\Selvane\\halvora.exe") << std::string("C:\\Selvane");
        // The full path comes to 320 characters, beyond the 260 of MAX_PATH, so a fixed buffer of
        // that size would cut it short. The accented letter also checks the conversion: one UTF-16
        // unit becomes the two bytes C3 A9.
        const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\caf\u00e9";
        QTest::newRow("longer than MAX_PATH")
            << deep + L"\\halvora.exe" << "C:\\" + std::string(300, 'd') + "\\caf\xc3\xa9";
    }
    void executableFolder()
    {
        QFETCH(std::wstring, modulePath);
        QFETCH(std::string, folder);
        fakeWin32().modulePath = modulePath;
        QCOMPARE(ExecutableFolder(), folder);
    }

    // Each step is tried only if the one before leaves a need for it: attach to the parent's
    // console, else ask for a debugger, else create a console, then reopen the streams. The
    // expected lists show where each case stops.
    void consoleRules_data()
    {
        QTest::addColumn<bool>("attaches");
        QTest::addColumn<bool>("debugger");
        QTest::addColumn<bool>("allocates");
        QTest::addColumn<bool>("reopens");
        QTest::addColumn<std::vector<std::string>>("expected");
        const std::vector<std::string> none;
        QTest::newRow("started from a console")
            << true << true << true << true << std::vector<std::string>{"AttachConsole -1"};
        QTest::newRow("double-clicked") << false << false << true << true
                                        << std::vector<std::string>{"AttachConsole -1", "IsDebuggerPresent"};
        QTest::newRow("under a debugger") << false << true << true << true
                                          << std::vector<std::string>{"AttachConsole -1",
                                                                      "IsDebuggerPresent",
                                                                      "AllocConsole",
                                                                      "ReopenStandardStream stdout CONOUT$",
                                                                      "ReopenStandardStream stderr CONOUT$",
                                                                      "SyncStandardStreams"};
        // Each stream that cannot be reopened falls back to a duplicate on its own descriptor, 1
        // or 2. Failure of the first does not keep the second from being tried, nor the final
        // synchronisation from running.
        QTest::newRow("reopening fails") << false << true << true << false
                                         << std::vector<std::string>{"AttachConsole -1",
                                                                     "IsDebuggerPresent",
                                                                     "AllocConsole",
                                                                     "ReopenStandardStream stdout CONOUT$",
                                                                     "DuplicateStandardOutputTo 1",
                                                                     "ReopenStandardStream stderr CONOUT$",
                                                                     "DuplicateStandardOutputTo 2",
                                                                     "SyncStandardStreams"};
        QTest::newRow("no console to be had")
            << false << true << false << true
            << std::vector<std::string>{"AttachConsole -1", "IsDebuggerPresent", "AllocConsole"};
    }
    void consoleRules()
    {
        QFETCH(bool, attaches);
        QFETCH(bool, debugger);
        QFETCH(bool, allocates);
        QFETCH(bool, reopens);
        QFETCH(std::vector<std::string>, expected);
        FakeWin32 &os = fakeWin32();
        os.attachConsole = attaches;
        os.debuggerPresent = debugger;
        os.allocConsole = allocates;
        os.reopenOutput = os.reopenError = reopens;
        SetUpConsole();
        // Compares the entire log, so an additional call or a different order fails too. This
        // works because no window is opened here and init() has just emptied the log.
        QVERIFY2(os.calls == expected, os.dump().c_str());
        // The engine's streams are resynchronised only for a newly created console. Reopening does
        // not enter into it: the row where it fails still expects one call.
        const bool created = !attaches && debugger && allocates;
        QCOMPARE(fakeEngine().count("selvane_resync_output_streams"), created ? 1 : 0);
    }

    // Drives the whole program from start to return through a scripted loop: a frame, an
    // activation, then the user's close. The steps must be queued beforehand, because
    // RunWindowsHost() returns only when the loop has ended.
    void runsUntilTheWindowClosesWithExitCodeZero()
    {
        FakeWin32 &os = fakeWin32();
        FakeEngine &engine = fakeEngine();
        os.modulePath = L"D:\\Till\\halvora.exe";
        os.commandLine = std::vector<std::wstring>{L"D:\\Till\\halvora.exe", L"--demo"};
        os.loop.push_back({nullptr, 0, 0, 0, [&] { engine.produceFrame(); }});
        os.loop.push_back({nullptr, kWmActivate, 1, 0, {}});
        os.loop.push_back({nullptr, kWmClose, 0, 0, {}});
        engine.duringShutdown = [&] { os.send(os.firstTopLevel, kWmActivate); };

        QCOMPARE(RunWindowsHost(), 0);

        // Running out of steps would mean the loop did not stop at the quit message, so the 0
        // above would prove little.
        QVERIFY2(!os.loopRanDry, os.dump().c_str());
        QCOMPARE(os.find("AttachConsole"), 0);
        const int com = os.find("CoInitializeEx 2");
        const int create = os.find("CreateWindowExW");
        const int show = os.find("ShowWindow");
        const int destroy = os.find("DestroyWindow");
        const int quit = os.find("PostQuitMessage 0");
        const int uninit = os.find("CoUninitialize");
        const int unregister = os.find("UnregisterClassW");
        // A call that is missing has index -1, so the strictly rising chain also proves that each
        // one was made. The class goes last, which means the window object outlives the COM
        // shutdown.
        QVERIFY2(com > 0 && com < create && create < show && show < destroy && destroy < quit &&
                     quit < uninit && uninit < unregister,
                 os.dump().c_str());
        QCOMPARE(os.count("DestroyWindow"), 1);
        QCOMPARE(os.count("UnregisterClassW"), 1);
        // Two of the three steps are messages; the frame is an action and is not translated.
        QCOMPARE(os.count("TranslateMessage"), 2);
        QVERIFY(os.errorLines.empty());
        // The data folder beside the executable.
        QCOMPARE(engine.assetsPath, std::string("D:\\Till\\data\\assets"));
        QCOMPARE(engine.icuDataPath, std::string("D:\\Till\\data\\icudtl.dat"));
        QCOMPARE(engine.appLibraryPath, std::string("D:\\Till\\data\\app.dll"));
        QCOMPARE(listOf(engine.arguments), QStringList{QStringLiteral("--demo")});
        QCOMPARE(engine.controllersAlive, 0);
        QCOMPARE(engine.messagesToDeadController, 0);
    }

    // The column selects which single stage fails. Engine and view controller failures share one
    // error line, while the other two end silently.
    void failuresEndWithExitCodeOne_data()
    {
        QTest::addColumn<int>("failure"); // 0 engine, 1 view controller, 2 view, 3 window
        QTest::addColumn<bool>("saysSo");
        QTest::newRow("engine not created") << 0 << true;
        QTest::newRow("view controller not created") << 1 << true;
        QTest::newRow("no view") << 2 << false;
        QTest::newRow("window not created") << 3 << false;
    }
    void failuresEndWithExitCodeOne()
    {
        QFETCH(int, failure);
        QFETCH(bool, saysSo);
        FakeWin32 &os = fakeWin32();
        FakeEngine &engine = fakeEngine();
        engine.createFails = failure == 0;
        engine.controllerFails = failure == 1;
        engine.viewMissing = failure == 2;
        os.createWindowFails = failure == 3;

        QCOMPARE(RunWindowsHost(), 1);

        QCOMPARE(os.errorLines, saysSo ? std::vector<std::string>{"Failed to create view controller."}
                                       : std::vector<std::string>{});
        QCOMPARE(os.count("GetMessageW"), 0);
        QCOMPARE(os.count("ShowWindow"), 0);
        QCOMPARE(os.count("CoUninitialize"), 0);
        // Whatever was created is gone: the window, the engine, the class.
        QCOMPARE(os.count("DestroyWindow"), failure == 3 ? 0 : 1);
        QVERIFY(os.windows.empty());
        QCOMPARE(engine.controllersAlive, 0);
        QCOMPARE(engine.enginesAlive, 0);
        // Registration comes before creation of the window, so the class has to be removed even
        // when no window came about.
        QCOMPARE(os.count("UnregisterClassW"), 1);
    }
};

// No application object is created: the windows and the engine are fakes, and QtTest needs neither
// a display nor an event loop here.
QTEST_APPLESS_MAIN(TestWindowsHost)
#include "test_windows_host.moc"
