#pragma once

#include "ui/page_shell.h"
#include "widgets/sidebar_section.h"

#include <QPointer>

namespace selvane {

class DashboardContent;
class Sidebar;

// The back-office shell: one section's content under its title, and the sidebar. It says which section
// the user chose and when the user wants to leave; what shows a section (this shell, or the order page
// above it) is for the application's router to decide.
class DashboardScreen : public PageShell
{
    Q_OBJECT

public:
    explicit DashboardScreen(QWidget *parent = nullptr);

    SidebarSection section() const { return m_state.section; }
    Sidebar *sidebar() const { return m_sidebar; }

    // The sidebar's choice: closes the sidebar and asks for the section.
    void selectSection(SidebarSection section);
    // Closes the sidebar and asks to sign out.
    void logout();

    // Shows `section` with `content` (the shell owns it); no content gives the empty area of a section
    // that has none of its own yet.
    void showSection(SidebarSection section, QWidget *content);
    // Asks the dashboard content to reload its sales summary, while the dashboard is the section shown.
    void reloadSummary();

Q_SIGNALS:
    void sectionChosen(SidebarSection section);
    void logoutRequested();

private:
    struct State {
        SidebarSection section = SidebarSection::dashboard;
        // The dashboard content while the dashboard section is on screen.
        QPointer<DashboardContent> dashboardContent;
    };

    void refresh();

    State m_state;
    Sidebar *m_sidebar;
};

} // namespace selvane
