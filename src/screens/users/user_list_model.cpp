#include "screens/users/user_data_source.h"

#include <QBrush>
#include "ui/theme_service.h"

#include <QColor>
#include <QFont>

namespace selvane {

UserDataSource::UserDataSource(Action onEdit, Action onDelete, QObject *parent)
    : QAbstractTableModel(parent), m_onEdit(std::move(onEdit)), m_onDelete(std::move(onDelete))
{}

void UserDataSource::setUsers(const QList<QVariantMap> &users)
{
    beginResetModel();
    m_users = users;
    endResetModel();
}

std::optional<QVariantMap> UserDataSource::user(int row) const
{
    if (row < 0 || row >= m_users.size())
        return std::nullopt;
    return m_users.at(row);
}

void UserDataSource::edit(int row) const
{
    if (auto u = user(row); u && m_onEdit)
        m_onEdit(*u);
}

void UserDataSource::remove(int row) const
{
    if (auto u = user(row); u && m_onDelete)
        m_onDelete(*u);
}

int UserDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserDataSource::data(const QModelIndex &index, int role) const
{
    const auto u = user(index.row());
    if (!u || !index.isValid())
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

QVariant UserDataSource::headerData(int section, Qt::Orientation orientation, int role) const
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

int UserDataSource::rowsPerPage(int accounts)
{
    if (accounts == 0)
        return 1;
    return accounts < 10 ? accounts : 10;
}

} // namespace selvane
