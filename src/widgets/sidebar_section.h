#pragma once

#include "models/user_model.h"
#include "ui/icons.h"

#include <QList>
#include <QString>

#include <optional>

namespace selvane {

// The sections of the navigation shell, in sidebar order.
enum class SidebarSection { dashboard, order, history, products, users, settings };

struct SectionInfo {
    SidebarSection section;
    QString name;  // "dashboard", ...
    QString label; // the sidebar entry
    IconKind icon;
    QString title; // the title bar text
    bool adminOnly;
};

const QList<SectionInfo> &sidebarSections();
const SectionInfo &sectionInfo(SidebarSection section);
// "SidebarSection.dashboard", ...
QString sectionText(SidebarSection section);
// Products, users and settings are for administrators only; with no signed-in user they are hidden too.
bool sectionAllowed(SidebarSection section, const std::optional<UserModel> &user);

} // namespace selvane
