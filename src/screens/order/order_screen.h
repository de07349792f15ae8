#pragma once

#include "ui/page_shell.h"
#include "widgets/sidebar_section.h"

namespace selvane {

class Sidebar;

// The cashier's order page, opened above the shell from the sidebar's "Order" entry. Choosing another
// section asks for it (the page is closed and the shell shows it); "Order" itself only closes the sidebar.
class OrderScreen : public PageShell
{
    Q_OBJECT

public:
    explicit OrderScreen(QWidget *parent = nullptr);

    SidebarSection section() const { return SidebarSection::order; }
    Sidebar *sidebar() const { return m_sidebar; }

    void selectSection(SidebarSection section);
    void logout();

Q_SIGNALS:
    void sectionChosen(SidebarSection section);
    void logoutRequested();

private:
    Sidebar *m_sidebar;
};

} // namespace selvane
