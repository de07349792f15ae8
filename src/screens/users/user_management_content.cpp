/*
 * Shows the accounts in a paged table and runs the add, edit and delete flows. The constructor
 * builds the widgets, draws once and then loads; later reloads go through loadUsers(), which puts
 * the database list into both m_state and the table model. Paging hides rows instead of giving the
 * model a part of the list, so a row number is a position in the whole list. Row buttons call the
 * model, whose signals come back here and start a coroutine that waits for a dialog and reloads
 * after a success.
 */
#include "screens/users/user_management_content.h"

#include "screens/users/user_list_model.h"
#include "screens/users/user_dialog.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/loading_stack.h"
#include "ui/notice.h"
#include "ui/row_actions.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace selvane {

UserManagementContent::UserManagementContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usersContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addLayout(buildTopBar());
    m_stack = new LoadingStack(QStringLiteral("usersProgress"), this);
    column->addWidget(m_stack, 1);

    QFrame *card = kit::card(this);
    card->setObjectName(QStringLiteral("usersCard"));
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(tr("Daftar Akun Pengguna"), card);
    heading->setObjectName(QStringLiteral("usersTableHeading"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    cardLayout->addWidget(heading);
    cardLayout->addWidget(buildTable(card), 1);
    cardLayout->addLayout(buildPager(card));
    m_stack->setContent(card);

    // refresh() touches the stack, the table, the model and the pager, so it may run only once all
    // of them are built. The loading flag starts as true, so this first call shows the loading
    // state.
    refresh();
    loadUsers();
}

QHBoxLayout *UserManagementContent::buildTopBar()
{
    auto *top = new QHBoxLayout;
    top->addWidget(kit::headline(tr("Manajemen Pengguna"), QStringLiteral("usersTitle"), this), 1);
    QPushButton *add = kit::glyphButton(tr("Tambah Pengguna Baru"), QStringLiteral("addUserButton"),
                                        QStringLiteral("primary"), kit::glyph::personAdd, this);
    top->addWidget(add);
    // No account opens the dialog as an empty form for a new user.
    connect(add, &QPushButton::clicked, this,
            [this] { fireAndForget(showAddEditUserDialog(std::nullopt), QStringLiteral("User dialog")); });
    return top;
}

QTableView *UserManagementContent::buildTable(QWidget *card)
{
    m_source = new UserListModel(this);
    // The coroutine takes the account by value, so it keeps its own copy while the dialog is open,
    // long after the signal's argument is gone.
    connect(m_source, &UserListModel::editRequested, this, [this](const LocalAccount &u) {
        fireAndForget(showAddEditUserDialog(u), QStringLiteral("User dialog"));
    });
    connect(m_source, &UserListModel::deleteRequested, this, [this](const LocalAccount &u) {
        fireAndForget(confirmDeleteUser(u), QStringLiteral("User deletion"));
    });
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("usersTable"));
    m_table->setModel(m_source);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(UserListModel::NameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    return m_table;
}

QHBoxLayout *UserManagementContent::buildPager(QWidget *card)
{
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_pageLabel = new QLabel(card);
    m_pageLabel->setObjectName(QStringLiteral("usersPageLabel"));
    footer->addWidget(m_pageLabel);
    m_previous = new QPushButton(card);
    m_previous->setObjectName(QStringLiteral("usersPreviousPageButton"));
    m_previous->setToolTip(tr("Previous page"));
    m_previous->setIcon(kit::glyphIcon(kit::glyph::previous, currentTheme().muted));
    m_previous->setProperty("kind", QStringLiteral("text"));
    m_next = new QPushButton(card);
    m_next->setObjectName(QStringLiteral("usersNextPageButton"));
    m_next->setToolTip(tr("Next page"));
    m_next->setIcon(kit::glyphIcon(kit::glyph::next, currentTheme().muted));
    m_next->setProperty("kind", QStringLiteral("text"));
    footer->addWidget(m_previous);
    footer->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_state.page = std::max(0, m_state.page - 1);
        refresh();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        // pageCount() is at least 1, so the upper limit never falls below page 0.
        m_state.page = std::min(pageCount() - 1, m_state.page + 1);
        refresh();
    });
    return footer;
}

int UserManagementContent::pageCount() const
{
    const int rows = UserListModel::rowsPerPage(int(m_state.users.size()));
    // Division rounded up: 23 accounts at 10 rows give (23 + 9) / 10 = 3 pages. With no accounts
    // the row count is 1 and the division gives 0, which is raised to 1 so that the label reads "1
    // / 1".
    return std::max(1, int((m_state.users.size() + rows - 1) / rows));
}

void UserManagementContent::loadUsers()
{
    m_state.loading = true;
    refresh();
    try {
        // The list is replaced only after the query has returned. When it throws, the accounts
        // loaded before stay on screen and the error goes to the log.
        m_state.users = DatabaseService().accounts();
        m_source->setUsers(m_state.users);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error loading users: ") + errorText(e));
    }
    m_state.loading = false;
    // A shorter list can lose its last page. With 21 accounts and page 2 (the third) open,
    // deleting one leaves 20 and two pages, so the page becomes 1.
    m_state.page = std::min(m_state.page, pageCount() - 1);
    refresh();
}

void UserManagementContent::refresh()
{
    m_stack->setLoading(m_state.loading);
    const int rows = UserListModel::rowsPerPage(int(m_state.users.size()));
    // The first visible row: page 1 at 10 rows starts at 10, so rows 10 to 19 show and the others
    // are hidden.
    const int first = m_state.page * rows;
    for (int r = 0; r < m_source->rowCount(); ++r) {
        m_table->setRowHidden(r, r < first || r >= first + rows);
        const QModelIndex cell = m_source->index(r, UserListModel::ActionColumn);
        // Buttons built by an earlier refresh are kept, so turning pages does not create them
        // again. They are missing only for rows that are new since the last model reset.
        if (m_table->indexWidget(cell))
            continue;
        auto *actions = new QWidget;
        auto *layout = new QHBoxLayout(actions);
        layout->setContentsMargins(4, 0, 4, 0);
        QToolButton *edit = row_actions::editButton(QStringLiteral("editUserButton"), tr("Edit"), actions);
        QToolButton *remove =
            row_actions::deleteButton(QStringLiteral("deleteUserButton"), tr("Hapus"), actions);
        layout->addWidget(edit);
        layout->addWidget(remove);
        layout->addStretch(1);
        // Capturing the row number is sound because a new list resets the model, which discards
        // these widgets. The next refresh() then builds buttons with the new row numbers.
        connect(edit, &QToolButton::clicked, this, [this, r] { m_source->edit(r); });
        connect(remove, &QToolButton::clicked, this, [this, r] { m_source->remove(r); });
        // The table takes ownership of the widget here, which is why it was created without a
        // parent.
        m_table->setIndexWidget(cell, actions);
    }
    // The page is counted from 0 inside and shown from 1.
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_state.page + 1).arg(pageCount()));
    m_previous->setEnabled(m_state.page > 0);
    m_next->setEnabled(m_state.page + 1 < pageCount());
}

QCoro::Task<> UserManagementContent::showAddEditUserDialog(std::optional<LocalAccount> account)
{
    // This widget can be destroyed while the coroutine waits for the dialog. The guarded pointer
    // then turns null, whereas a plain `this` would dangle.
    QPointer<UserManagementContent> self(this);
    QPointer<UserDialog> dialog = new UserDialog(account, this);
    const int result = co_await showDialog(dialog);
    // The dialog is a child of this widget, so it may already be gone together with its parent.
    if (dialog)
        dialog->deleteLater();
    // This check must come before any use of a member after the wait. A cancelled dialog also ends
    // here, without a reload.
    if (!self || result != QDialog::Accepted)
        co_return;
    // The dialog writes to the database itself before it accepts, so all that is left is to read
    // the list again.
    loadUsers();
    Notice::show(this, tr("Berhasil menyimpan pengguna"), Notice::Kind::Success);
}

QCoro::Task<> UserManagementContent::confirmDeleteUser(LocalAccount account)
{
    QPointer<UserManagementContent> self(this);
    QPointer<QDialog> dialog =
        kit::confirmDialog(this, tr("Konfirmasi Hapus"),
                           tr("Apakah Anda yakin ingin menghapus pengguna \"%1\"?").arg(account.name),
                           QStringLiteral("confirmDeleteUserDialog"));
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        DatabaseService().deleteUser(account.id);
    } catch (const std::exception &e) {
        // A deletion that throws shows its reason and leaves the table as it was, with no reload.
        Notice::show(this, errorText(e), Notice::Kind::Error);
        co_return;
    }
    loadUsers();
    Notice::show(this, tr("Pengguna berhasil dihapus"), Notice::Kind::Success);
}

} // namespace selvane
