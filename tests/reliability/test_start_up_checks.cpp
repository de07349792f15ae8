// A database file that takes no writes is named on the sign-in screen before anyone takes an order; the
// till still starts, so that history can be read.

#include "read_only_path.h"
#include "screens/shell_fixture.h"

#include "services/database_service.h"
#include "utils/error.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>

using namespace selvane;
using selvane::test::Shell;

class TestStartUpChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writableFileShowsNoWarning()
    {
        Shell s;
        QVERIFY(s.exposed);
        auto *warning = s.find<QLabel>(QStringLiteral("readOnlyWarning"));
        QVERIFY(warning);
        QVERIFY(!warning->isVisible());
    }

    // A till number other than 1 to 9 stops the start with the setting's name, before any screen exists.
    void badTillNumberStopsTheStart()
    {
        test::TestEnv env;
        qputenv("SELVANE_TILL_NUMBER", "12");
        const auto unset = qScopeGuard([] { qunsetenv("SELVANE_TILL_NUMBER"); });
        try {
            delete selvane::main(0, nullptr);
            QFAIL("the till started with till number 12");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("SELVANE_TILL_NUMBER")), qPrintable(e.message()));
        }
    }

    void readOnlyFileIsNamedOnTheSignInScreen()
    {
        std::unique_ptr<test::ReadOnlyPath> readOnly;
        Shell s(true, [&readOnly] {
            // A till that has been used, whose file has since become read-only.
            DatabaseService().getStoreProfile();
            DatabaseService::closeConnection();
            readOnly = std::make_unique<test::ReadOnlyPath>(DatabaseService::databasePath());
        });
        // Before the shell's temporary folder goes, which an immutable file would keep.
        const auto release = qScopeGuard([&readOnly] { readOnly->release(); });
        if (!readOnly->active())
            QSKIP("no way to make a file read-only for this user here");
        QVERIFY(s.exposed);
        auto *warning = s.find<QLabel>(QStringLiteral("readOnlyWarning"));
        QVERIFY(warning);
        QTRY_VERIFY(warning->isVisible());
        QVERIFY(warning->text().contains(QDir::toNativeSeparators(DatabaseService::databasePath())));
        // The store can still be read: the header shows the stored profile, and an administrator signs in.
        QCOMPARE(s.find<QLabel>(QStringLiteral("storeNameLabel"))->text(), QStringLiteral("Selvane Store"));
        s.signIn(QStringLiteral("admin"), QString::fromLatin1(test::TestEnv::kAdminPassword));
    }
};

QTEST_MAIN(TestStartUpChecks)
#include "test_start_up_checks.moc"
