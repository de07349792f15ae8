#pragma once

#include "ui/page_shell.h"
#include "widgets/sidebar_section.h"

#include <memory>

namespace selvane {

class CartService;
class Sidebar;

// The cashier's order page, opened above the shell from the sidebar's "Order" entry. Choosing another
// section asks for it (the page is closed and the shell shows it); "Order" itself only closes the sidebar.
// The cart it shows is the one it is given, which outlives the page; without one the page has its own.
class OrderScreen : public PageShell
{
    Q_OBJECT

public:
    explicit OrderScreen(std::shared_ptr<CartService> cart = {}, QWidget *parent = nullptr);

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
