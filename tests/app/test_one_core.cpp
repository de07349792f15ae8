// One copy of the core in the process. This executable links the core before the application library, the
// order that used to give it a copy of its own beside the one inside the application library. On Linux the
// dynamic linker papers over much of such a second copy (the executable's definitions take the place of the
// library's), so the test also asks where each function comes from.

#include "support/shell_fixture.h"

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

#include <dlfcn.h>

using namespace selvane;
using selvane::test::Shell;

namespace {
// The file that holds the code at `address`.
QString fileOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

template <typename F> const void *address(F f) { return reinterpret_cast<const void *>(f); }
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
        QCOMPARE(fileOf(here), QStringLiteral("libselvane_core.so"));

        Dl_info appInfo{};
        QVERIFY(dladdr(address(&applicationDisplayName), &appInfo));
        void *app = dlopen(appInfo.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        QVERIFY(app);
        const void *there = dlsym(app, symbol.constData());
        dlclose(app);
        QVERIFY(there);
        QCOMPARE(fileOf(there), QStringLiteral("libselvane_core.so"));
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
