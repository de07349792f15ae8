#pragma once

#include "widgets/sidebar_section.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace selvane {

class DashboardContent;
class SidebarDrawer;
class TitleBar;

// The back-office shell: a title bar, one section's content and the slide-out sidebar. "Order" opens the
// order page above it; the shell's own section does not change meanwhile.
class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardScreen(QWidget *parent = nullptr);

    SidebarSection section() const { return m_state.section; }
    void selectSection(SidebarSection section);
    void logout();

    void openSidebar();
    SidebarDrawer *drawer() const { return m_drawer; }
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State
    {
        SidebarSection section = SidebarSection::dashboard;
        // The dashboard content while the dashboard section is on screen.
        QPointer<DashboardContent> dashboardContent;
        bool narrow = false;
        bool compact = false;
    };

    QCoro::Task<> openOrderPage();
    void refresh();

    State m_state;
    TitleBar *m_titleBar;
    QWidget *m_contentArea;
    QVBoxLayout *m_contentLayout;
    QWidget *m_content = nullptr;
    SidebarSection m_contentSection = SidebarSection::dashboard;
    SidebarDrawer *m_drawer;
};

} // namespace selvane
