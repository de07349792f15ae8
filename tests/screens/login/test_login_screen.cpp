// Sign-in screen and the offline password recovery, on the whole application.

#include "support/shell_fixture.h"

#include "fake_store_server.h"

#include "screens/login/recovery_dialog.h"
#include "services/auth_service.h"
#include "services/backup_status.h"
#include "services/database_service.h"
#include "support/blocked_backup_folder.h"
#include "support/test_db.h"
#include "utils/dates.h"
#include "widgets/elided_label.h"
#include "widgets/logo.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QImageReader>
#include <QtTest>

using namespace selvane;
using selvane::test::Shell;

namespace {
// Compared as a whole string in two tests, so a change of wording on the screen fails both. The
// damaged file has a text of its own, checked in signInOnADamagedFileSaysSo().
const QString kLoginFailed = QStringLiteral("Login gagal. Periksa username dan password Anda.");

QLabel *label(const Shell &s, const char *name) { return s.find<QLabel>(QString::fromLatin1(name)); }

// The click has to return while the dialog is still open: a dialog run in a nested exec() would
// hold this helper until it closed. Callers check the result themselves, since a failed QVERIFY in
// here would leave only the helper and not the test.
RecoveryDialog *openRecovery(Shell &s)
{
    QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
    return test::openDialog<RecoveryDialog>();
}

// Types into the three fields and presses save. keyClicks() adds to whatever a field already
// holds, so the dialog must be freshly opened. The press may close the dialog, so a caller that
// wants to watch it go needs its QPointer before this call.
void fillRecovery(RecoveryDialog *d, const QString &user, const QString &pin, const QString &password)
{
    QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("recoveryUsernameEdit")), user);
    QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("recoveryPinEdit")), pin);
    QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("recoveryNewPasswordEdit")), password);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("recoverySaveButton")), Qt::LeftButton);
}
} // namespace

// Each test builds its own Shell, so a test starts from its own window and settings. The notice
// duration and SELVANE_SERVER_URL belong to the whole process instead, and a test that changes one
// of them puts it back at its end.
class TestLoginScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four seconds leave time to wait for a notice and then read its text and kind before it
    // disappears. noticeGoesAwayAfterItsTime() shortens this and restores the same value.
    void initTestCase() { Notice::setDuration(std::chrono::milliseconds(4000)); }

    void freshInstallCreatesTheFileWhenTheScreenReadsTheProfile()
    {
        // With false the window stays hidden until the test shows it. That gap is what this test
        // needs: the screen already exists, yet no database file does.
        Shell s(false);
        QVERIFY(s.top<LoginScreen>());
        QVERIFY(!QFile::exists(s.env.databasePath()));
        // Showing the window makes the screen read the profile, and that first read creates the
        // file with its default store data. The checks on the labels therefore have to come after
        // this.
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QVERIFY(QFile::exists(s.env.databasePath()));
        QCOMPARE(label(s, "storeNameLabel")->text(), QStringLiteral("Selvane Store"));
        QCOMPARE(s.find<ElidedLabel>(QStringLiteral("storeAddressLabel"))->fullText(),
                 QStringLiteral("Jl. Raya No. 123"));
        QCOMPARE(label(s, "defaultAccountHint")->text(), QStringLiteral("Akun Bawaan: admin"));
        QCOMPARE(s.app->title(), QStringLiteral("Selvane POS"));
    }

    void headerFallsBackWhenTheProfileCannotBeRead()
    {
        Shell s(false);
        // The table must be gone before the window is shown, because the screen reads the profile
        // at that moment. Dropping it later would leave the header with the values already read.
        test::Db().exec(QStringLiteral("DROP TABLE store_profile"));
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QCOMPARE(label(s, "storeNameLabel")->text(), QStringLiteral("Selvane POS"));
        QCOMPARE(s.find<ElidedLabel>(QStringLiteral("storeAddressLabel"))->fullText(),
                 QStringLiteral("Sign in to access the POS dashboard."));
        QCOMPARE(label(s, "loginLogo")->property("logoKind").toString(), QStringLiteral("pos"));
        // The failed read is not shown, but the diagnostic output has it.
        QVERIFY(!s.env.logLines().isEmpty());
        // Only the start of the line is compared, because what follows is the error's own text.
        QVERIFY(s.env.logLines().first().startsWith(
            QLatin1String("Store profile could not be read for the sign-in screen: Exception: ")));
    }

    void seededAdministratorSignsInWithSurroundingSpaces()
    {
        Shell s;
        QVERIFY(s.exposed);
        // A spy counts only what is emitted after it is made, so it has to exist before the
        // sign-in.
        QSignalSpy replaced(s.nav(), &Navigator::replacedAll);
        // Two spaces stand on each side of the user name and the sign-in still succeeds, so they
        // are dropped before the account is looked up.
        s.signIn(QStringLiteral("  admin  "), test::adminPassword());
        QCOMPARE(replaced.count(), 1);
        // A depth of 1 shows that the sign-in screen was replaced and not covered. Had the next
        // screen been pushed on top, the depth would be 2 and the pop() below would succeed.
        QCOMPARE(s.nav()->depth(), 1);
        const auto user = AuthService::currentUser();
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("Administrator"));
        QCOMPARE(user->role, QStringLiteral("admin"));
        // No way back to the sign-in screen.
        QVERIFY(!s.nav()->pop());
        // Waits, because the replaced screen may be destroyed only once the event loop has run
        // again.
        QTRY_VERIFY(!s.find(QStringLiteral("loginScreen")));
    }

    void wrongPasswordShowsTheRedMessageAndKeepsTheFields()
    {
        Shell s;
        s.typeAndLogin(QStringLiteral("admin"), QStringLiteral("not-the-password"));
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(), kLoginFailed);
        QCOMPARE(s.notice()->kind(), Notice::Kind::Error);
        // The sign-in screen has to stay on top with both fields as typed, so that a slip can be
        // corrected without entering everything again.
        auto *login = s.top<LoginScreen>();
        QVERIFY(login);
        QCOMPARE(login->usernameEdit()->text(), QStringLiteral("admin"));
        QCOMPARE(login->passwordEdit()->text(), QStringLiteral("not-the-password"));
    }

    // Signing in on a damaged file names the damage instead of blaming the password.
    void signInOnADamagedFileSaysSo()
    {
        Shell s(false);
        // Reading the profile creates a sound database file first, so that there is something to
        // damage.
        DatabaseService().getStoreProfile();
        // The connection is closed before the file is overwritten, so that the next read has to
        // open the damaged file and cannot go on with what an open connection holds.
        DatabaseService::closeConnection();
        {
            // The braces end the life of the QFile, which flushes and closes it before the window
            // is shown.
            QFile f(s.env.databasePath());
            // ReadWrite keeps the rest of the file. WriteOnly alone would truncate it, leaving a
            // file of just 100 bytes.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The first 100 bytes of an SQLite file are its header, so overwriting them makes
            // SQLite refuse the file although the pages after them are intact.
            f.write(QByteArray(100, 'x'));
        }
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QTRY_VERIFY(s.find<QLabel>(QStringLiteral("damagedDatabaseWarning"))->isVisible());
        // The password is the right one, so the only thing that can stop this sign-in is the file.
        s.typeAndLogin(QStringLiteral("admin"), test::adminPassword());
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(),
                 QStringLiteral("Login gagal: file database rusak dan tidak dapat dibuka."));
        QCOMPARE(s.notice()->kind(), Notice::Kind::Error);
        QVERIFY(s.top<LoginScreen>());
    }

    // An empty expected error means that the label must not be visible. A user name of three
    // spaces counts as missing, so it is refused even with a password present.
    void validation_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        const QString userReq = QStringLiteral("Username is required");
        const QString passReq = QStringLiteral("Password is required");
        QTest::newRow("both empty") << QString() << QString() << userReq << passReq;
        QTest::newRow("user name of spaces")
            << QStringLiteral("   ") << QStringLiteral("x") << userReq << QString();
        QTest::newRow("password empty") << QStringLiteral("admin") << QString() << QString() << passReq;
    }

    void validation()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        Shell s;
        // Made before the button is pressed, so that even an attempt that finished at once would
        // be counted.
        QSignalSpy attempts(s.top<LoginScreen>(), &LoginScreen::attemptFinished);
        s.typeAndLogin(username, password);
        auto *userErr = label(s, "usernameError");
        auto *passErr = label(s, "passwordError");
        // A hidden label is read as an empty string, whatever text it still holds, so one
        // comparison covers both whether it is shown and what it says.
        QCOMPARE(userErr->isVisible() ? userErr->text() : QString(), usernameError);
        QCOMPARE(passErr->isVisible() ? passErr->text() : QString(), passwordError);
        // Nothing else happens: no attempt, so no message.
        QCoreApplication::processEvents();
        QCOMPARE(attempts.count(), 0);
        QVERIFY(!s.notice() || !s.notice()->isVisible());
        QVERIFY(s.top<LoginScreen>());
    }

    // The password is taken as typed, unlike the user name. One space passes the check for a
    // missing password, reaches a real attempt and fails there with the ordinary message.
    void passwordOfOneSpaceIsNotEmpty()
    {
        Shell s;
        s.typeAndLogin(QStringLiteral("admin"), QStringLiteral(" "));
        QVERIFY(!label(s, "passwordError")->isVisible());
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(), kLoginFailed);
    }

    void secondPressDuringAnAttemptSignsInOnce()
    {
        // A server account, so that the attempt is still running when the second press arrives.
        fake::FakeStoreServer server;
        QVERIFY(server.listen());
        fake::Response slow = fake::Response::json(
            R"({"status":"success","data":{"admin_id":"41","admin_name":"Sari W","admin_username":"sari"}})");
        // The reply is held back for 300 ms, which is the time the second press and the Enter key
        // have to arrive in.
        slow.delayMs = 300;
        server.setPostResponse("login", slow);
        Shell s;
        // Has to be set before the button is pressed, so that the attempt goes to the fake server.
        qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());
        QSignalSpy replaced(s.nav(), &Navigator::replacedAll);
        auto *login = s.top<LoginScreen>();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("sari"));
        QTest::keyClicks(login->passwordEdit(), QStringLiteral("server-side"));
        auto *button = login->findChild<QPushButton *>(QStringLiteral("loginButton"));
        button->click();
        // Waiting until the server has the request proves that the first attempt is under way.
        // Pressing again earlier could test two presses before any attempt had begun.
        QTRY_COMPARE(server.postRequests("login").size(), 1);
        // The attempt waits on the server: press again, and Enter in the password field too.
        button->click();
        QTest::keyClick(login->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(s.top<DashboardScreen>());
        // Checked again only after the dashboard is up, when a second request from the extra
        // presses would have had time to show. One request, one replacement and a depth of 1
        // together mean one sign-in.
        QCOMPARE(server.postRequests("login").size(), 1);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(s.nav()->depth(), 1);
        QCOMPARE(AuthService::currentUser()->name, QStringLiteral("Sari W"));
        // The server ends with this function, so the address must not stay behind for the tests
        // that follow.
        qunsetenv("SELVANE_SERVER_URL");
    }

    void enterMovesFromUserNameToPasswordAndSubmits()
    {
        Shell s;
        auto *login = s.top<LoginScreen>();
        login->usernameEdit()->setFocus();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("admin"));
        QTest::keyClick(login->usernameEdit(), Qt::Key_Return);
        // Enter in the user name field must only move the focus. The password is typed after the
        // move is confirmed, and the second Enter is the one that submits.
        QTRY_VERIFY(login->passwordEdit()->hasFocus());
        QTest::keyClicks(login->passwordEdit(), test::adminPassword());
        QTest::keyClick(login->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(s.top<DashboardScreen>());
    }

    void eyeButtonShowsAndHidesThePassword()
    {
        Shell s;
        auto *login = s.top<LoginScreen>();
        QCOMPARE(login->passwordEdit()->echoMode(), QLineEdit::Password);
        // The eye is an action inside the line edit, so it is triggered directly and the test need
        // not know where its icon is drawn.
        auto *toggle = login->findChild<QAction *>(QStringLiteral("passwordVisibilityToggle"));
        toggle->trigger();
        QCOMPARE(login->passwordEdit()->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(login->passwordEdit()->echoMode(), QLineEdit::Password);
    }

    void recoveryWithTheRightPinFillsTheFormAndSignsIn()
    {
        Shell s;
        RecoveryDialog *d = openRecovery(s);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Pemulihan Sandi Offline"));
        QVERIFY(d->findChild<QLineEdit *>(QStringLiteral("recoveryPinEdit"))->placeholderText().isEmpty());
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("recoveryNewPasswordEdit"))->echoMode(),
                 QLineEdit::Password);
        // Taken before the dialog is saved, since a successful save may delete it. The wait below
        // accepts either a deleted or a hidden dialog.
        QPointer<RecoveryDialog> guard(d);
        // Spaces around the user name and before the PIN are to be ignored, while the new password
        // keeps its trailing space. The form must then hold "admin" and "Baru 123 " exactly.
        fillRecovery(d, QStringLiteral("  admin "), QStringLiteral(" ") + test::recoveryPin(),
                     QStringLiteral("Baru 123 "));
        QTRY_VERIFY(!guard || !guard->isVisible());
        auto *login = s.top<LoginScreen>();
        QTRY_COMPARE(login->usernameEdit()->text(), QStringLiteral("admin"));
        QCOMPARE(login->passwordEdit()->text(), QStringLiteral("Baru 123 "));
        QVERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(), QStringLiteral("Sandi berhasil diubah! Silakan klik Login."));
        QCOMPARE(s.notice()->kind(), Notice::Kind::Success);

        // Signs in with the form just as recovery filled it. If the space at the end of the
        // password had been lost on the way to either the form or the database, the two would
        // differ and this would fail.
        QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("loginButton")), Qt::LeftButton);
        QTRY_VERIFY(s.top<DashboardScreen>());
        // The old password must stop working, otherwise recovery would have added a second way in
        // instead of replacing the first.
        QVERIFY(!DatabaseService().authenticateLocal(QStringLiteral("admin"), test::adminPassword()));
    }

    // Each row has one wrong field and one right one, and both expect the same message, which does
    // not tell which of the two was wrong. The first row relies on the real PIN being different
    // from the one typed.
    void recoveryWithAWrongPinOrUnknownUser_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");
        QTest::newRow("wrong PIN") << QStringLiteral("admin") << QStringLiteral("0000000");
        QTest::newRow("unknown user") << QStringLiteral("nobody") << test::recoveryPin();
    }

    void recoveryWithAWrongPinOrUnknownUser()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        Shell s;
        RecoveryDialog *d = openRecovery(s);
        QVERIFY(d);
        fillRecovery(d, username, pin, QStringLiteral("something-new"));
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(),
                 QStringLiteral("Gagal: PIN Pemulihan salah atau Username tidak ditemukan!"));
        QCOMPARE(s.notice()->kind(), Notice::Kind::Error);
        // The dialog stays with what was typed, to be mended.
        QVERIFY(d->isVisible());
        // Still being the active modal widget shows that the dialog was not closed and opened
        // again behind the notice.
        QCOMPARE(QApplication::activeModalWidget(), d);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("recoveryUsernameEdit"))->text(), username);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("recoveryPinEdit"))->text(), pin);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("recoveryNewPasswordEdit"))->text(),
                 QStringLiteral("something-new"));
        // The sign-in form is filled only by a successful recovery, so here it is still empty, and
        // the old password below still works.
        QVERIFY(s.top<LoginScreen>()->usernameEdit()->text().isEmpty());
        QVERIFY(DatabaseService().authenticateLocal(QStringLiteral("admin"), test::adminPassword()));

        // Mending the field that was wrong is enough.
        auto *userEdit = d->findChild<QLineEdit *>(QStringLiteral("recoveryUsernameEdit"));
        auto *pinEdit = d->findChild<QLineEdit *>(QStringLiteral("recoveryPinEdit"));
        // Cleared first because keyClicks() appends: typing "admin" after "nobody" would give
        // "nobodyadmin". The new password is left alone, and the retry has to use the one typed
        // the first time.
        userEdit->clear();
        QTest::keyClicks(userEdit, QStringLiteral("admin"));
        pinEdit->clear();
        QTest::keyClicks(pinEdit, test::recoveryPin());
        QPointer<RecoveryDialog> guard(d);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("recoverySaveButton")), Qt::LeftButton);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QTRY_COMPARE(s.top<LoginScreen>()->passwordEdit()->text(), QStringLiteral("something-new"));
    }

    void recoveryPinIsHiddenBehindTheEyeButton()
    {
        Shell s;
        RecoveryDialog *d = openRecovery(s);
        QVERIFY(d);
        auto *pin = d->findChild<QLineEdit *>(QStringLiteral("recoveryPinEdit"));
        auto *toggle = d->findChild<QAction *>(QStringLiteral("recoveryPinVisibilityToggle"));
        QVERIFY(toggle);
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        toggle->trigger();
        QCOMPARE(pin->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        // Closes the modal dialog before the Shell goes out of scope.
        d->reject();
    }

    // Spaces alone count as empty for the user name and the PIN. The password row uses a truly
    // empty string, since spaces are a valid part of a password.
    void recoveryWithAnEmptyField_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("password");
        QTest::newRow("no user name") << QString() << test::recoveryPin() << QStringLiteral("x");
        QTest::newRow("user name of spaces")
            << QStringLiteral("  ") << test::recoveryPin() << QStringLiteral("x");
        QTest::newRow("PIN of spaces")
            << QStringLiteral("admin") << QStringLiteral("   ") << QStringLiteral("x");
        QTest::newRow("no new password") << QStringLiteral("admin") << test::recoveryPin() << QString();
    }

    void recoveryWithAnEmptyField()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        QFETCH(QString, password);
        Shell s;
        RecoveryDialog *d = openRecovery(s);
        QVERIFY(d);
        fillRecovery(d, username, pin, password);
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        QCOMPARE(s.notice()->text(), QStringLiteral("Semua kolom wajib diisi"));
        QCOMPARE(s.notice()->kind(), Notice::Kind::Error);
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), d);
        // A refused form must leave the stored password untouched, even in the rows where the PIN
        // itself is right.
        QVERIFY(DatabaseService().authenticateLocal(QStringLiteral("admin"), test::adminPassword()));
        d->reject();
    }

    void cancelClosesTheDialogAndChangesNothing()
    {
        Shell s;
        RecoveryDialog *d = openRecovery(s);
        QVERIFY(d);
        QPointer<RecoveryDialog> guard(d);
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("recoveryUsernameEdit")),
                         QStringLiteral("admin"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("recoveryCancelButton")),
                          Qt::LeftButton);
        // Stricter than the wait after a successful save: the dialog must be deleted and not just
        // hidden. The next openRecovery() then has to find a new dialog, not this one with "admin"
        // still typed in it.
        QTRY_VERIFY(!guard);
        QVERIFY(!s.notice() || !s.notice()->isVisible());
        QVERIFY(s.top<LoginScreen>()->usernameEdit()->text().isEmpty());
        // A new opening starts with empty fields.
        RecoveryDialog *again = openRecovery(s);
        QVERIFY(again);
        QVERIFY(again->findChild<QLineEdit *>(QStringLiteral("recoveryUsernameEdit"))->text().isEmpty());
        again->reject();
    }

    void noticeGoesAwayAfterItsTime()
    {
        Shell s;
        // Shortened before the failed sign-in, so that the notice it raises already gets the 60
        // ms.
        Notice::setDuration(std::chrono::milliseconds(60));
        s.typeAndLogin(QStringLiteral("admin"), QStringLiteral("wrong"));
        QTRY_VERIFY(s.notice() && s.notice()->isVisible());
        // Red, at the bottom of the window.
        const QImage shot = s.notice()->grab().toImage();
        // The point is at half the width and two pixels below the top edge, above the text, so it
        // reads the background colour and not a letter.
        QCOMPARE(shot.pixelColor(shot.width() / 2, 2), Notice::colorFor(Notice::Kind::Error));
        // The lower edge has to lie within 40 pixels of the window's bottom: in a window 800 high
        // it must be below 760.
        QVERIFY(s.notice()->geometry().bottom() > s.window.height() - 40);
        QTRY_VERIFY(!s.notice()->isVisible());
        Notice::setDuration(std::chrono::milliseconds(4000));
    }

    // The five names match only in their exact spelling, so "Coffee" is neither a name nor an
    // existing image and falls back to "pos". The values "@disk" and "@relative" are replaced in
    // the test, because the folder they point to is known only once its Shell exists.
    void logoPictures_data()
    {
        QTest::addColumn<QString>("logoPath");
        QTest::addColumn<QString>("kind");
        QTest::newRow("store") << QStringLiteral("store") << QStringLiteral("store");
        QTest::newRow("utensils") << QStringLiteral("utensils") << QStringLiteral("utensils");
        QTest::newRow("barbershop") << QStringLiteral("barbershop") << QStringLiteral("barbershop");
        QTest::newRow("shopping_bag") << QStringLiteral("shopping_bag") << QStringLiteral("shopping_bag");
        QTest::newRow("coffee") << QStringLiteral("coffee") << QStringLiteral("coffee");
        QTest::newRow("empty") << QString() << QStringLiteral("pos");
        QTest::newRow("own image") << QStringLiteral("selvane_mark.svg") << QStringLiteral("image");
        QTest::newRow("own image with prefix")
            << QStringLiteral(":/images/selvane_mark.svg") << QStringLiteral("image");
        QTest::newRow("missing image") << QStringLiteral("no_such_logo.png") << QStringLiteral("pos");
        QTest::newRow("key in upper case") << QStringLiteral("Coffee") << QStringLiteral("pos");
        QTest::newRow("file on disk") << QStringLiteral("@disk") << QStringLiteral("pos");
        QTest::newRow("climbing out") << QStringLiteral("@relative") << QStringLiteral("pos");
        QTest::newRow("other resource")
            << QStringLiteral(":/fonts/MaterialIcons-Regular.ttf") << QStringLiteral("pos");
    }

    void logoPictures()
    {
        QFETCH(QString, logoPath);
        QFETCH(QString, kind);
        // Only the two rows that load an SVG file need the plugin. The others run everywhere.
        if (logoPath.endsWith(QLatin1String(".svg")) &&
            !QImageReader::supportedImageFormats().contains("svg"))
            QSKIP("this Qt has no SVG image plugin (the Windows libraries are built without Qt SVG)");
        // The window stays hidden so that the profile can be saved with the logo under test before
        // the screen reads it.
        Shell s(false);
        // A real picture on disk, reachable only by leaving the image resources.
        const QString onDisk = s.env.dir() + QStringLiteral("/logo.png");
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(onDisk));
        if (logoPath == QLatin1String("@disk"))
            logoPath = onDisk;
        else if (logoPath == QLatin1String("@relative"))
            logoPath = QStringLiteral("../../../../../../../../..") + onDisk;

        DatabaseService db;
        StoreProfileModel profile = db.getStoreProfile();
        // Only the "empty" row gives a null string, and it is stored as no logo at all.
        profile.logoPath = logoPath.isNull() ? std::nullopt : std::optional<QString>(logoPath);
        db.updateStoreProfile(profile);
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QCOMPARE(label(s, "loginLogo")->property("logoKind").toString(), kind);
        // Makes sure that the fallback has the right cause: either the path was refused outright
        // or it names an image that does not exist. A picture that was found but could not be
        // loaded would show "pos" too, and fails here.
        if (kind == QLatin1String("pos"))
            QVERIFY(logo::imageResourcePath(logoPath).isEmpty() ||
                    !QFile::exists(logo::imageResourcePath(logoPath)));
    }

    // A failed automatic backup is shown in red at sign-in: to whoever signs in when the day's backup
    // fails then, and to an administrator at every sign-in while the last one tried has failed (here the
    // one after a Z, with the day's backup written earlier), naming the last good backup and its age.
    void failedAutomaticBackupIsShownAtSignIn_data()
    {
        // failsNow blocks the backup folder while the user signs in. failedAfterZ gives a good
        // daily backup at 08:00 and a failed one at 10:00, with the folder free again at sign-in.
        // An empty "shown" means that no red notice may appear.
        QTest::addColumn<bool>("failsNow");
        QTest::addColumn<bool>("failedAfterZ");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown");
        const QString noGood = QStringLiteral("Belum ada cadangan yang berhasil.");
        // The age follows from the test's clock: written at 08:00 and read at 11:00 makes three
        // hours.
        const QString morning =
            QStringLiteral("Cadangan terakhir yang berhasil: selvane-2026-03-02_08-00-00-n1.db "
                           "(02-03-2026 08:00, 3 jam yang lalu).");
        QTest::newRow("failing now, cashier") << true << false << QStringLiteral("kasir1") << noGood;
        QTest::newRow("failing now, administrator") << true << false << QStringLiteral("admin") << noGood;
        QTest::newRow("failed after a Z, administrator")
            << false << true << QStringLiteral("admin") << morning;
        // The same failure the administrator is told about in the row above. A cashier sees only a
        // failure that happens at their own sign-in.
        QTest::newRow("failed after a Z, cashier") << false << true << QStringLiteral("kasir1") << QString();
        QTest::newRow("written, administrator") << false << false << QStringLiteral("admin") << QString();
    }

    void failedAutomaticBackupIsShownAtSignIn()
    {
        QFETCH(bool, failsNow);
        QFETCH(bool, failedAfterZ);
        QFETCH(QString, user);
        QFETCH(QString, shown);
        const auto at = [](int hour) {
            return dates::fromLocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(hour, 0)));
        };
        // The clock is fixed before the Shell is built, so that nothing done during the set-up
        // sees the real date.
        test::FixedClock clock(at(8));
        test::ClockGuard guard(clock);
        // Declared before the Shell because the set-up function fills it. Locals are destroyed in
        // reverse order, so the folder stays blocked until the Shell is gone.
        std::unique_ptr<test::BlockedBackupFolder> blocked;
        Shell s(false, [&] {
            test::seedUser(QStringLiteral("kasir1"), QStringLiteral("Kasir Satu"), QStringLiteral("kasir"));
            if (failedAfterZ) {
                // The daily backup has to succeed, since it is the "last good backup" the notice
                // names later. A missing value and an empty text both count as no error.
                QCOMPARE(BackupStatus::dailyBackupIfDue().value_or(QString()), QString());
                clock.set(at(10));
                // Blocks the folder only to the end of this if block. By the sign-in it can be
                // written again, so the warning has to come from the remembered failure and not
                // from a new one.
                test::BlockedBackupFolder duringZ;
                QVERIFY(BackupStatus::backupAfterZ(1));
            }
            if (failsNow)
                blocked = std::make_unique<test::BlockedBackupFolder>();
        });
        // In the failsNow rows no backup has been tried yet, so the day's backup is still due now
        // and fails at the sign-in.
        clock.set(at(11));
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        s.signIn(user, user == QLatin1String("admin") ? test::adminPassword() : test::seededPassword());
        // The kind is part of the test because only a red notice counts. One of another kind must
        // not fail the rows that expect nothing.
        const bool red = s.notice() && s.notice()->isVisible() && s.notice()->kind() == Notice::Kind::Error;
        if (shown.isEmpty()) {
            QVERIFY2(!red, qPrintable(s.notice() ? s.notice()->text() : QString()));
            return;
        }
        QVERIFY(red);
        const QString text = s.notice()->text();
        // The message is checked in three parts, since the error text in the middle depends on the
        // system: a fixed start, the folder's name somewhere in it, and the last good backup at
        // the end.
        QVERIFY2(text.startsWith(QStringLiteral("Cadangan otomatis gagal: Exception: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("backups")), qPrintable(text)); // the folder that failed
        QVERIFY2(text.endsWith(shown), qPrintable(text));
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included here,
// after the class.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
