/*
 * Feeds the user table from an in-memory copy of the account list. A new list replaces the old one
 * as a whole through a model reset, and cell reads and row actions share one bounds-checked row
 * lookup. Edit and delete change nothing here: they emit a signal that carries the account, and
 * the receiver does the work.
 */
#include "screens/users/user_list_model.h"

#include <QBrush>
#include "ui/theme_service.h"

#include <QColor>
#include <QFont>

namespace selvane {

UserListModel::UserListModel(QObject *parent) : QAbstractTableModel(parent) {}

void UserListModel::setUsers(const QList<LocalAccount> &users)
{
    // The reset makes an attached view drop what it holds per row, including the button widgets
    // placed in the action column, so they have to be built again afterwards.
    beginResetModel();
    m_users = users;
    endResetModel();
}

std::optional<LocalAccount> UserListModel::user(int row) const
{
    if (row < 0 || row >= m_users.size())
        return std::nullopt;
    return m_users.at(row);
}

void UserListModel::edit(int row)
{
    // The lookup returns a copy, so the reference handed to the slots stays valid even if one of
    // them replaces the list during the emit.
    if (auto u = user(row))
        Q_EMIT editRequested(*u);
}

void UserListModel::remove(int row)
{
    if (auto u = user(row))
        Q_EMIT deleteRequested(*u);
}

int UserListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no child rows.
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant UserListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto u = user(index.row());
    if (!u)
        return {};
    const bool admin = u->isAdmin();
    switch (index.column()) {
    case IdColumn:
        if (role == Qt::DisplayRole)
            return u->id;
        break;
    case UsernameColumn:
        if (role == Qt::DisplayRole)
            return u->username;
        break;
    case NameColumn:
        if (role == Qt::DisplayRole)
            return u->name;
        break;
    case RoleColumn:
        // Upper case is for display only. The colours below follow isAdmin(), not this text.
        if (role == Qt::DisplayRole)
            return u->role.toUpper();
        if (role == Qt::ForegroundRole)
            return QBrush(admin ? currentTheme().primary : currentTheme().success);
        if (role == Qt::BackgroundRole)
            return QBrush(admin ? currentTheme().primaryContainer : currentTheme().successContainer);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    // The action column has no data of its own: its cells are covered by widgets that the owner of
    // the table sets.
    default: break;
    }
    return {};
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn: return tr("ID");
    case UsernameColumn: return tr("Username");
    case NameColumn: return tr("Nama Lengkap");
    case RoleColumn: return tr("Role");
    case ActionColumn: return tr("Aksi");
    default: return {};
    }
}

int UserListModel::rowsPerPage(int accounts)
{
    // 1 rather than 0, because the page count divides by this number.
    if (accounts == 0)
        return 1;
    return accounts < 10 ? accounts : 10;
}

} // namespace selvane
