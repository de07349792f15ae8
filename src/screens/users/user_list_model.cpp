#include "screens/users/user_list_model.h"

#include <QBrush>
#include "ui/theme_service.h"

#include <QColor>
#include <QFont>

namespace selvane {

UserListModel::UserListModel(QObject *parent) : QAbstractTableModel(parent) {}

void UserListModel::setUsers(const QList<QVariantMap> &users)
{
    beginResetModel();
    m_users = users;
    endResetModel();
}

std::optional<QVariantMap> UserListModel::user(int row) const
{
    if (row < 0 || row >= m_users.size())
        return std::nullopt;
    return m_users.at(row);
}

void UserListModel::edit(int row)
{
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
    const QString accountRole = u->value(QStringLiteral("role")).toString();
    const bool admin = accountRole == QLatin1String("admin");
    switch (index.column()) {
    case IdColumn:
        if (role == Qt::DisplayRole)
            return u->value(QStringLiteral("id"));
        break;
    case UsernameColumn:
        if (role == Qt::DisplayRole)
            return u->value(QStringLiteral("username")).toString();
        break;
    case NameColumn:
        if (role == Qt::DisplayRole)
            return u->value(QStringLiteral("name")).toString();
        break;
    case RoleColumn:
        if (role == Qt::DisplayRole)
            return accountRole.toUpper();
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
    default: break;
    }
    return {};
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn: return QStringLiteral("ID");
    case UsernameColumn: return QStringLiteral("Username");
    case NameColumn: return QStringLiteral("Nama Lengkap");
    case RoleColumn: return QStringLiteral("Role");
    case ActionColumn: return QStringLiteral("Aksi");
    default: return {};
    }
}

int UserListModel::rowsPerPage(int accounts)
{
    if (accounts == 0)
        return 1;
    return accounts < 10 ? accounts : 10;
}

} // namespace selvane
