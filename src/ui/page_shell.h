#pragma once

#include <QWidget>

class QVBoxLayout;

namespace selvane {

class SidebarDrawer;
class TitleBar;

// The frame of every section page: the title bar with the menu button at its left, one content area, and
// the sidebar that the menu button slides out over the page. It follows the window's breakpoints: narrow
// below 600 units wide (a smaller content margin), compact below 600 units high or 400 wide (the sidebar's
// dense layout, which the sidebar hears of through compactChanged).
class PageShell : public QWidget
{
    Q_OBJECT

public:
    // How the content sits in the page: filling it, or inside a margin of 24 units (8 when narrow).
    enum class ContentMargin { None, Adaptive };

    explicit PageShell(const QString &title, ContentMargin margin, QWidget *parent = nullptr);

    QString title() const { return m_state.title; }
    void setTitle(const QString &title);

    // Shows `content` in the content area (the page owns it); the content shown before is deleted later.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The panel that the menu button slides out; the page owns it. Set once.
    void setSidebar(QWidget *sidebar);
    SidebarDrawer *drawer() const { return m_drawer; }
    TitleBar *titleBar() const { return m_titleBar; }
    void openSidebar();
    void closeSidebar();
    bool isSidebarOpen() const;

    bool isNarrow() const { return m_state.narrow; }
    bool isCompact() const { return m_state.compact; }

Q_SIGNALS:
    void compactChanged(bool compact);
    // The sidebar is about to slide out: the moment to re-read what it shows.
    void sidebarAboutToOpen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State {
        QString title;
        bool narrow = false;
        bool compact = false;
    };

    void refresh();

    State m_state;
    ContentMargin m_margin;
    TitleBar *m_titleBar;
    QWidget *m_contentArea;
    QVBoxLayout *m_contentLayout;
    QWidget *m_content = nullptr;
    SidebarDrawer *m_drawer = nullptr;
};

} // namespace selvane
