/*
 * Builds the order page from the menu and cart content, a connection indicator in the title bar
 * and a sidebar attached on top. The sidebar's signals end in two methods that close it and then
 * emit the page's own signals.
 */
#include "screens/order/order_screen.h"

#include "screens/order/order_content.h"
#include "widgets/receipt_printer.h"
#include "ui/title_bar.h"
#include "widgets/connection_indicator.h"
#include "widgets/sidebar.h"

namespace selvane {

OrderScreen::OrderScreen(std::shared_ptr<CartService> cart, QWidget *parent)
    : PageShell(sectionInfo(SidebarSection::order).title, ContentMargin::None, parent)
{
    setObjectName(QStringLiteral("orderScreen"));
    titleBar()->addTrailing(new ConnectionIndicator);
    // The order content (menu and cart) fills this area.
    setContent(new OrderContent(std::make_shared<PlatformReceiptPrinter>(), std::move(cart)));

    m_sidebar = new Sidebar(SidebarSection::order);
    m_sidebar->attachTo(this);
    connect(m_sidebar, &Sidebar::sectionChosen, this, &OrderScreen::selectSection);
    connect(m_sidebar, &Sidebar::logoutRequested, this, &OrderScreen::logout);
}

void OrderScreen::selectSection(SidebarSection section)
{
    // Closed before anything is emitted, since a receiver may close this page in response.
    closeSidebar();
    if (section != SidebarSection::order)
        Q_EMIT sectionChosen(section);
}

void OrderScreen::logout()
{
    closeSidebar();
    Q_EMIT logoutRequested();
}

} // namespace selvane
