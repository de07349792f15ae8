#include "screens/users/user_dialog.h"

#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace selvane {

namespace {
const QString kAdmin = QStringLiteral("admin");
} // namespace

UserDialog::UserDialog(const std::optional<LocalAccount> &user, QWidget *parent)
    : FormDialog(QStringLiteral("userDialog"), user ? tr("Edit Pengguna") : tr("Tambah Pengguna Baru"),
                 parent),
      m_user(user)
{
    const bool editing = user.has_value();
    setMinimumWidth(420);
    column()->setSpacing(4);
    heading()->setObjectName(QStringLiteral("userDialogTitle"));
    column()->addSpacing(8);

    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("userUsernameEdit"));
    m_username->setEnabled(!editing);
    addField(tr("Username"), m_username);
    m_usernameError = addFieldError(QStringLiteral("userUsernameError"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("userNameEdit"));
    addField(tr("Nama Lengkap"), m_name);
    m_nameError = addFieldError(QStringLiteral("userNameError"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("userPasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    addField(editing ? tr("Password Baru (Kosongkan jika tetap)") : tr("Password"), m_password);
    m_passwordError = addFieldError(QStringLiteral("userPasswordError"));
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("userRoleCombo"));
    m_role->addItem(tr("Admin"), kAdmin);
    m_role->addItem(tr("Kasir"), QStringLiteral("kasir"));
    addField(tr("Role / Hak Akses"), m_role);
    column()->addSpacing(16);
    fill();
    addButtons(QStringLiteral("userCancelButton"), QStringLiteral("userSaveButton"), tr("Simpan"));
    connect(m_password, &QLineEdit::returnPressed, this, &UserDialog::save);
}

void UserDialog::fill()
{
    if (m_user) {
        m_username->setText(m_user->username);
        m_name->setText(m_user->name);
    }
    QString role = m_user ? m_user->role : QString();
    if (role.isEmpty())
        role = QStringLiteral("kasir");
    // A role outside the two choices has no administrator rights: it shows, and is saved, as "Kasir"
    // unless the administrator picks otherwise.
    const int roleIndex = m_role->findData(role);
    m_role->setCurrentIndex(roleIndex >= 0 ? roleIndex : m_role->findData(QStringLiteral("kasir")));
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
    form::setFieldError(m_usernameError,
                        m_username->text().isEmpty() ? tr("Username harus diisi") : QString());
    form::setFieldError(m_nameError, m_name->text().isEmpty() ? tr("Nama lengkap harus diisi") : QString());
    form::setFieldError(m_passwordError,
                        !m_user && m_password->text().isEmpty() ? tr("Password harus diisi") : QString());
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
            const qint64 id = m_user->id;
            // The last administrator keeps the role: without one, nobody reaches products, users or
            // settings again, and the recovery PIN resets passwords, not roles.
            if (role != kAdmin) {
                bool wasAdmin = false;
                int admins = 0;
                for (const LocalAccount &account : db.accounts()) {
                    admins += account.isAdmin() ? 1 : 0;
                    if (account.id == id)
                        wasAdmin = account.isAdmin();
                }
                if (wasAdmin && admins < 2)
                    throw Error(tr("Tidak dapat mengubah role satu-satunya akun admin"));
            }
            const QString password = m_password->text().trimmed();
            db.updateUser(id, m_name->text(),
                          password.isEmpty() ? std::nullopt : std::optional<QString>(password), role);
        }
    } catch (const std::exception &e) {
        Notice::show(this, tr("Gagal: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
