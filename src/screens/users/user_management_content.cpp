#include "screens/users/user_management_content.h"

#include "screens/users/user_list_model.h"
#include "screens/users/user_dialog.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/notice.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace selvane {

UserManagementContent::UserManagementContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usersContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);

    auto *top = new QHBoxLayout;
    top->addWidget(kit::headline(QStringLiteral("Manajemen Pengguna"), QStringLiteral("usersTitle"), this),
                   1);
    auto *add = new QPushButton(QStringLiteral("Tambah Pengguna Baru"), this);
    add->setObjectName(QStringLiteral("addUserButton"));
    add->setProperty("kind", QStringLiteral("primary"));
    add->setIcon(kit::glyphIcon(kit::glyph::personAdd, currentTheme().onPrimary, 20));
    top->addWidget(add);
    column->addLayout(top);

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("usersProgress"));
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(200);
    auto *progressPage = new QWidget(this);
    auto *progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_stack->addWidget(progressPage);

    QFrame *card = kit::card(this);
    card->setObjectName(QStringLiteral("usersCard"));
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(QStringLiteral("Daftar Akun Pengguna"), card);
    heading->setObjectName(QStringLiteral("usersTableHeading"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    cardLayout->addWidget(heading);

    m_source = new UserListModel(this);
    connect(m_source, &UserListModel::editRequested, this, [this](const QVariantMap &u) {
        fireAndForget(showAddEditUserDialog(u), QStringLiteral("User dialog"));
    });
    connect(m_source, &UserListModel::deleteRequested, this, [this](const QVariantMap &u) {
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
    cardLayout->addWidget(m_table, 1);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_pageLabel = new QLabel(card);
    m_pageLabel->setObjectName(QStringLiteral("usersPageLabel"));
    footer->addWidget(m_pageLabel);
    m_previous = new QPushButton(card);
    m_previous->setObjectName(QStringLiteral("usersPreviousPageButton"));
    m_previous->setToolTip(QStringLiteral("Previous page"));
    m_previous->setIcon(kit::glyphIcon(kit::glyph::previous, currentTheme().muted));
    m_previous->setProperty("kind", QStringLiteral("text"));
    m_next = new QPushButton(card);
    m_next->setObjectName(QStringLiteral("usersNextPageButton"));
    m_next->setToolTip(QStringLiteral("Next page"));
    m_next->setIcon(kit::glyphIcon(kit::glyph::next, currentTheme().muted));
    m_next->setProperty("kind", QStringLiteral("text"));
    footer->addWidget(m_previous);
    footer->addWidget(m_next);
    cardLayout->addLayout(footer);
    m_stack->addWidget(card);

    connect(add, &QPushButton::clicked, this,
            [this] { fireAndForget(showAddEditUserDialog(std::nullopt), QStringLiteral("User dialog")); });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_state.page = std::max(0, m_state.page - 1);
        refresh();
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_state.page = std::min(pageCount() - 1, m_state.page + 1);
        refresh();
    });

    refresh();
    loadUsers();
}

int UserManagementContent::pageCount() const
{
    const int rows = UserListModel::rowsPerPage(int(m_state.users.size()));
    return std::max(1, int((m_state.users.size() + rows - 1) / rows));
}

void UserManagementContent::loadUsers()
{
    m_state.loading = true;
    refresh();
    try {
        m_state.users = DatabaseService().getAllUsers();
        m_source->setUsers(m_state.users);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error loading users: ") + errorText(e));
    }
    m_state.loading = false;
    m_state.page = std::min(m_state.page, pageCount() - 1);
    refresh();
}

void UserManagementContent::refresh()
{
    m_stack->setCurrentIndex(m_state.loading ? 0 : 1);
    const int rows = UserListModel::rowsPerPage(int(m_state.users.size()));
    const int first = m_state.page * rows;
    for (int r = 0; r < m_source->rowCount(); ++r) {
        m_table->setRowHidden(r, r < first || r >= first + rows);
        const QModelIndex cell = m_source->index(r, UserListModel::ActionColumn);
        if (m_table->indexWidget(cell))
            continue;
        auto *actions = new QWidget;
        auto *layout = new QHBoxLayout(actions);
        layout->setContentsMargins(4, 0, 4, 0);
        auto *edit = new QToolButton(actions);
        edit->setObjectName(QStringLiteral("editUserButton"));
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setIcon(kit::glyphIcon(kit::glyph::edit, currentTheme().primary, 20));
        edit->setAutoRaise(true);
        auto *remove = new QToolButton(actions);
        remove->setObjectName(QStringLiteral("deleteUserButton"));
        remove->setToolTip(QStringLiteral("Hapus"));
        remove->setIcon(kit::glyphIcon(kit::glyph::remove, currentTheme().error, 20));
        remove->setAutoRaise(true);
        layout->addWidget(edit);
        layout->addWidget(remove);
        layout->addStretch(1);
        connect(edit, &QToolButton::clicked, this, [this, r] { m_source->edit(r); });
        connect(remove, &QToolButton::clicked, this, [this, r] { m_source->remove(r); });
        m_table->setIndexWidget(cell, actions);
    }
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_state.page + 1).arg(pageCount()));
    m_previous->setEnabled(m_state.page > 0);
    m_next->setEnabled(m_state.page + 1 < pageCount());
}

QCoro::Task<> UserManagementContent::showAddEditUserDialog(std::optional<QVariantMap> user)
{
    QPointer<UserManagementContent> self(this);
    QPointer<UserDialog> dialog = new UserDialog(user, this);
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    loadUsers();
    Notice::show(this, QStringLiteral("Berhasil menyimpan pengguna"), Notice::Kind::Success);
}

QCoro::Task<> UserManagementContent::confirmDeleteUser(QVariantMap user)
{
    QPointer<UserManagementContent> self(this);
    QPointer<QDialog> dialog =
        kit::confirmDialog(this, QStringLiteral("Konfirmasi Hapus"),
                           QStringLiteral("Apakah Anda yakin ingin menghapus pengguna \"") +
                               user.value(QStringLiteral("name")).toString() + QStringLiteral("\"?"),
                           QStringLiteral("confirmDeleteUserDialog"));
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        DatabaseService().deleteUser(user.value(QStringLiteral("id")).toLongLong());
    } catch (const std::exception &e) {
        Notice::show(this, errorText(e), Notice::Kind::Error);
        co_return;
    }
    loadUsers();
    Notice::show(this, QStringLiteral("Pengguna berhasil dihapus"), Notice::Kind::Success);
}

} // namespace selvane
