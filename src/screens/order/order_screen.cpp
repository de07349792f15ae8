#include "screens/order/order_screen.h"

#include "app/navigator.h"
#include "screens/order/order_content.h"
#include "screens/login/login_screen.h"
#include "services/auth_service.h"
#include "widgets/sidebar.h"
#include "widgets/receipt_printer.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

namespace selvane {

OrderScreen::OrderScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(sectionInfo(SidebarSection::order).title, true, this);
    column->addWidget(m_titleBar);
    // The order content (menu and cart) fills this area.
    m_content = new OrderContent(std::make_shared<PlatformReceiptPrinter>(), this);
    column->addWidget(m_content, 1);

    auto *sidebar = new Sidebar(
        SidebarSection::order, [this](SidebarSection s) { selectSection(s); }, [this] { logout(); });
    m_drawer = new SidebarDrawer(sidebar, this);
    connect(m_titleBar, &TitleBar::menuRequested, this, &OrderScreen::openSidebar);
}

void OrderScreen::openSidebar() { m_drawer->open(); }

void OrderScreen::selectSection(SidebarSection section)
{
    m_drawer->close();
    if (section == SidebarSection::order || !sectionAllowed(section, AuthService::currentUser()))
        return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop(QVariant(int(section)));
}

void OrderScreen::logout()
{
    m_drawer->close();
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new LoginScreen);
}

void OrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = window()->size();
    m_drawer->sidebar()->setCompact(size.height() < 600 || size.width() < 400);
}

} // namespace selvane
