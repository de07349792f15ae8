#pragma once

#include <QWidget>

namespace selvane {

// A panel (the sidebar) sliding over a page from its left edge, above a dimmed layer that covers the page.
// A click on the dimmed part or Escape closes it.
class SidebarDrawer : public QWidget
{
    Q_OBJECT

public:
    // Lays itself over `page` and takes `panel` in.
    SidebarDrawer(QWidget *panel, QWidget *page);

    QWidget *panel() const { return m_panel; }
    bool isOpen() const { return isVisible(); }
    void open();
    void close();
    // The compact layout has a narrower panel.
    void setCompact(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    QWidget *m_panel;
    bool m_compact = false;
};

} // namespace selvane
