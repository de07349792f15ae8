/*
 * Declares the widget that pages through the accounts; refresh() draws its state, while the table
 * model holds the list for the cells.
 */
#pragma once

#include "models/local_account.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace selvane {

class LoadingStack;
class UserListModel;

// "Kelola Pengguna": the local accounts in a paged table, with adding, editing and deleting.
class UserManagementContent : public QWidget
{
    Q_OBJECT

public:
    explicit UserManagementContent(QWidget *parent = nullptr);

    void loadUsers();
    // Both coroutines take the account by value, since they outlive the call that starts them.
    QCoro::Task<> showAddEditUserDialog(std::optional<LocalAccount> account);
    QCoro::Task<> confirmDeleteUser(LocalAccount account);

    UserListModel *dataSource() const { return m_source; }
    int page() const { return m_state.page; }
    int pageCount() const;

private:
    struct State {
        // True before the first load, so the first draw shows progress.
        bool loading = true;
        QList<LocalAccount> users;
        // Counted from 0 and lowered by loadUsers() when the list has shrunk.
        int page = 0;
    };

    QHBoxLayout *buildTopBar();
    QTableView *buildTable(QWidget *card);
    QHBoxLayout *buildPager(QWidget *card);
    void refresh();

    State m_state;
    UserListModel *m_source;
    LoadingStack *m_stack;
    QTableView *m_table;
    QLabel *m_pageLabel;
    QPushButton *m_previous;
    QPushButton *m_next;
};

} // namespace selvane
