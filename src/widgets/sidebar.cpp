/*
 * Builds the sidebar and keeps it in step with one State struct. Setters and refresh() change that
 * state, then apply() writes the whole of it to the labels, entries and logout button, so no
 * widget is updated piecemeal. A theme change runs apply() alone, which redraws from the state
 * without reading the profile again. Taps only emit signals: the highlight moves when
 * setHighlighted() is called from outside.
 */
#include "widgets/sidebar.h"

#include "services/auth_service.h"
#include "services/store_profile_service.h"
#include "ui/page_shell.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/elided_label.h"
#include "widgets/logo.h"

#include <QStyle>
#include <QVBoxLayout>

namespace selvane {

namespace {
// Style sheet rules that select on a dynamic property are not evaluated again when the property
// changes; taking the style off and putting it back makes them match the new values.
void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}
} // namespace

// ---- SidebarItem ----

SidebarItem::SidebarItem(const SectionInfo &info, bool highlighted, std::function<void()> onTap,
                         QWidget *parent)
    : QPushButton(info.label, parent), m_section(info.section), m_icon(info.icon), m_highlighted(highlighted)
{
    setObjectName(QStringLiteral("sidebarItem_") + info.name);
    setProperty("kind", QStringLiteral("sidebarItem"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    // The icon is drawn in a theme colour, so a new theme needs a new icon and not just a repaint.
    ThemeService::follow(this, [this](const ThemeData &) { restyle(); });
}

void SidebarItem::setHighlighted(bool on)
{
    // Sidebar::apply() calls this for every entry on each update; leaving early spares the
    // unchanged ones a new icon and a repolish.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    restyle();
}

void SidebarItem::setCompact(bool on)
{
    if (on == m_compact)
        return;
    m_compact = on;
    restyle();
}

void SidebarItem::restyle()
{
    // Both properties must be set before the repolish at the end, which is what lets the style
    // sheet see them.
    setProperty("highlighted", m_highlighted);
    setProperty("compact", m_compact);
    const int size = m_compact ? 18 : 24;
    const ThemeData &theme = currentTheme();
    setIcon(icons::icon(m_icon, m_highlighted ? theme.onPrimary : theme.muted, size));
    setIconSize(QSize(size, size));
    repolish(this);
}

// ---- Sidebar ----

Sidebar::Sidebar(SidebarSection highlighted, QWidget *parent) : QWidget(parent)
{
    // Has to be in the state before the refresh() at the end of the constructor, because apply()
    // sets each entry's highlight from it.
    m_state.highlighted = highlighted;
    setObjectName(QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 24, 20, 16);
    headerColumn->setSpacing(6);
    m_logo = new QLabel(header);
    m_logo->setObjectName(QStringLiteral("sidebarLogo"));
    m_logo->setFixedSize(56, 56);
    m_logo->setAlignment(Qt::AlignCenter);
    m_storeName = new QLabel(header);
    m_storeName->setObjectName(QStringLiteral("sidebarStoreName"));
    // The name is free text from the store profile: "<b>Kopi</b> & Teh" has to show as typed and
    // not as bold text.
    m_storeName->setTextFormat(Qt::PlainText);
    m_storeName->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    m_storeAddress = new ElidedLabel(header);
    m_storeAddress->setObjectName(QStringLiteral("sidebarStoreAddress"));
    headerColumn->addWidget(m_logo);
    headerColumn->addWidget(m_storeName);
    headerColumn->addWidget(m_storeAddress);
    column->addWidget(header);

    auto *entries = new QVBoxLayout;
    entries->setContentsMargins(12, 12, 12, 12);
    entries->setSpacing(4);
    for (const SectionInfo &info : sidebarSections()) {
        // Copied so that the tap handler, which runs long after this loop, holds the value itself.
        const SidebarSection section = info.section;
        auto *item = new SidebarItem(
            info, section == highlighted, [this, section] { Q_EMIT sectionChosen(section); }, this);
        m_items.append(item);
        entries->addWidget(item);
    }
    column->addLayout(entries);
    column->addStretch(1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 12, 16);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    m_dutyCaption = new QLabel(tr("Cashier on Duty"), footer);
    m_dutyCaption->setObjectName(QStringLiteral("sidebarDutyCaption"));
    m_dutyCaption->setProperty("role", QStringLiteral("muted"));
    m_userName = new QLabel(footer);
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    m_userName->setTextFormat(Qt::PlainText); // a server sign-in's name
    m_userName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    who->addWidget(m_dutyCaption);
    who->addWidget(m_userName);
    footerRow->addLayout(who, 1);
    m_logoutButton = new QToolButton(footer);
    m_logoutButton->setObjectName(QStringLiteral("logoutButton"));
    m_logoutButton->setToolTip(tr("Logout"));
    m_logoutButton->setCursor(Qt::PointingHandCursor);
    connect(m_logoutButton, &QToolButton::clicked, this, &Sidebar::logoutRequested);
    footerRow->addWidget(m_logoutButton);
    column->addWidget(footer);

    // Must come after all the widgets are made, since apply() writes to the labels, the logo, the
    // entries and the logout button without checking them.
    refresh();
    connect(&ThemeService::instance(), &ThemeService::changed, this, [this] { apply(); });
}

void Sidebar::attachTo(PageShell *page)
{
    page->setSidebar(this);
    // Taken over by hand once, because the signal connected below only tells of later changes.
    setCompact(page->isCompact());
    connect(page, &PageShell::compactChanged, this, &Sidebar::setCompact);
    connect(page, &PageShell::sidebarAboutToOpen, this, &Sidebar::refresh);
}

SidebarItem *Sidebar::item(SidebarSection section) const
{
    for (SidebarItem *i : m_items)
        if (i->section() == section)
            return i;
    // Null when no entry has that section; entries hidden from the user are still found.
    return nullptr;
}

void Sidebar::setHighlighted(SidebarSection section)
{
    m_state.highlighted = section;
    apply();
}

void Sidebar::setCompact(bool on)
{
    // Resizing can report the same layout again; only a real change is worth a full apply().
    if (m_state.compact == on)
        return;
    m_state.compact = on;
    apply();
}

void Sidebar::refresh()
{
    readProfile();
    m_state.user = AuthService::currentUser();
    apply();
}

void Sidebar::readProfile()
{
    try {
        // The whole profile is fetched before any field is written, so an exception leaves the old
        // name, address and logo together.
        const StoreProfileModel profile = StoreProfileService().profile();
        m_state.storeName = profile.storeName;
        m_state.storeAddress = profile.storeAddress;
        m_state.logoPath = profile.logoPath;
        // Stays true once set: a later failed read keeps the logo that was loaded before.
        m_state.profileRead = true;
    } catch (const std::exception &e) {
        // The header keeps what it showed last; a store that cannot be read shows the built-in texts.
        logLine(QStringLiteral("Store profile could not be read for the sidebar: ") + errorText(e));
    }
}

void Sidebar::apply()
{
    const bool compact = m_state.compact;
    // Trimming only decides whether the name counts as blank: "   " gives the built-in name, while
    // " Kopi " is shown with its spaces.
    m_storeName->setText(m_state.storeName.trimmed().isEmpty() ? QStringLiteral("Selvane")
                                                               : m_state.storeName);
    m_storeAddress->setFullText(m_state.storeAddress.trimmed().isEmpty() ? tr("Sistem Kasir Mandiri")
                                                                         : m_state.storeAddress);
    // Before the first successful read no logo is drawn, so a path that was never loaded is not
    // taken for a store without a logo.
    if (m_state.profileRead)
        m_logo->setPixmap(logo::picture(m_state.logoPath, currentTheme().onPrimary, 32));
    m_logo->setProperty("logoKind", logo::pictureKind(m_state.logoPath));

    for (SidebarItem *i : m_items) {
        // Worked out anew on each apply(), so a refresh after a change of user shows or hides the
        // administrator entries; with no user, the three open to all remain.
        i->setVisible(sectionAllowed(i->section(), m_state.user));
        i->setHighlighted(i->section() == m_state.highlighted);
        i->setCompact(compact);
    }
    m_userName->setText(m_state.user ? m_state.user->name : tr("Guest Cashier"));
    // The same two sizes as in SidebarItem::restyle(), which keeps the logout icon level with the
    // entries' icons.
    const int logoutSize = compact ? 18 : 24;
    m_logoutButton->setIcon(icons::icon(IconKind::Logout, currentTheme().muted, logoutSize));
    m_logoutButton->setIconSize(QSize(logoutSize, logoutSize));
    m_logoutButton->setProperty("compact", compact);
}

} // namespace selvane
