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
class PageShell;

// One entry of the sidebar.
class SidebarItem : public QPushButton
{
    Q_OBJECT

public:
    SidebarItem(const SectionInfo &info, bool highlighted, std::function<void()> onTap,
                QWidget *parent = nullptr);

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
// refreshed, and tells its page what the user chose.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    explicit Sidebar(SidebarSection highlighted, QWidget *parent = nullptr);

    // Becomes the sidebar of `page`: it slides out from the page's menu button, follows the page's compact
    // layout and refreshes itself each time it slides out.
    void attachTo(PageShell *page);

    void setHighlighted(SidebarSection section);
    void setCompact(bool on);
    bool isCompact() const { return m_state.compact; }
    // Re-reads the store profile and the signed-in user and updates every part.
    void refresh();

    SidebarItem *item(SidebarSection section) const;

Q_SIGNALS:
    // An entry was tapped (whether the signed-in user may use that section is for the page to decide).
    void sectionChosen(SidebarSection section);
    void logoutRequested();

private:
    struct State {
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
    QLabel *m_logo;
    QLabel *m_storeName;
    ElidedLabel *m_storeAddress;
    QList<SidebarItem *> m_items;
    QLabel *m_dutyCaption;
    QLabel *m_userName;
    QToolButton *m_logoutButton;
};

} // namespace selvane
