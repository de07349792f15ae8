#include "screens/dashboard/dashboard_screen.h"

#include "app/async.h"
#include "app/navigator.h"
#include "screens/dashboard/dashboard_content.h"
#include "screens/history/order_history_content.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_screen.h"
#include "screens/products/product_list_content.h"
#include "screens/settings/settings_content.h"
#include "screens/users/user_management_content.h"
#include "services/auth_service.h"
#include "widgets/sidebar.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

namespace selvane {

namespace {
// The content of a back-office section; the order page is pushed above the shell instead.
QWidget *makeContent(SidebarSection section)
{
    switch (section) {
    case SidebarSection::dashboard: return new DashboardContent;
    case SidebarSection::history: return new OrderHistoryContent;
    case SidebarSection::products: return new ProductListContent;
    case SidebarSection::users: return new UserManagementContent;
    case SidebarSection::settings: return new SettingsContent;
    case SidebarSection::order: break;
    }
    auto *content = new QWidget;
    content->setObjectName(sectionInfo(section).name + QStringLiteral("Content"));
    return content;
}
} // namespace

DashboardScreen::DashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(QString(), true, this);
    column->addWidget(m_titleBar);
    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentLayout = new QVBoxLayout(m_contentArea);
    column->addWidget(m_contentArea, 1);

    auto *sidebar = new Sidebar(
        m_state.section, [this](SidebarSection s) { selectSection(s); }, [this] { logout(); });
    m_drawer = new SidebarDrawer(sidebar, this);
    connect(m_titleBar, &TitleBar::menuRequested, this, &DashboardScreen::openSidebar);

    m_content = makeContent(m_state.section);
    m_contentSection = m_state.section;
    m_state.dashboardContent = qobject_cast<DashboardContent *>(m_content);
    m_contentLayout->addWidget(m_content);
    refresh();
}

void DashboardScreen::openSidebar() { m_drawer->open(); }

void DashboardScreen::selectSection(SidebarSection section)
{
    if (m_drawer->isOpen())
        m_drawer->close();
    if (!sectionAllowed(section, AuthService::currentUser()))
        return;
    if (section == SidebarSection::order) {
        runDetached(openOrderPage());
        return;
    }
    if (section == SidebarSection::dashboard && m_state.section == SidebarSection::dashboard
        && m_state.dashboardContent) {
        m_state.dashboardContent->loadSalesSummary();
        return;
    }
    m_state.section = section;
    refresh();
}

QCoro::Task<> DashboardScreen::openOrderPage()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<DashboardScreen> self(this);
    const std::optional<QVariant> result = co_await nav->push(new OrderScreen);
    // No result: the whole stack was replaced (logout) and this screen is on its way out.
    if (!self || !result)
        co_return;
    if (result->isValid()) {
        selectSection(SidebarSection(result->toInt()));
        co_return;
    }
    if (m_state.section == SidebarSection::dashboard && m_state.dashboardContent)
        m_state.dashboardContent->loadSalesSummary();
}

void DashboardScreen::logout()
{
    if (m_drawer->isOpen())
        m_drawer->close();
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new LoginScreen);
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = window()->size();
    m_state.narrow = size.width() < 600;
    m_state.compact = size.height() < 600 || size.width() < 400;
    refresh();
}

void DashboardScreen::refresh()
{
    m_titleBar->setTitle(sectionInfo(m_state.section).title);
    if (m_contentSection != m_state.section) {
        m_contentLayout->removeWidget(m_content);
        m_content->deleteLater();
        m_content = makeContent(m_state.section);
        m_contentSection = m_state.section;
        m_state.dashboardContent = qobject_cast<DashboardContent *>(m_content);
        m_contentLayout->addWidget(m_content);
    }
    const int margin = m_state.narrow ? 8 : 24;
    m_contentLayout->setContentsMargins(margin, margin, margin, margin);
    m_drawer->sidebar()->setHighlighted(m_state.section);
    m_drawer->sidebar()->setCompact(m_state.compact);
}

} // namespace selvane
