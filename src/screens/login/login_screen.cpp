/*
 * Shows the sign-in page and runs what can start from it: signing in, restoring a damaged database
 * from a backup and recovering a password. What the page shows is held in m_state; readProfile()
 * fills it from the database, refresh() copies it into the widgets, and redraw() does both. The
 * longer actions are coroutines started with fireAndForget(), so the screen may be destroyed while
 * one waits, and each checks a QPointer to the screen before touching members again. A successful
 * submit() runs the daily backup step and ends by emitting signedIn.
 */
#include "screens/login/login_screen.h"

#include "screens/login/recovery_dialog.h"
#include "services/auth_service.h"
#include "services/backup_status.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/backup_health.h"
#include "ui/form_dialog.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/secret_field.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "ui/title_bar.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/elided_label.h"
#include "widgets/logo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace selvane {

namespace {
const QString kFallbackName = QStringLiteral("Selvane POS");

} // namespace

// The build and add steps create the widgets that refresh() writes to, so refresh() has to come
// last. The database is not read here: that waits for showEvent(), and until then the page is
// drawn from the initial state.
LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    setProperty("page", true);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(tr("Login"), false, this);
    column->addWidget(m_titleBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    // Lets the canvas grow to the viewport; at its own size hint, its stretches would have no
    // spare room to centre the card in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    QFrame *card = buildCentredCard(scroll);

    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(32, 28, 32, 24);
    cardColumn->setSpacing(6);
    cardColumn->addLayout(buildHeader(card));
    cardColumn->addSpacing(20);
    addDatabaseWarnings(cardColumn, card);
    addWelcome(cardColumn, card);
    cardColumn->addSpacing(16);
    addCredentials(cardColumn, card);
    cardColumn->addSpacing(16);
    addActions(cardColumn, card);

    refresh();
}

// The card's stretch of 100 against 1 on either side gives it nearly all the width until its
// maximum stops it. In a canvas 800 wide, 752 remain inside the margins, the card takes 480 and
// the sides share the other 272, 136 each. Below 280 plus the two margins of 24, so 328, the
// scroll area scrolls sideways instead of squeezing the card further.
QFrame *LoginScreen::buildCentredCard(QScrollArea *scroll)
{
    auto *canvas = new QWidget;
    auto *canvasColumn = new QVBoxLayout(canvas);
    canvasColumn->setContentsMargins(24, 24, 24, 24);
    canvasColumn->addStretch(1);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    auto *card = new QFrame(canvas);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(480);
    card->setMinimumWidth(280);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(card, 100);
    centre->addStretch(1);
    canvasColumn->addLayout(centre);
    canvasColumn->addStretch(1);
    // The canvas was made without a parent; setWidget() takes ownership of it and of everything in
    // it.
    scroll->setWidget(canvas);
    return card;
}

QHBoxLayout *LoginScreen::buildHeader(QWidget *card)
{
    // The store's logo badge, name and address.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    m_logo = new QLabel(card);
    m_logo->setObjectName(QStringLiteral("loginLogo"));
    m_logo->setFixedSize(56, 56);
    m_logo->setAlignment(Qt::AlignCenter);
    header->addWidget(m_logo);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_storeName = new QLabel(card);
    m_storeName->setObjectName(QStringLiteral("storeNameLabel"));
    m_storeName->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    m_storeAddress = new ElidedLabel(card);
    m_storeAddress->setObjectName(QStringLiteral("storeAddressLabel"));
    m_storeAddress->setProperty("role", QStringLiteral("muted"));
    names->addStretch(1);
    names->addWidget(m_storeName);
    names->addWidget(m_storeAddress);
    names->addStretch(1);
    header->addLayout(names, 1);
    return header;
}

void LoginScreen::addDatabaseWarnings(QVBoxLayout *cardColumn, QWidget *card)
{
    m_readOnlyWarning = form::fieldError(QStringLiteral("readOnlyWarning"), card);
    m_readOnlyWarning->setWordWrap(true);
    cardColumn->addWidget(m_readOnlyWarning);
    m_damageWarning = form::fieldError(QStringLiteral("damagedDatabaseWarning"), card);
    m_damageWarning->setWordWrap(true);
    cardColumn->addWidget(m_damageWarning);
    m_restoreBackup = new QPushButton(tr("Pulihkan dari Cadangan"), card);
    m_restoreBackup->setObjectName(QStringLiteral("restoreOfferedBackupButton"));
    m_restoreBackup->setProperty("kind", QStringLiteral("outlined"));
    m_restoreBackup->hide();
    cardColumn->addWidget(m_restoreBackup);
    connect(m_restoreBackup, &QPushButton::clicked, this, [this] {
        fireAndForget(restoreOfferedBackup(), QStringLiteral("Restore of the offered backup"));
    });
}

void LoginScreen::addWelcome(QVBoxLayout *cardColumn, QWidget *card)
{
    auto *welcome = new QLabel(tr("Welcome Back"), card);
    welcome->setObjectName(QStringLiteral("welcomeTitle"));
    welcome->setProperty("role", QStringLiteral("headline"));
    cardColumn->addWidget(welcome);
    auto *subtitle = new QLabel(fallbackLine(), card);
    subtitle->setObjectName(QStringLiteral("welcomeSubtitle"));
    subtitle->setProperty("role", QStringLiteral("muted"));
    cardColumn->addWidget(subtitle);
}

void LoginScreen::addCredentials(QVBoxLayout *cardColumn, QWidget *card)
{
    cardColumn->addWidget(form::fieldLabel(tr("Username"), card));
    m_username = new QLineEdit(card);
    m_username->setObjectName(QStringLiteral("usernameEdit"));
    cardColumn->addWidget(m_username);
    m_usernameError = form::fieldError(QStringLiteral("usernameError"), card);
    cardColumn->addWidget(m_usernameError);
    cardColumn->addSpacing(8);

    cardColumn->addWidget(form::fieldLabel(tr("Password"), card));
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordToggle = secret_field::addToggle(m_password, QStringLiteral("passwordVisibilityToggle"));
    cardColumn->addWidget(m_password);
    m_passwordError = form::fieldError(QStringLiteral("passwordError"), card);
    cardColumn->addWidget(m_passwordError);

    // Enter moves from the user name to the password, and from there signs in, so the form can be
    // completed from the keyboard.
    connect(m_username, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this,
            [this] { fireAndForget(submit(), QStringLiteral("Sign-in")); });
    // Only the drawing changes, so refresh() is enough and the database is not read for it.
    connect(m_passwordToggle, &QAction::triggered, this, [this] {
        m_state.passwordHidden = !m_state.passwordHidden;
        refresh();
    });
}

void LoginScreen::addActions(QVBoxLayout *cardColumn, QWidget *card)
{
    m_loginButton = new QPushButton(tr("Login"), card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setProperty("kind", QStringLiteral("primary"));
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_loginButton->setMinimumHeight(44);
    cardColumn->addWidget(m_loginButton);
    cardColumn->addSpacing(4);

    m_forgotButton = new QPushButton(tr("Lupa Password? (Pemulihan Offline)"), card);
    m_forgotButton->setObjectName(QStringLiteral("forgotPasswordButton"));
    m_forgotButton->setProperty("kind", QStringLiteral("text"));
    m_forgotButton->setIcon(icons::icon(IconKind::HelpOutline, currentTheme().primary, 18));
    m_forgotButton->setCursor(Qt::PointingHandCursor);
    cardColumn->addWidget(m_forgotButton, 0, Qt::AlignHCenter);
    cardColumn->addSpacing(8);

    // The default account's name only; never a password.
    auto *hint = new QLabel(tr("Akun Bawaan: ") + QStringLiteral("admin"), card);
    hint->setObjectName(QStringLiteral("defaultAccountHint"));
    hint->setProperty("role", QStringLiteral("muted"));
    hint->setStyleSheet(QStringLiteral("font-size: 12px;"));
    hint->setAlignment(Qt::AlignHCenter);
    cardColumn->addWidget(hint);

    connect(m_loginButton, &QPushButton::clicked, this,
            [this] { fireAndForget(submit(), QStringLiteral("Sign-in")); });
    connect(m_forgotButton, &QPushButton::clicked, this,
            [this] { fireAndForget(showForgotPasswordDialog(), QStringLiteral("Password recovery")); });
}

QString LoginScreen::fallbackLine() { return tr("Sign in to access the POS dashboard."); }

// Each show reads the profile, the damage and the offered backup again, so changes made while the
// screen was hidden appear. A show event also comes when a minimised window is restored, and a
// field that already has the focus then keeps it.
void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    redraw();
    // The cashier starts typing the user name straight away.
    if (!m_username->hasFocus() && !m_password->hasFocus())
        m_username->setFocus();
}

// Failures are logged here and do not reach the caller, so the screen can still be drawn. A
// profile that cannot be read is cleared, which makes refresh() use the fallback texts, and the
// damage check below runs all the same.
void LoginScreen::readProfile()
{
    try {
        DatabaseService db;
        m_state.profile = db.getStoreProfile();
        // Asked before anyone signs in: a file that takes no writes would fail only at the first sale.
        if (!m_state.writable) {
            m_state.writable = db.isWritable();
            m_state.databaseFile = QDir::toNativeSeparators(DatabaseService::databasePath());
        }
    } catch (const std::exception &e) {
        // The header shows the application's own name until the store can be read.
        logLine(QStringLiteral("Store profile could not be read for the sign-in screen: ") + errorText(e));
        m_state.profile.reset();
    }
    // A damaged file cannot take sales: say so, and offer the newest backup that opens cleanly.
    m_state.damage = DatabaseService::databaseDamage();
    // Cleared on each call, so an offer made for an earlier damage does not outlive it, nor remain
    // when listing the backups fails.
    m_state.offeredBackup.reset();
    m_state.offeredBackupTaken = {};
    if (m_state.damage) {
        try {
            DatabaseService db;
            m_state.backupFolder = QDir::toNativeSeparators(db.backupFolder());
            m_state.databaseFile = QDir::toNativeSeparators(DatabaseService::databasePath());
            if (const std::optional<BackupFile> backup = db.newestUsableBackup()) {
                m_state.offeredBackup = backup->path;
                m_state.offeredBackupTaken = backup->taken;
            }
        } catch (const std::exception &e) {
            logLine(QStringLiteral("Backups could not be listed: ") + errorText(e));
        }
    }
}

// Asks for confirmation, restores the offered backup and redraws. restoreFinished is emitted after
// a refusal, a failure and a success alike, but not when the screen is destroyed during the
// question.
QCoro::Task<> LoginScreen::restoreOfferedBackup()
{
    if (!m_state.offeredBackup) {
        Q_EMIT restoreFinished();
        co_return;
    }
    // A copy, because redraw() can replace or clear the offer while the question is open.
    const QString backup = *m_state.offeredBackup;
    // Whatever was saved after the backup was made is lost from the till: the administrator decides
    // knowing when that was.
    QPointer<LoginScreen> self(this);
    QPointer<QMessageBox> question = new QMessageBox(this);
    question->setObjectName(QStringLiteral("confirmRestoreDialog"));
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(tr("Pulihkan dari Cadangan"));
    question->setText(tr("Pulihkan database dari cadangan %1 yang dibuat pada %2?")
                          .arg(QFileInfo(backup).fileName(),
                               m_state.offeredBackupTaken.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))));
    question->setInformativeText(
        tr("Penjualan, shift, akun dan perubahan lain yang disimpan setelah waktu itu tidak ada di dalam "
           "cadangan ini dan akan hilang dari kasir. File yang rusak tidak dihapus, hanya disimpan dengan "
           "nama lain."));
    QPushButton *cancel = question->addButton(tr("Batal"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRestoreButton"));
    QPushButton *yes = question->addButton(tr("Pulihkan"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("confirmRestoreButton"));
    // Enter presses the cancel button, so the restore needs a deliberate choice.
    question->setDefaultButton(cancel);
    co_await showDialog(question);
    if (!self)
        co_return;
    // Read before deleteLater(), and only if the box still exists. Closing it without pressing the
    // confirming button counts as a refusal.
    const bool confirmed = question && question->clickedButton() == yes;
    if (question)
        question->deleteLater();
    // The question named one file. If a redraw has since offered another, or none, the answer no
    // longer applies: an empty optional also compares unequal to the path.
    if (!confirmed || m_state.offeredBackup != backup) {
        Q_EMIT restoreFinished();
        co_return;
    }
    // Handlers are tried in order, so the one for a file already replaced stands before the
    // general one, which reports that the restore failed.
    try {
        const QString aside = DatabaseService().restoreBackup(backup);
        Notice::show(this,
                     tr("Database dipulihkan dari cadangan %1. File yang rusak disimpan sebagai %2")
                         .arg(QFileInfo(backup).fileName(), QDir::toNativeSeparators(aside)),
                     Notice::Kind::Success);
    } catch (const RestoredButNotOpened &e) {
        // The file was replaced: saying the restore failed would not be true.
        logLine(QStringLiteral("Restored from ") + backup + QStringLiteral(", not opened: ") + errorText(e));
        Notice::show(this,
                     tr("Cadangan sudah dipulihkan, tetapi database belum dapat dibuka: ") + errorText(e),
                     Notice::Kind::Error);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Restore from ") + backup + QStringLiteral(" failed: ") + errorText(e));
        Notice::show(this, tr("Gagal memulihkan cadangan: ") + errorText(e), Notice::Kind::Error);
    }
    // Needed after a failure as well as a success: reading the damage again either removes the
    // warning and the restore button or keeps them with the offer brought up to date.
    redraw();
    Q_EMIT restoreFinished();
}

void LoginScreen::redraw()
{
    readProfile();
    refresh();
}

// Writes the whole of m_state to the widgets each time, hiding what does not apply, so callers
// need not know which part changed. It reads no database, so a change that needs fresh data goes
// through redraw() instead.
void LoginScreen::refresh()
{
    const auto &profile = m_state.profile;
    m_storeName->setText(profile ? profile->storeName : kFallbackName);
    m_storeAddress->setFullText(profile ? profile->storeAddress : fallbackLine());
    const std::optional<QString> logoPath = profile ? profile->logoPath : std::nullopt;
    m_logo->setPixmap(logo::picture(logoPath, currentTheme().primary, 40));
    m_logo->setProperty("logoKind", logo::pictureKind(logoPath));

    const bool readOnly = m_state.writable == false;
    m_readOnlyWarning->setText(
        readOnly ? tr("File database hanya dapat dibaca: pesanan baru tidak dapat disimpan. "
                      "Riwayat tetap dapat dibuka. Perbaiki izin file ini: ") +
                       m_state.databaseFile
                 : QString());
    m_readOnlyWarning->setVisible(readOnly);

    const bool damaged = m_state.damage.has_value();
    QString damageText;
    if (damaged) {
        // Each sentence gets its %1 filled before the two are joined. On the joined text, arg()
        // would replace both %1 with the first path.
        damageText = tr("File database rusak dan tidak dapat dibuka: %1. ").arg(m_state.databaseFile);
        damageText += m_state.offeredBackup
                          ? tr("Cadangan terbaru yang utuh: %1. File yang rusak tidak dihapus, hanya "
                               "disimpan dengan nama lain.")
                                .arg(QFileInfo(*m_state.offeredBackup).fileName())
                          : tr("Tidak ada cadangan yang utuh di %1.").arg(m_state.backupFolder);
    }
    m_damageWarning->setText(damageText);
    m_damageWarning->setVisible(damaged);
    // Damage alone is not enough: with no usable backup there is nothing to restore, and only the
    // text naming the backup folder is shown.
    m_restoreBackup->setVisible(damaged && m_state.offeredBackup.has_value());

    m_usernameError->setText(m_state.usernameError);
    m_usernameError->setVisible(!m_state.usernameError.isEmpty());
    m_passwordError->setText(m_state.passwordError);
    m_passwordError->setVisible(!m_state.passwordError.isEmpty());

    secret_field::show(m_password, m_passwordToggle, m_state.passwordHidden);
}

// Checks the fields, authenticates, runs the daily backup step and then reports. An empty field
// ends the attempt early with its error drawn and no signal, a refused sign-in emits
// attemptFinished(false), and a successful one emits attemptFinished(true) followed by signedIn.
QCoro::Task<> LoginScreen::submit()
{
    const QString username = m_username->text();
    const QString password = m_password->text();
    // Trimming is for this check only: a user name of two spaces is refused, but one typed with
    // spaces around it goes to authenticate() as typed. A password of spaces counts as given.
    m_state.usernameError = username.trimmed().isEmpty() ? tr("Username is required") : QString();
    m_state.passwordError = password.isEmpty() ? tr("Password is required") : QString();
    redraw();
    if (!m_state.usernameError.isEmpty() || !m_state.passwordError.isEmpty())
        co_return;
    // One attempt at a time: a second press while the first is running would sign in a second time.
    if (m_state.attemptRunning || m_state.leaving)
        co_return;

    // Set before the wait below, because the event loop keeps running during it and can deliver
    // another click.
    m_state.attemptRunning = true;
    QPointer<LoginScreen> self(this);
    // The temporary service lives until the whole expression ends, so it outlasts the wait.
    const std::optional<UserModel> user = co_await AuthService().authenticate(username, password);
    if (!self)
        co_return;
    // Cleared so that the cashier can try again after a refusal.
    m_state.attemptRunning = false;

    if (!user) {
        // With a damaged file no password can match: the cashier is told why instead of to retype it.
        Notice::show(this,
                     DatabaseService::databaseDamage()
                         ? tr("Login gagal: file database rusak dan tidak dapat dibuka.")
                         : tr("Login gagal. Periksa username dan password Anda."),
                     Notice::Kind::Error);
        Q_EMIT attemptFinished(false);
        co_return;
    }
    if (m_state.leaving)
        co_return;
    // attemptRunning is already false here, so this flag is what turns away a press during the
    // backup wait. It also keeps a recovery dialog that closes after this point from filling in
    // the fields.
    m_state.leaving = true;
    // The day's first sign-in takes the day's backup, copied on a worker thread; a failure never stops the
    // sign-in.
    const std::optional<QString> failedNow = co_await BackupStatus::dailyBackupIfDueAsync();
    if (!self)
        co_return;
    // The notice comes first and signedIn last, so no member is used here after listeners have
    // moved on from this screen.
    showBackupHealth(*user, failedNow);
    Q_EMIT attemptFinished(true);
    Q_EMIT signedIn();
}

void LoginScreen::showBackupHealth(const UserModel &user, const std::optional<QString> &failedNow)
{
    // A failed automatic backup is shown in red to whoever signs in when it fails, and to an administrator
    // at every sign-in until an automatic backup is written again.
    AutomaticBackupState backups = BackupStatus::current();
    // Laid over the local copy only, so the notice carries the error of this sign-in's backup
    // whatever state was recorded before.
    if (failedNow) {
        backups.lastFailed = true;
        backups.lastError = *failedNow;
    }
    if (backups.lastFailed && (failedNow || user.isAdmin())) {
        Notice::show(this,
                     backup_health::failureNotice(backups, dates::toLocalDateTime(Clock::instance().now())),
                     Notice::Kind::Error);
    }
}

// The dialog is a child of this screen and can be destroyed during the wait, hence the two
// pointers: one guards the screen's members, the other the reading of the outcome.
QCoro::Task<> LoginScreen::showForgotPasswordDialog()
{
    auto *dialog = new RecoveryDialog(this);
    QPointer<LoginScreen> self(this);
    QPointer<RecoveryDialog> guard(dialog);
    co_await showDialog(dialog);
    if (!self || !guard)
        co_return;
    const std::optional<RecoveryDialog::Outcome> outcome = dialog->outcome();
    dialog->deleteLater();
    if (!outcome || m_state.leaving || !isVisible())
        co_return;
    // Only fills in the fields: signing in still takes a press of Login, so the new password goes
    // through submit() like any other.
    if (outcome->reset) {
        m_username->setText(outcome->username);
        m_password->setText(outcome->newPassword);
        Notice::show(this, tr("Sandi berhasil diubah! Silakan klik Login."), Notice::Kind::Success);
    }
}

} // namespace selvane
