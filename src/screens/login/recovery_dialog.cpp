#include "screens/login/recovery_dialog.h"

#include "services/database_service.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

namespace {
QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    return label;
}
} // namespace

RecoveryDialog::RecoveryDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("recoveryDialog"));
    setWindowTitle(QStringLiteral("Pemulihan Sandi Offline"));
    setModal(true);
    setMinimumWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(6);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(icons::pixmap(IconKind::LockReset, ThemeService::instance().currentPrimary(), 28));
    icon->setObjectName(QStringLiteral("recoveryIcon"));
    connect(&ThemeService::instance(), &ThemeService::changed, icon, [icon] {
        icon->setPixmap(icons::pixmap(IconKind::LockReset, ThemeService::instance().currentPrimary(), 28));
    });
    titleRow->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Pemulihan Sandi Offline"), this);
    title->setObjectName(QStringLiteral("recoveryTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(4);

    auto *instruction = new QLabel(
        QStringLiteral("Masukkan username, Master Recovery PIN toko, dan password baru untuk akun Anda."),
        this);
    instruction->setObjectName(QStringLiteral("recoveryInstruction"));
    instruction->setWordWrap(true);
    instruction->setProperty("role", QStringLiteral("muted"));
    column->addWidget(instruction);
    column->addSpacing(10);

    column->addWidget(fieldLabel(QStringLiteral("Username"), this));
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("recoveryUsernameEdit"));
    column->addWidget(m_username);
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Master Recovery PIN"), this));
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("recoveryPinEdit"));
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_pin);
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Password Baru"), this));
    m_newPassword = new QLineEdit(this);
    m_newPassword->setObjectName(QStringLiteral("recoveryNewPasswordEdit"));
    m_passwordToggle = m_newPassword->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_passwordToggle->setObjectName(QStringLiteral("recoveryPasswordVisibilityToggle"));
    column->addWidget(m_newPassword);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("recoveryCancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Simpan Sandi Baru"), this);
    m_save->setObjectName(QStringLiteral("recoverySaveButton"));
    m_save->setProperty("kind", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RecoveryDialog::save);
    connect(m_passwordToggle, &QAction::triggered, this, [this] {
        m_state.passwordHidden = !m_state.passwordHidden;
        refresh();
    });
    refresh();
}

void RecoveryDialog::refresh()
{
    m_newPassword->setEchoMode(m_state.passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    m_passwordToggle->setIcon(icons::icon(
        m_state.passwordHidden ? IconKind::VisibilityOff : IconKind::Visibility, currentTheme().muted, 20));
}

void RecoveryDialog::save()
{
    const QString username = m_username->text().trimmed();
    const QString pin = m_pin->text().trimmed();
    const QString newPassword = m_newPassword->text();
    if (username.isEmpty() || pin.isEmpty() || newPassword.isEmpty()) {
        Notice::show(this, QStringLiteral("Semua kolom wajib diisi"), Notice::Kind::Error);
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
    m_state.outcome = Outcome{reset, username, newPassword};
    accept();
}

} // namespace selvane
