#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

#include <functional>

namespace selvane {

// The accounts of the user table: row i is the i-th account, five columns (ID, Username, Nama Lengkap,
// Role, Aksi). The actions of the "Aksi" column are handed in by the screen that owns the table.
class UserDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, UsernameColumn, NameColumn, RoleColumn, ActionColumn, ColumnCount };

    using Action = std::function<void(const QVariantMap &user)>;

    UserDataSource(Action onEdit, Action onDelete, QObject *parent = nullptr);

    void setUsers(const QList<QVariantMap> &users);
    const QList<QVariantMap> &users() const { return m_users; }
    // The account of a row; none past the end.
    std::optional<QVariantMap> user(int row) const;

    void edit(int row) const;
    void remove(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows per page: 1 with no accounts, all of them when fewer than 10, otherwise 10.
    static int rowsPerPage(int accounts);

private:
    QList<QVariantMap> m_users;
    Action m_onEdit;
    Action m_onDelete;
};

} // namespace selvane
