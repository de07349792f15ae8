#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace selvane {

class UserListModel;

// "Kelola Pengguna": the local accounts in a paged table, with adding, editing and deleting.
class UserManagementContent : public QWidget
{
    Q_OBJECT

public:
    explicit UserManagementContent(QWidget *parent = nullptr);

    void loadUsers();
    QCoro::Task<> showAddEditUserDialog(std::optional<QVariantMap> user);
    QCoro::Task<> confirmDeleteUser(QVariantMap user);

    UserListModel *dataSource() const { return m_source; }
    int page() const { return m_state.page; }
    int pageCount() const;

private:
    struct State {
        bool loading = true;
        QList<QVariantMap> users;
        int page = 0;
    };

    void refresh();

    State m_state;
    UserListModel *m_source;
    QStackedWidget *m_stack;
    QProgressBar *m_progress;
    QTableView *m_table;
    QLabel *m_pageLabel;
    QPushButton *m_previous;
    QPushButton *m_next;
};

} // namespace selvane
