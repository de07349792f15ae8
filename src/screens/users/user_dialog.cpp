#include "screens/users/user_dialog.h"

#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "widgets/backoffice_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

namespace {
const QString kAdmin = QStringLiteral("admin");
const QString kLastAdminRole = QStringLiteral("Tidak dapat mengubah role satu-satunya akun admin");
} // namespace

UserDialog::UserDialog(const std::optional<QVariantMap> &user, QWidget *parent)
    : QDialog(parent), m_user(user)
{
    const bool editing = user.has_value();
    const QString title = editing ? QStringLiteral("Edit Pengguna") : QStringLiteral("Tambah Pengguna Baru");
    setObjectName(QStringLiteral("userDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(4);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("userDialogTitle"));
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    column->addSpacing(8);

    column->addWidget(kit::fieldLabel(QStringLiteral("Username"), this));
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("userUsernameEdit"));
    m_username->setEnabled(!editing);
    column->addWidget(m_username);
    m_usernameError = kit::fieldError(QStringLiteral("userUsernameError"), this);
    column->addWidget(m_usernameError);

    column->addWidget(kit::fieldLabel(QStringLiteral("Nama Lengkap"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("userNameEdit"));
    column->addWidget(m_name);
    m_nameError = kit::fieldError(QStringLiteral("userNameError"), this);
    column->addWidget(m_nameError);

    column->addWidget(kit::fieldLabel(
        editing ? QStringLiteral("Password Baru (Kosongkan jika tetap)") : QStringLiteral("Password"), this));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("userPasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    column->addWidget(m_password);
    m_passwordError = kit::fieldError(QStringLiteral("userPasswordError"), this);
    column->addWidget(m_passwordError);

    column->addWidget(kit::fieldLabel(QStringLiteral("Role / Hak Akses"), this));
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("userRoleCombo"));
    m_role->addItem(QStringLiteral("Admin"), kAdmin);
    m_role->addItem(QStringLiteral("Kasir"), QStringLiteral("kasir"));
    column->addWidget(m_role);
    column->addSpacing(16);

    if (editing) {
        m_username->setText(user->value(QStringLiteral("username")).toString());
        m_name->setText(user->value(QStringLiteral("name")).toString());
    }
    QString role = editing ? user->value(QStringLiteral("role")).toString() : QString();
    if (role.isEmpty())
        role = QStringLiteral("kasir");
    // A role outside the two choices has no administrator rights: it shows, and is saved, as "Kasir"
    // unless the administrator picks otherwise.
    const int roleIndex = m_role->findData(role);
    m_role->setCurrentIndex(roleIndex >= 0 ? roleIndex : m_role->findData(QStringLiteral("kasir")));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("userCancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(QStringLiteral("Simpan"), this);
    save->setObjectName(QStringLiteral("userSaveButton"));
    save->setProperty("kind", QStringLiteral("primary"));
    save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &UserDialog::save);
    connect(m_password, &QLineEdit::returnPressed, this, &UserDialog::save);
}

void UserDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the last fields (the password and the role after it) saves, as "Simpan" does; in the fields
    // above them it does nothing, so that a half-filled form is not sent.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == m_role) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool UserDialog::validate()
{
    // Required means not empty: a field of blanks passes.
    kit::setFieldError(m_usernameError,
                       m_username->text().isEmpty() ? QStringLiteral("Username harus diisi") : QString());
    kit::setFieldError(m_nameError,
                       m_name->text().isEmpty() ? QStringLiteral("Nama lengkap harus diisi") : QString());
    kit::setFieldError(m_passwordError, !m_user && m_password->text().isEmpty()
                                            ? QStringLiteral("Password harus diisi")
                                            : QString());
    return m_usernameError->text().isEmpty() && m_nameError->text().isEmpty() &&
           m_passwordError->text().isEmpty();
}

void UserDialog::save()
{
    if (!validate())
        return;
    const QString role = m_role->currentData().toString();
    try {
        DatabaseService db;
        if (!m_user) {
            db.addUser(m_name->text(), m_password->text(), role, m_username->text());
        } else {
            const qint64 id = m_user->value(QStringLiteral("id")).toLongLong();
            // The last administrator keeps the role: without one, nobody reaches products, users or
            // settings again, and the recovery PIN resets passwords, not roles.
            if (role != kAdmin) {
                const QList<QVariantMap> users = db.getAllUsers();
                bool wasAdmin = false;
                int admins = 0;
                for (const QVariantMap &u : users) {
                    const bool isAdmin = u.value(QStringLiteral("role")).toString() == kAdmin;
                    admins += isAdmin ? 1 : 0;
                    if (u.value(QStringLiteral("id")).toLongLong() == id)
                        wasAdmin = isAdmin;
                }
                if (wasAdmin && admins < 2)
                    throw Error(kLastAdminRole);
            }
            const QString password = m_password->text().trimmed();
            db.updateUser(id, m_name->text(),
                          password.isEmpty() ? std::nullopt : std::optional<QString>(password), role);
        }
    } catch (const std::exception &e) {
        Notice::show(this, QStringLiteral("Gagal: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
