#pragma once

#include "widgets/sidebar_section.h"

#include <QWidget>

namespace selvane {

class SidebarDrawer;
class TitleBar;

// The cashier's order page, opened above the shell from the sidebar's "Order" entry. Choosing another
// section closes it and hands the section back to the shell.
class OrderScreen : public QWidget
{
    Q_OBJECT

public:
    explicit OrderScreen(QWidget *parent = nullptr);

    SidebarSection section() const { return SidebarSection::order; }
    void selectSection(SidebarSection section);
    void logout();

    void openSidebar();
    SidebarDrawer *drawer() const { return m_drawer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TitleBar *m_titleBar;
    QWidget *m_content;
    SidebarDrawer *m_drawer;
};

} // namespace selvane
