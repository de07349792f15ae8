#include "widgets/sidebar_section.h"

namespace selvane {

const QList<SectionInfo> &sidebarSections()
{
    static const QList<SectionInfo> table = {
        {SidebarSection::dashboard, QStringLiteral("dashboard"), QStringLiteral("Dashboard"), IconKind::Home,
         QStringLiteral("Dashboard"), false},
        {SidebarSection::order, QStringLiteral("order"), QStringLiteral("Order"), IconKind::ReceiptLong,
         QStringLiteral("Order"), false},
        {SidebarSection::history, QStringLiteral("history"), QStringLiteral("Order History"),
         IconKind::History, QStringLiteral("Order History"), false},
        {SidebarSection::products, QStringLiteral("products"), QStringLiteral("Kelola Produk"),
         IconKind::Inventory, QStringLiteral("Kelola Produk & Menu"), true},
        {SidebarSection::users, QStringLiteral("users"), QStringLiteral("Pengguna"), IconKind::Group,
         QStringLiteral("Kelola Pengguna"), true},
        {SidebarSection::settings, QStringLiteral("settings"), QStringLiteral("Pengaturan"),
         IconKind::Settings, QStringLiteral("Pengaturan Toko & Printer"), true},
    };
    return table;
}

const SectionInfo &sectionInfo(SidebarSection section) { return sidebarSections().at(int(section)); }

QString sectionText(SidebarSection section)
{
    return QStringLiteral("SidebarSection.") + sectionInfo(section).name;
}

bool sectionAllowed(SidebarSection section, const std::optional<UserModel> &user)
{
    if (!sectionInfo(section).adminOnly)
        return true;
    return user && user->isAdmin();
}

} // namespace selvane
