#pragma once

// The whole application in a 1280 x 720 window on the fixture base (a fresh temporary store), as the runner
// builds it.

#include "app/halvora_app.h"
#include "app/main.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/login/login_screen.h"
#include "support/fixture_base.h"
#include "support/widget_driver.h"
#include "ui/navigator.h"
#include "ui/notice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace selvane::test {

class Shell : public FixtureBase
{
public:
    // `beforeLaunch` runs on the fresh store before the application starts (a till that has been used).
    explicit Shell(bool show = true, const std::function<void()> &beforeLaunch = {})
    {
        window.resize(1280, 720);
        if (beforeLaunch)
            beforeLaunch();
        app = selvane::main(0, nullptr);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        if (show) {
            window.show();
            exposed = QTest::qWaitForWindowExposed(&window);
        }
    }

    Navigator *nav() const { return app->navigator(); }
    template <typename T> T *top() const { return qobject_cast<T *>(nav()->top()); }
    template <typename T = QWidget> T *find(const QString &name) const { return window.findChild<T *>(name); }

    // Types the user name and password into the sign-in screen and presses "Login".
    void typeAndLogin(const QString &username, const QString &password)
    {
        auto *login = top<LoginScreen>();
        QVERIFY(login);
        login->usernameEdit()->clear();
        login->passwordEdit()->clear();
        QTest::keyClicks(login->usernameEdit(), username);
        QTest::keyClicks(login->passwordEdit(), password);
        QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("loginButton")), Qt::LeftButton);
    }

    // Signs in and waits for the shell.
    void signIn(const QString &username, const QString &password)
    {
        typeAndLogin(username, password);
        QTRY_VERIFY(top<DashboardScreen>());
    }

    Notice *notice() const { return Notice::find(app); }

    QWidget window;
    HalvoraApp *app = nullptr;
    bool exposed = false;
};

inline QString adminPassword() { return QString::fromLatin1(TestEnv::kAdminPassword); }
inline QString recoveryPin() { return QString::fromLatin1(TestEnv::kRecoveryPin); }

} // namespace selvane::test
