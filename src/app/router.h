#pragma once

#include "widgets/sidebar_section.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace selvane {

class CartService;
class DashboardScreen;
class Navigator;

// Which page shows what the user asked for. The screens only say what was asked (signed in, a section
// chosen, logout); the router answers by changing the pages of the navigator, so that no screen needs to
// know another:
// - signed in: the shell on the dashboard replaces the sign-in screen;
// - a section chosen on the shell: "Order" opens the order page above the shell, any other section is
//   shown in the shell (the section already shown is only read again);
// - a section chosen on the order page: the page closes and the shell shows that section;
// - logout, anywhere: a new sign-in screen replaces every page; with items in the cart, only once the
//   cashier has agreed to drop them.
// Sections that only administrators may use are ignored for anybody else.
// The cart being taken belongs to the signed-in session, not to the order page: closing the page for
// another section keeps it for the page's next opening; logging out drops it, and every sign-in starts
// with an empty one.
class Router : public QObject
{
    Q_OBJECT

public:
    explicit Router(Navigator *navigator, QObject *parent = nullptr);

    // A new sign-in screen, alone on the stack.
    void showSignIn();
    // The shell on the dashboard, alone on the stack.
    void showShell();

    // The content that shows `section` inside the shell. The order section is a page of its own and has
    // none here; a section without content would show an empty area under its title.
    static QWidget *sectionContent(SidebarSection section);

private:
    void chooseSection(DashboardScreen *shell, SidebarSection section);
    // Reads again what the shell shows (the dashboard's figures, the order history).
    void reloadShown(DashboardScreen *shell);
    QCoro::Task<> openOrderPage(QPointer<DashboardScreen> shell);
    QCoro::Task<> logout(QPointer<QWidget> page);

    Navigator *m_navigator;
    // The session's cart; none while nobody is signed in.
    std::shared_ptr<CartService> m_cart;
};

} // namespace selvane
