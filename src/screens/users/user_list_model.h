#pragma once

#include "models/local_account.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace selvane {

// The accounts of the user table: row i is the i-th account, five columns (ID, Username, Nama Lengkap,
// Role, Aksi). The actions of the "Aksi" column are announced as signals; the screen that owns the table
// answers them.
class UserListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, UsernameColumn, NameColumn, RoleColumn, ActionColumn, ColumnCount };

    explicit UserListModel(QObject *parent = nullptr);

    void setUsers(const QList<LocalAccount> &users);
    const QList<LocalAccount> &users() const { return m_users; }
    // The account of a row; none past the end.
    std::optional<LocalAccount> user(int row) const;

    // Announce the account of a row for editing or deleting; nothing past the end.
    void edit(int row);
    void remove(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows per page: 1 with no accounts, all of them when fewer than 10, otherwise 10.
    static int rowsPerPage(int accounts);

Q_SIGNALS:
    void editRequested(const LocalAccount &account);
    void deleteRequested(const LocalAccount &account);

private:
    QList<LocalAccount> m_users;
};

} // namespace selvane
