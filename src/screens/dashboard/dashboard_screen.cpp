/*
 * Keeps one section on screen. showSection() records the section and its content in the state, and
 * refresh() copies that state to the title and the sidebar highlight. A choice in the sidebar only
 * closes it and goes out as a signal; the content changes when showSection() is called.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "screens/dashboard/dashboard_content.h"
#include "ui/title_bar.h"
#include "widgets/connection_indicator.h"
#include "widgets/sidebar.h"

namespace selvane {

DashboardScreen::DashboardScreen(QWidget *parent)
    : PageShell(sectionInfo(SidebarSection::dashboard).title, ContentMargin::Adaptive, parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    titleBar()->addTrailing(new ConnectionIndicator);
    // Must exist before refresh() below, which sets its highlight.
    m_sidebar = new Sidebar(m_state.section);
    m_sidebar->attachTo(this);
    connect(m_sidebar, &Sidebar::sectionChosen, this, &DashboardScreen::selectSection);
    connect(m_sidebar, &Sidebar::logoutRequested, this, &DashboardScreen::logout);
    refresh();
}

void DashboardScreen::selectSection(SidebarSection section)
{
    closeSidebar();
    Q_EMIT sectionChosen(section);
}

void DashboardScreen::logout()
{
    closeSidebar();
    Q_EMIT logoutRequested();
}

void DashboardScreen::showSection(SidebarSection section, QWidget *content)
{
    if (!content) {
        content = new QWidget;
        content->setObjectName(sectionInfo(section).name + QStringLiteral("Content"));
    }
    m_state.section = section;
    // Content of another type gives null here, so reloadSummary() then does nothing.
    m_state.dashboardContent = qobject_cast<DashboardContent *>(content);
    setContent(content);
    refresh();
}

void DashboardScreen::reloadSummary()
{
    if (m_state.section == SidebarSection::dashboard && m_state.dashboardContent)
        m_state.dashboardContent->loadSalesSummary();
}

void DashboardScreen::refresh()
{
    setTitle(sectionInfo(m_state.section).title);
    m_sidebar->setHighlighted(m_state.section);
}

} // namespace selvane
