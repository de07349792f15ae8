// One copy of the core in the process. This executable links the core before the application library, the
// order that used to give it a copy of its own beside the one inside the application library. On Linux the
// dynamic linker papers over much of such a second copy (the executable's definitions take the place of the
// library's), so the test also asks where each function comes from.

#include "shell_fixture.h"

#include "app/app_info.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "widgets/sidebar.h"

#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace selvane;
using selvane::test::Shell;

namespace {
template <typename F> const void *address(F f) { return reinterpret_cast<const void *>(f); }

#ifdef Q_OS_WIN
const QString kCoreFile = QStringLiteral("selvane_core.dll");

HMODULE moduleOf(const void *address)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

// The file that holds the code at `address`.
QString fileOf(const void *address)
{
    HMODULE module = moduleOf(address);
    wchar_t name[MAX_PATH];
    const DWORD length = module ? GetModuleFileNameW(module, name, MAX_PATH) : 0;
    return length ? QFileInfo(QString::fromWCharArray(name, int(length))).fileName() : QString();
}

// Where the library holding `inside` goes for `symbol`: its own definition if it exports one, else the
// address its import table was bound to. Null when it neither defines nor imports it.
const void *resolvedIn(const void *inside, const QByteArray &symbol)
{
    HMODULE module = moduleOf(inside);
    if (!module)
        return nullptr;
    if (FARPROC own = GetProcAddress(module, symbol.constData()))
        return address(own);
    auto *base = reinterpret_cast<const BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    for (auto *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name;
         ++d) {
        const auto *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
        const auto *bound = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (symbol == reinterpret_cast<const char *>(byName->Name))
                return reinterpret_cast<const void *>(bound->u1.Function);
        }
    }
    return nullptr;
}
#else
const QString kCoreFile = QStringLiteral("libselvane_core.so");

// The file that holds the code at `address`.
QString fileOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

// What the library holding `inside` finds for `symbol`, as the dynamic linker resolves it.
const void *resolvedIn(const void *inside, const QByteArray &symbol)
{
    Dl_info info{};
    if (!dladdr(inside, &info))
        return nullptr;
    void *library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    const void *found = dlsym(library, symbol.constData());
    dlclose(library);
    return found;
}
#endif
} // namespace

class TestOneCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where the process-wide objects live: the functions that hold them come from the core library, as
    // this executable calls them and as the application library resolves them (a copy of its own would be
    // found first in it).
    void coreFunctionsComeFromTheCoreLibrary_data()
    {
        QTest::addColumn<const void *>("here");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("clock") << address(&Clock::instance) << QByteArray("_ZN7selvane5Clock8instanceEv");
        QTest::newRow("signed-in user")
            << address(&AuthService::currentUser) << QByteArray("_ZN7selvane11AuthService11currentUserEv");
        QTest::newRow("log") << address(&logLine) << QByteArray("_ZN7selvane7logLineERK7QString");
    }

    void coreFunctionsComeFromTheCoreLibrary()
    {
        QFETCH(const void *, here);
        QFETCH(QByteArray, symbol);
#ifdef Q_OS_WIN
        // A Windows program calls a function of a DLL through a stub of its own: what counts is the address
        // its import table was bound to.
        here = resolvedIn(address(&fileOf), symbol);
        QVERIFY(here);
#endif
        QCOMPARE(fileOf(here), kCoreFile);

        // Looked up from the application library (which holds applicationDisplayName).
#ifdef Q_OS_WIN
        const void *appLibrary = GetModuleHandleW(L"app.dll"); // its base address
#else
        const void *appLibrary = address(&applicationDisplayName);
#endif
        QVERIFY(appLibrary);
        const void *there = resolvedIn(appLibrary, symbol);
        QVERIFY(there);
        QCOMPARE(fileOf(there), kCoreFile);
        QCOMPARE(there, here);
    }

    void signedInUserIsOneForBothTargets()
    {
        Shell s;
        // Set by the application library (the sign-in screen), read here.
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        QVERIFY(AuthService::currentUser());
        QCOMPARE(AuthService::currentUser()->name, QStringLiteral("Administrator"));

        // Set here, read by the application library (the sidebar's footer).
        AuthService::setCurrentUser(UserModel{QStringLiteral("77"), QStringLiteral("Dewi Lestari"),
                                              QStringLiteral("dewi"), QStringLiteral("kasir")});
        auto *shell = s.top<DashboardScreen>();
        shell->openSidebar();
        QCOMPARE(shell->findChild<QLabel *>(QStringLiteral("sidebarUserName"))->text(),
                 QStringLiteral("Dewi Lestari"));
        // The kasir role set here hides the administrator's entries there.
        QVERIFY(!shell->sidebar()->item(SidebarSection::users)->isVisibleTo(shell->sidebar()));
    }

    void logSinkIsOneForBothTargets()
    {
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        // The sink installed here hears a line written by the application library (the sidebar).
        s.env.clearLog();
        test::Db().exec(QStringLiteral("DROP TABLE store_profile"));
        shell->openSidebar();
        QCOMPARE(s.env.logLines().size(), 1);
        QVERIFY(s.env.logLines().first().startsWith(
            QLatin1String("Store profile could not be read for the sidebar")));
    }
};

QTEST_MAIN(TestOneCore)
#include "test_one_core.moc"
