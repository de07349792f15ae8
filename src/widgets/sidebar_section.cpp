/*
 * Describes the navigation sections in one table, from which the lookups for names, titles and
 * access rights all read. Row order matters twice: it is the order of the sidebar entries and the
 * index by which a section is found.
 */
#include "widgets/sidebar_section.h"

#include <QCoreApplication>

namespace selvane {

const QList<SectionInfo> &sidebarSections()
{
    // Built on the first call and kept for the life of the process, so the texts stay in the
    // language whose translator was installed by then.
    static const QList<SectionInfo> table = {
        {SidebarSection::dashboard, QStringLiteral("dashboard"),
         QCoreApplication::translate("Sidebar", "Dashboard"), IconKind::Home,
         QCoreApplication::translate("Sidebar", "Dashboard"), false},
        {SidebarSection::order, QStringLiteral("order"), QCoreApplication::translate("Sidebar", "Order"),
         IconKind::ReceiptLong, QCoreApplication::translate("Sidebar", "Order"), false},
        {SidebarSection::history, QStringLiteral("history"),
         QCoreApplication::translate("Sidebar", "Order History"), IconKind::History,
         QCoreApplication::translate("Sidebar", "Order History"), false},
        {SidebarSection::products, QStringLiteral("products"),
         QCoreApplication::translate("Sidebar", "Kelola Produk"), IconKind::Inventory,
         QCoreApplication::translate("Sidebar", "Kelola Produk & Menu"), true},
        {SidebarSection::users, QStringLiteral("users"), QCoreApplication::translate("Sidebar", "Pengguna"),
         IconKind::Group, QCoreApplication::translate("Sidebar", "Kelola Pengguna"), true},
        {SidebarSection::settings, QStringLiteral("settings"),
         QCoreApplication::translate("Sidebar", "Pengaturan"), IconKind::Settings,
         QCoreApplication::translate("Sidebar", "Pengaturan Toko & Printer"), true},
    };
    return table;
}

// The enum value is the row number: products is 3 and finds the fourth row. A new section needs
// its row at the same position as its enumerator.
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
