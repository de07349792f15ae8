#pragma once

#include "models/store_profile_model.h"
#include "models/user_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace selvane {

class ElidedLabel;
class TitleBar;

// The first screen: the store header, the user name and password, and the offline recovery of a
// forgotten password. A successful sign-in is announced once (signedIn); the navigation shell then takes
// its place.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoginScreen(QWidget *parent = nullptr);

    // Validates the form and signs in. A press while an attempt is running is ignored, so that the
    // screen is replaced at most once.
    QCoro::Task<> submit();
    // Opens the recovery dialog and applies its outcome to the form.
    QCoro::Task<> showForgotPasswordDialog();

    // Asks first, naming the offered backup's date and time and that what was saved after it is not in
    // it; on a yes, puts the backup in place of the damaged database file (kept aside) and reads the store
    // again.
    QCoro::Task<> restoreOfferedBackup();

    QLineEdit *usernameEdit() const { return m_username; }
    QLineEdit *passwordEdit() const { return m_password; }

Q_SIGNALS:
    // The offered backup's restore has ended: answered no, restored, or failed (tests wait on it).
    void restoreFinished();
    // A sign-in attempt has ended (with or without success).
    void attemptFinished(bool signedIn);
    // The user is signed in (AuthService::currentUser); sent at most once per screen.
    void signedIn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct State {
        std::optional<StoreProfileModel> profile; // none until read once, and after a failed read
        std::optional<bool> writable;             // whether the file takes writes; asked once
        QString databaseFile;                     // named in the warning when it does not
        std::optional<QString> damage;            // why the file could not be opened, when it is damaged
        std::optional<QString> offeredBackup;     // the newest backup that opens cleanly, offered then
        QDateTime offeredBackupTaken;             // when that backup was made (local time)
        QString backupFolder;
        bool passwordHidden = true;
        QString usernameError;
        QString passwordError;
        bool attemptRunning = false;
        bool leaving = false; // signed in; the shell takes over
    };

    static QString fallbackLine();
    QFrame *buildCentredCard(QScrollArea *scroll);
    QHBoxLayout *buildHeader(QWidget *card);
    void addDatabaseWarnings(QVBoxLayout *cardColumn, QWidget *card);
    void addWelcome(QVBoxLayout *cardColumn, QWidget *card);
    void addCredentials(QVBoxLayout *cardColumn, QWidget *card);
    void addActions(QVBoxLayout *cardColumn, QWidget *card);

    // Shows a failed automatic backup: `failedNow` says why the day's backup failed at this sign-in.
    void showBackupHealth(const UserModel &user, const std::optional<QString> &failedNow);
    void readProfile();
    void redraw(); // re-reads the store profile, then refresh()
    void refresh();

    State m_state;
    TitleBar *m_titleBar;
    QLabel *m_readOnlyWarning;
    QLabel *m_damageWarning;
    QPushButton *m_restoreBackup;
    QLabel *m_logo;
    QLabel *m_storeName;
    ElidedLabel *m_storeAddress;
    QLineEdit *m_username;
    QLabel *m_usernameError;
    QLineEdit *m_password;
    QAction *m_passwordToggle;
    QLabel *m_passwordError;
    QPushButton *m_loginButton;
    QPushButton *m_forgotButton;
};

} // namespace selvane
