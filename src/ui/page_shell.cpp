/*
 * Stacks a title bar over a content area and keeps both in step with one small state record.
 * setTitle() and resizeEvent() change that record and then call refresh(), which pushes title,
 * margin and compact flag into the child widgets. The drawer is optional: until setSidebar() has
 * run, opening and closing do nothing.
 */
#include "ui/page_shell.h"

#include "ui/sidebar_drawer.h"
#include "ui/title_bar.h"

#include <QVBoxLayout>

namespace selvane {

PageShell::PageShell(const QString &title, ContentMargin margin, QWidget *parent)
    : QWidget(parent), m_margin(margin)
{
    m_state.title = title;
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(title, true, this);
    column->addWidget(m_titleBar);
    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentLayout = new QVBoxLayout(m_contentArea);
    column->addWidget(m_contentArea, 1);
    connect(m_titleBar, &TitleBar::menuRequested, this, &PageShell::openSidebar);
    refresh();
}

void PageShell::setTitle(const QString &title)
{
    m_state.title = title;
    refresh();
}

void PageShell::setContent(QWidget *content)
{
    // Setting the widget already shown must stop here, or it would be scheduled for deletion and
    // then added back.
    if (content == m_content)
        return;
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, so content may be replaced from one of its own
        // handlers.
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content)
        m_contentLayout->addWidget(m_content);
}

void PageShell::setSidebar(QWidget *sidebar)
{
    Q_ASSERT(!m_drawer);
    m_drawer = new SidebarDrawer(sidebar, this);
    refresh();
}

void PageShell::openSidebar()
{
    if (!m_drawer)
        return;
    Q_EMIT sidebarAboutToOpen();
    m_drawer->open();
}

void PageShell::closeSidebar()
{
    if (m_drawer)
        m_drawer->close();
}

bool PageShell::isSidebarOpen() const { return m_drawer && m_drawer->isOpen(); }

void PageShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The breakpoints measure the window, not this page: 500 x 700 is narrow but not compact, 390
    // x 700 is both.
    const QSize size = window()->size();
    const bool wasCompact = m_state.compact;
    m_state.narrow = size.width() < 600;
    m_state.compact = size.height() < 600 || size.width() < 400;
    refresh();
    // Sent after refresh(), so a drawer already has its new width when listeners run.
    if (m_state.compact != wasCompact)
        Q_EMIT compactChanged(m_state.compact);
}

void PageShell::refresh()
{
    m_titleBar->setTitle(m_state.title);
    const int margin = m_margin == ContentMargin::None ? 0 : m_state.narrow ? 8 : 24;
    m_contentLayout->setContentsMargins(margin, margin, margin, margin);
    if (m_drawer)
        m_drawer->setCompact(m_state.compact);
}

} // namespace selvane
