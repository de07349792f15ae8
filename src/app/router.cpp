/*
 * Answers the signals of the sign-in screen, the shell and the order page by replacing, pushing or
 * popping navigator pages. Signing in leads to showShell(); from there chooseSection() either
 * changes the shell's content or opens the order page, and a section picked on that page comes
 * back through chooseSection(). The cart is dropped in showSignIn() and made anew in showShell(),
 * which must therefore run before an order page is opened. Both coroutines check their QPointers
 * after a wait, since the router or a page may have been destroyed by then.
 */
#include "app/router.h"

#include "screens/dashboard/dashboard_content.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/history/order_history_content.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_screen.h"
#include "screens/products/product_list_content.h"
#include "screens/settings/settings_content.h"
#include "screens/users/user_management_content.h"
#include "services/auth_service.h"
#include "services/cart_service.h"
#include "services/fire_and_forget.h"
#include "ui/navigator.h"
#include "ui/show_dialog.h"
#include "widgets/backoffice_kit.h"

namespace selvane {

Router::Router(Navigator *navigator, QObject *parent) : QObject(parent), m_navigator(navigator) {}

// The widgets are created without a parent, so the caller must see to their ownership. With no
// default label, compilers can warn when a new section lacks a case.
QWidget *Router::sectionContent(SidebarSection section)
{
    switch (section) {
    case SidebarSection::dashboard: return new DashboardContent;
    case SidebarSection::history: return new OrderHistoryContent;
    case SidebarSection::products: return new ProductListContent;
    case SidebarSection::users: return new UserManagementContent;
    case SidebarSection::settings: return new SettingsContent;
    case SidebarSection::order: break;
    }
    return nullptr;
}

void Router::showSignIn()
{
    m_cart.reset();
    auto *login = new LoginScreen;
    connect(login, &LoginScreen::signedIn, this, &Router::showShell);
    m_navigator->replaceAll(login);
}

QCoro::Task<> Router::logout(QPointer<QWidget> page)
{
    // No cart or 0 items goes straight to the sign-in screen; with 3 items the cashier is asked
    // first.
    const qint64 items = m_cart ? m_cart->itemCount() : 0;
    if (items > 0 && page) {
        QPointer<Router> self(this);
        QPointer<QDialog> box = kit::confirmDialog(
            page, tr("Logout"), tr("Keranjang berisi %1 item. Keluar dan kosongkan?").arg(items),
            QStringLiteral("logoutConfirmDialog"), tr("Batal"), tr("Keluar"));
        // co_await binds tighter than ==, so the dialog's result code is compared first; the box
        // must also have survived the wait.
        const bool confirmed = co_await showDialog(box) == QDialog::Accepted && box;
        if (box)
            box->deleteLater();
        // The page may have gone meanwhile (another logout); a cancelled question keeps the cart as it is.
        if (!self || !page || !confirmed)
            co_return;
    }
    showSignIn();
}

void Router::showShell()
{
    m_cart = std::make_shared<CartService>();
    auto *shell = new DashboardScreen;
    shell->showSection(SidebarSection::dashboard, sectionContent(SidebarSection::dashboard));
    connect(shell, &DashboardScreen::sectionChosen, this,
            [this, shell](SidebarSection section) { chooseSection(shell, section); });
    connect(shell, &DashboardScreen::logoutRequested, this,
            [this, shell] { fireAndForget(logout(shell), QStringLiteral("Logout")); });
    m_navigator->replaceAll(shell);
}

void Router::chooseSection(DashboardScreen *shell, SidebarSection section)
{
    // Also covers sections handed back by the order page, checked against the user signed in at
    // that moment.
    if (!sectionAllowed(section, AuthService::currentUser()))
        return;
    if (section == SidebarSection::order) {
        fireAndForget(openOrderPage(shell), QStringLiteral("Order page"));
        return;
    }
    if (section == shell->section()) {
        reloadShown(shell);
        return;
    }
    shell->showSection(section, sectionContent(section));
}

void Router::reloadShown(DashboardScreen *shell)
{
    // The sales made on the order page meanwhile are in the list the shell shows, whether or not the store
    // server has them yet.
    if (auto *history = qobject_cast<OrderHistoryContent *>(shell->content()))
        history->loadOrders();
    else
        shell->reloadSummary();
}

QCoro::Task<> Router::openOrderPage(QPointer<DashboardScreen> shell)
{
    // The page shares the session's cart, so items remain when the page closes.
    auto *page = new OrderScreen(m_cart);
    // The top() check keeps a late or repeated choice from popping some other page.
    connect(page, &OrderScreen::sectionChosen, this, [this, page](SidebarSection section) {
        // The section goes back to the shell, which shows it once the page is closed.
        if (sectionAllowed(section, AuthService::currentUser()) && m_navigator->top() == page)
            m_navigator->pop(QVariant(int(section)));
    });
    connect(page, &OrderScreen::logoutRequested, this,
            [this, page] { fireAndForget(logout(page), QStringLiteral("Logout")); });

    QPointer<Router> self(this);
    const std::optional<QVariant> result = co_await m_navigator->push(page);
    // No result: the whole stack was replaced (logout) and the shell is on its way out.
    if (!self || !shell || !result)
        co_return;
    // A valid result carries a section number. If the shell shows the history and history is
    // picked on the order page, chooseSection() finds the same section and reloads it. An invalid
    // result means the page closed without a choice, so the shown section is just reloaded.
    if (result->isValid())
        chooseSection(shell, SidebarSection(result->toInt()));
    else
        reloadShown(shell);
}

} // namespace selvane
