/*
 * Covers the parent page with a scrim and keeps the panel as its child along the left edge. An
 * event filter on the page runs place() at each resize, so both follow the page even while hidden.
 */
#include "ui/sidebar_drawer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace selvane {

SidebarDrawer::SidebarDrawer(QWidget *panel, QWidget *page) : QWidget(page), m_panel(panel)
{
    setObjectName(QStringLiteral("sidebarScrim"));
    setAttribute(Qt::WA_StyledBackground);
    panel->setParent(this);
    page->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void SidebarDrawer::open()
{
    place();
    show();
    raise();
    // Without the focus, Escape would not reach keyPressEvent().
    setFocus();
}

void SidebarDrawer::close() { hide(); }

void SidebarDrawer::setCompact(bool on)
{
    if (on == m_compact)
        return;
    m_compact = on;
    place();
}

void SidebarDrawer::place()
{
    QWidget *page = parentWidget();
    setGeometry(page->rect());
    // 85 % of the page, at least 200 and at most 304 (260 when compact): a page 320 wide gives
    // 272, or 260 when compact.
    const int width = std::min(m_compact ? 260 : 304, std::max(200, page->width() * 85 / 100));
    m_panel->setGeometry(0, 0, width, page->height());
}

bool SidebarDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SidebarDrawer::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel leaves unhandled arrive here too, hence the test.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void SidebarDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

} // namespace selvane
