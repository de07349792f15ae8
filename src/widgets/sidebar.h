#pragma once

#include "widgets/sidebar_section.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace selvane {

class ElidedLabel;

// One entry of the sidebar.
class SidebarItem : public QPushButton
{
    Q_OBJECT

public:
    SidebarItem(const SectionInfo &info, bool highlighted, std::function<void()> onTap, QWidget *parent = nullptr);

    SidebarSection section() const { return m_section; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool isCompact() const { return m_compact; }
    void setCompact(bool on);

private:
    void restyle();

    SidebarSection m_section;
    IconKind m_icon;
    bool m_highlighted = false;
    bool m_compact = false;
};

// The shell's sidebar: the store header, the entries the signed-in user may use, and the footer with the
// user's name and the logout button. It reads the store profile and the signed-in user each time it is
// refreshed.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    Sidebar(SidebarSection highlighted, std::function<void(SidebarSection)> selectSection,
            std::function<void()> logout, QWidget *parent = nullptr);

    void setHighlighted(SidebarSection section);
    void setCompact(bool on);
    bool isCompact() const { return m_state.compact; }
    // Re-reads the store profile and the signed-in user and updates every part.
    void refresh();

    SidebarItem *item(SidebarSection section) const;

private:
    struct State
    {
        SidebarSection highlighted = SidebarSection::dashboard;
        bool compact = false;
        QString storeName;
        QString storeAddress;
        std::optional<QString> logoPath;
        bool profileRead = false;
        std::optional<UserModel> user;
    };

    void readProfile();
    void apply();

    State m_state;
    std::function<void(SidebarSection)> m_select;
    std::function<void()> m_logout;
    QLabel *m_logo;
    QLabel *m_storeName;
    ElidedLabel *m_storeAddress;
    QList<SidebarItem *> m_items;
    QLabel *m_dutyCaption;
    QLabel *m_userName;
    QToolButton *m_logoutButton;
};

// The sidebar sliding over a screen: a dimmed layer over the whole screen with the sidebar at its left.
// A click on the dimmed part or Escape closes it.
class SidebarDrawer : public QWidget
{
    Q_OBJECT

public:
    SidebarDrawer(Sidebar *sidebar, QWidget *screen);

    Sidebar *sidebar() const { return m_sidebar; }
    bool isOpen() const { return isVisible(); }
    void open();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    Sidebar *m_sidebar;
};

} // namespace selvane
