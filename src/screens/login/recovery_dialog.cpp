/*
 * Collects a user name, the store PIN and a new password, and asks DatabaseService to replace the
 * password when the first two match. The constructor builds the form inside the column that
 * FormDialog provides, and save() does the work. A click on either visibility toggle flips a flag
 * in m_state, and refresh() then brings both fields in line with the flags. The dialog closes
 * through save() only after a successful reset, with the result already stored for outcome().
 */
#include "screens/login/recovery_dialog.h"

#include "services/database_service.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/secret_field.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace selvane {

RecoveryDialog::RecoveryDialog(QWidget *parent)
    : FormDialog(QStringLiteral("recoveryDialog"), tr("Pemulihan Sandi Offline"), parent)
{
    setMinimumWidth(420);
    column()->setSpacing(6);
    heading()->setObjectName(QStringLiteral("recoveryTitle"));
    auto *icon = new QLabel(this);
    icon->setPixmap(icons::pixmap(IconKind::LockReset, ThemeService::instance().currentPrimary(), 28));
    icon->setObjectName(QStringLiteral("recoveryIcon"));
    // The pixmap is a finished picture in one colour, so it is drawn again whenever the theme
    // changes. Passing the label as context ends the connection when the label is destroyed, so
    // the captured pointer is not used after that.
    connect(&ThemeService::instance(), &ThemeService::changed, icon, [icon] {
        icon->setPixmap(icons::pixmap(IconKind::LockReset, ThemeService::instance().currentPrimary(), 28));
    });
    headingRow()->insertWidget(0, icon);
    column()->addSpacing(4);

    auto *instruction = new QLabel(
        tr("Masukkan username, Master Recovery PIN toko, dan password baru untuk akun Anda."), this);
    instruction->setObjectName(QStringLiteral("recoveryInstruction"));
    instruction->setWordWrap(true);
    instruction->setProperty("role", QStringLiteral("muted"));
    column()->addWidget(instruction);
    column()->addSpacing(10);

    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("recoveryUsernameEdit"));
    addField(tr("Username"), m_username);
    column()->addSpacing(6);
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("recoveryPinEdit"));
    // This only suggests a digit layout to on-screen keyboards; the field itself still accepts
    // other characters.
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pinToggle = secret_field::addToggle(m_pin, QStringLiteral("recoveryPinVisibilityToggle"));
    addField(tr("Master Recovery PIN"), m_pin);
    column()->addSpacing(6);
    m_newPassword = new QLineEdit(this);
    m_newPassword->setObjectName(QStringLiteral("recoveryNewPasswordEdit"));
    m_passwordToggle =
        secret_field::addToggle(m_newPassword, QStringLiteral("recoveryPasswordVisibilityToggle"));
    addField(tr("Password Baru"), m_newPassword);
    column()->addSpacing(16);
    addButtons(QStringLiteral("recoveryCancelButton"), QStringLiteral("recoverySaveButton"),
               tr("Simpan Sandi Baru"));

    connect(m_passwordToggle, &QAction::triggered, this, [this] {
        m_state.passwordHidden = !m_state.passwordHidden;
        refresh();
    });
    connect(m_pinToggle, &QAction::triggered, this, [this] {
        m_state.pinHidden = !m_state.pinHidden;
        refresh();
    });
    // Applies the starting flags, both hidden, before the dialog is first seen.
    refresh();
}

void RecoveryDialog::refresh()
{
    secret_field::show(m_newPassword, m_passwordToggle, m_state.passwordHidden);
    secret_field::show(m_pin, m_pinToggle, m_state.pinHidden, tr("Show PIN"), tr("Hide PIN"));
}

void RecoveryDialog::save()
{
    // The name and PIN lose outer spaces, so a name of three blanks counts as empty. The password
    // is taken as typed, because a space may be part of it.
    const QString username = m_username->text().trimmed();
    const QString pin = m_pin->text().trimmed();
    const QString newPassword = m_newPassword->text();
    if (username.isEmpty() || pin.isEmpty() || newPassword.isEmpty()) {
        Notice::show(this, tr("Semua kolom wajib diisi"), Notice::Kind::Error);
        return;
    }
    bool reset = false;
    try {
        reset = DatabaseService().resetPasswordWithPin(newPassword, pin, username);
    } catch (const std::exception &e) {
        // Not shown: the dialog stays open and the user may try again.
        logLine(QStringLiteral("Password recovery failed: ") + errorText(e));
        return;
    }
    if (!reset) {
        // What was typed stays, so that a mistyped PIN or name is mended instead of typed again.
        Notice::show(this, tr("Gagal: PIN Pemulihan salah atau Username tidak ditemukan!"),
                     Notice::Kind::Error);
        return;
    }
    // Stored before accept(), since code waiting for the dialog to close may read outcome()
    // straight away.
    m_state.outcome = Outcome{reset, username, newPassword};
    accept();
}

} // namespace selvane
