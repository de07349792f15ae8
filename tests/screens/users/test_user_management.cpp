// User management: the paged table, the add / edit dialog, deletion and the last administrator.

#include "support/backoffice_fixture.h"
#include "support/compare.h"
#include "support/test_db.h"

#include "screens/users/user_list_model.h"
#include "screens/users/user_management_content.h"
#include "utils/error.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace selvane;
using namespace selvane::test;

namespace {
using Users = Section<UserManagementContent>;

// Reads the database, not the table on screen, so it shows what was really stored.
QStringList usernames()
{
    QStringList names;
    for (const QVariantMap &u : DatabaseService().getAllUsers())
        names << u.value(QStringLiteral("username")).toString();
    return names;
}

// Runs in the same order as usernames(), so an index found in one list is valid in the other.
QStringList roles()
{
    QStringList r;
    for (const QVariantMap &u : DatabaseService().getAllUsers())
        r << u.value(QStringLiteral("role")).toString();
    return r;
}

// The tests check a password by signing in with it, so they need to know nothing of how it is
// stored.
bool signsIn(const QString &username, const QString &password)
{
    return DatabaseService().authenticateLocal(username, password).has_value();
}

// Paging hides rows and leaves them in the model, so a page is whatever is not hidden. With 11
// accounts the second page gives just row 10.
QList<int> visibleRows(QTableView *table)
{
    QList<int> rows;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (!table->isRowHidden(r))
            rows << r;
    return rows;
}

// Presses a row's button in the "Aksi" column.
void pressAction(Users &s, int row, const QString &button)
{
    auto *table = s.find<QTableView>(QStringLiteral("usersTable"));
    // The buttons belong to a widget laid over the cell, which is why they are looked up through
    // the view and not through the model.
    QWidget *cell = table->indexWidget(table->model()->index(row, UserListModel::ActionColumn));
    // A failed check leaves only this helper; the calling test runs on. Callers therefore check
    // for themselves that a dialog has opened.
    QVERIFY(cell);
    click(cell->findChild<QToolButton *>(button));
}

// Relies on the table listing accounts in the order of getAllUsers(), and on loadUsers() having
// run since the last seeding. An unknown name gives -1, for which pressAction() finds no cell and
// fails.
int rowOf(const QString &username)
{
    const QStringList names = usernames();
    return int(names.indexOf(username));
}
} // namespace

// Seeded accounts go straight to the database, so the table knows of them only after loadUsers().
// The built-in "admin" holds row 0 and the first seeded account row 1. Outcomes are checked both
// in the notice the user sees and in the database, since either could be right without the other.
class TestUserManagement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableShowsAccountsWithoutSecrets()
    {
        Users s;
        QVERIFY(s.exposed);
        auto *table = s.find<QTableView>(QStringLiteral("usersTable"));
        QAbstractItemModel *m = table->model();
        // Stays attached to the model for the rest of the test and turns any breach of the model
        // rules into a failure, including during setUsers() at the end.
        QAbstractItemModelTester check(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{QStringLiteral("ID"), QStringLiteral("Username"),
                                       QStringLiteral("Nama Lengkap"), QStringLiteral("Role"),
                                       QStringLiteral("Aksi")}));
        // A new database holds the built-in administrator and nobody else.
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("admin"));
        // The table shows the role in capitals; the stored form is lower case.
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("ADMIN"));
        // No cell of any column, in any role, carries the stored hash.
        for (int c = 0; c < 5; ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::EditRole)})
                QVERIFY_EXCLUDES(m->data(m->index(0, c), role).toString(), QStringLiteral("argon2"));
        auto *users = static_cast<UserListModel *>(m);
        // Row 1 is one past the only account, and user() must answer with nothing.
        QVERIFY(!users->user(1));
        // The row actions are announced with the account of their row, and nothing past the end.
        QSignalSpy edits(users, &UserListModel::editRequested);
        QSignalSpy deletions(users, &UserListModel::deleteRequested);
        // One row past the end and one before the start: neither may be announced, and the sum of
        // both spies shows it in one comparison.
        users->edit(1);
        users->remove(-1);
        QCOMPARE(edits.size() + deletions.size(), 0);
        // Copied out first, because setUsers() replaces the rows that user() reads from.
        const LocalAccount admin = *users->user(0);
        users->setUsers({admin});
        QCOMPARE(users->rowCount(), 1);
    }

    void pages_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rowsOnLastPage");
        // A page holds ten accounts and the built-in admin is one of them. Ten fill a page
        // exactly, and the eleventh opens a second page with a single row.
        QTest::newRow("10 on one page") << 10 << 1 << 10;
        QTest::newRow("11 on two pages") << 11 << 2 << 1;
        QTest::newRow("3 on one page") << 3 << 1 << 3;
    }

    void pages()
    {
        QFETCH(int, accounts);
        QFETCH(int, pages);
        QFETCH(int, rowsOnLastPage);
        Users s;
        // For 11 accounts this seeds user1 to user10.
        for (int i = 1; i < accounts; ++i) // the built-in admin is the first
            seedUser(QStringLiteral("user%1").arg(i), QStringLiteral("User %1").arg(i),
                     QStringLiteral("kasir"));
        s.content->loadUsers();
        auto *table = s.find<QTableView>(QStringLiteral("usersTable"));
        auto *next = s.find<QPushButton>(QStringLiteral("usersNextPageButton"));
        auto *previous = s.find<QPushButton>(QStringLiteral("usersPreviousPageButton"));
        // The model holds every account whatever page is shown.
        QCOMPARE(table->model()->rowCount(), accounts);
        QCOMPARE(s.content->pageCount(), pages);
        QCOMPARE(visibleRows(table).size(), std::min(accounts, 10));
        QVERIFY(!previous->isEnabled());
        // With a single page there is nowhere to go, so both buttons are off.
        QCOMPARE(next->isEnabled(), pages > 1);
        if (pages > 1) {
            click(next);
            QCOMPARE(visibleRows(table).size(), rowsOnLastPage);
            // The first visible row is checked besides the count: row 10 is the eleventh account,
            // so the second page carries on where the first one ended.
            QCOMPARE(visibleRows(table).first(), 10);
            QVERIFY(!next->isEnabled());
            click(previous);
            QCOMPARE(visibleRows(table).first(), 0);
        }
    }

    void formValidation()
    {
        Users s;
        click(s.find(QStringLiteral("addUserButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        // A new account starts as a cashier; administrator rights have to be chosen.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("userRoleCombo"))->currentText(),
                 QStringLiteral("Kasir"));
        // Saving the untouched form must report all three missing fields at once, keep the dialog
        // open and store nothing.
        click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("userUsernameError"))->text(),
                 QStringLiteral("Username harus diisi"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("userNameError"))->text(),
                 QStringLiteral("Nama lengkap harus diisi"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("userPasswordError"))->text(),
                 QStringLiteral("Password harus diisi"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(usernames().size(), 1);

        // Blanks pass the required checks; the password is stored as typed, blanks and all.
        type(dialog, QStringLiteral("userUsernameEdit"), QStringLiteral("budi"));
        // Two blanks are accepted as a name.
        type(dialog, QStringLiteral("userNameEdit"), QStringLiteral("  "));
        type(dialog, QStringLiteral("userPasswordEdit"), QStringLiteral(" pw "));
        click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Success);
        QCOMPARE(usernames(), (QStringList{QStringLiteral("admin"), QStringLiteral("budi")}));
        QCOMPARE(roles().last(), QStringLiteral("kasir"));
        // The table has picked up the new account by itself; this test never calls loadUsers().
        QCOMPARE(s.find<QTableView>(QStringLiteral("usersTable"))->model()->rowCount(), 2);
        // The pair settles that the blanks belong to the password: " pw " signs in and "pw" does
        // not. Editing an account works differently and trims a new password, as editPassword()
        // shows.
        QVERIFY(signsIn(QStringLiteral("budi"), QStringLiteral(" pw ")));
        QVERIFY(!signsIn(QStringLiteral("budi"), QStringLiteral("pw")));
    }

    void takenUsernameFailsAndAddsNothing()
    {
        Users s;
        click(s.find(QStringLiteral("addUserButton")));
        QDialog *dialog = openDialog();
        // The blanks around the name are dropped before it is stored, so this collides with the
        // existing "admin" and does not become a second account.
        type(dialog, QStringLiteral("userUsernameEdit"), QStringLiteral(" admin "));
        type(dialog, QStringLiteral("userNameEdit"), QStringLiteral("Second"));
        type(dialog, QStringLiteral("userPasswordEdit"), QStringLiteral("Very-Secret-42"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
        QTRY_VERIFY(s.notice().startsWith(QStringLiteral("Gagal: ")));
        // The refusal comes from the database's uniqueness rule, whose message is passed on to the
        // user. If the check fails, the notice itself is printed.
        QVERIFY2(s.notice().contains(QStringLiteral("UNIQUE")), qPrintable(s.notice()));
        // The notice carries the text of a database error, so it must be shown not to quote the
        // password that was typed.
        QVERIFY_EXCLUDES(s.notice(), QStringLiteral("Very-Secret-42"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        // After a refusal the dialog stays open with its entries, so only the username has to be
        // corrected.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("userNameEdit"))->text(),
                 QStringLiteral("Second"));
        QCOMPARE(usernames(), QStringList{QStringLiteral("admin")});
        click(dialog->findChild<QPushButton *>(QStringLiteral("userCancelButton")));
        QTRY_VERIFY(!dialog->isVisible());
    }

    void editPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("works");
        QTest::addColumn<QString>("fails");
        // Each row gives what is typed, a password that must work afterwards and one that must
        // not. Nothing typed, or only blanks, keeps the old password. "  fresh-pw " becomes
        // "fresh-pw", and the old one stops working.
        QTest::newRow("empty keeps") << QString() << seededPassword() << QStringLiteral("x");
        QTest::newRow("blanks keep") << QStringLiteral("   ") << seededPassword() << QStringLiteral("   ");
        QTest::newRow("new one trimmed")
            << QStringLiteral("  fresh-pw ") << QStringLiteral("fresh-pw") << seededPassword();
    }

    void editPassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, works);
        QFETCH(QString, fails);
        Users s;
        seedUser(QStringLiteral("sari"), QStringLiteral("Sari"), QStringLiteral("kasir"));
        s.content->loadUsers();
        // Row 0 is the built-in admin, so "sari" is in row 1.
        pressAction(s, 1, QStringLiteral("editUserButton"));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        auto *username = dialog->findChild<QLineEdit *>(QStringLiteral("userUsernameEdit"));
        QCOMPARE(username->text(), QStringLiteral("sari"));
        // The username is fixed once the account exists.
        QVERIFY(!username->isEnabled());
        // The field starts empty, which on saving means that the password stays as it is.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("userPasswordEdit"))->text(), QString());
        type(dialog, QStringLiteral("userNameEdit"), QStringLiteral("Sari Dewi"));
        type(dialog, QStringLiteral("userPasswordEdit"), typed);
        click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
        QVERIFY(signsIn(QStringLiteral("sari"), works));
        QVERIFY(!signsIn(QStringLiteral("sari"), fails));
        // The name is saved in every row, also where the password is left alone.
        QCOMPARE(DatabaseService().getAllUsers().at(1).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Sari Dewi"));
    }

    // A role outside "admin" and "kasir" has no administrator rights; editing the account must not give it
    // them.
    void unknownRoleEditsAsCashier()
    {
        Users s;
        seedUser(QStringLiteral("budi"), QStringLiteral("Budi"), QStringLiteral("Manager"));
        s.content->loadUsers();
        pressAction(s, rowOf(QStringLiteral("budi")), QStringLiteral("editUserButton"));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        // "Manager" matches neither entry of the list, so the form falls back to the cashier.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("userRoleCombo"))->currentText(),
                 QStringLiteral("Kasir"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
        // Saving without touching the role replaces "Manager" with the role that the form showed.
        QCOMPARE(roles().at(rowOf(QStringLiteral("budi"))), QStringLiteral("kasir"));
    }

    // Enter in the password or on the role, the form's last fields, saves; in the fields above, nothing.
    void enterInTheLastFieldSaves()
    {
        Users s;
        click(s.find(QStringLiteral("addUserButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        type(dialog, QStringLiteral("userUsernameEdit"), QStringLiteral("budi"));
        type(dialog, QStringLiteral("userNameEdit"), QStringLiteral("Budi"));
        // Return in the name field must neither close the dialog nor store an account.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("userNameEdit")), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY_EXCLUDES(usernames(), QStringLiteral("budi"));
        type(dialog, QStringLiteral("userPasswordEdit"), QStringLiteral("pw-budi"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("userPasswordEdit")), Qt::Key_Return);
        QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
        QVERIFY(signsIn(QStringLiteral("budi"), QStringLiteral("pw-budi")));

        // The second save reports the same words as the first. With the old notice still showing,
        // the wait for it below could be met before anything was saved.
        Notice::find(s.content)->hide();
        pressAction(s, rowOf(QStringLiteral("budi")), QStringLiteral("editUserButton"));
        dialog = openDialog();
        QVERIFY(dialog);
        auto *role = dialog->findChild<QComboBox *>(QStringLiteral("userRoleCombo"));
        // Chosen by its label, so the test does not depend on the order of the entries.
        role->setCurrentIndex(role->findText(QStringLiteral("Admin")));
        role->setFocus();
        QTest::keyClick(role, Qt::Key_Return);
        QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
        // The form says "Admin" while the database keeps "admin".
        QCOMPARE(roles().at(rowOf(QStringLiteral("budi"))), QStringLiteral("admin"));
    }

    void lastAdministrator_data()
    {
        QTest::addColumn<bool>("secondAdmin");
        QTest::addColumn<bool>("demote"); // otherwise delete
        // The four rows combine both actions with one or two administrators. The rule is the same
        // for both: an action that would leave no administrator is refused.
        QTest::newRow("delete the only admin") << false << false;
        QTest::newRow("demote the only admin") << false << true;
        QTest::newRow("delete one of two admins") << true << false;
        QTest::newRow("demote one of two admins") << true << true;
    }

    void lastAdministrator()
    {
        QFETCH(bool, secondAdmin);
        QFETCH(bool, demote);
        Users s;
        // The cashier is there in every row, so the refusal is shown to depend on the number of
        // administrators and not of accounts.
        seedUser(QStringLiteral("kasir1"), QStringLiteral("Kasir Satu"), QStringLiteral("kasir"));
        if (secondAdmin)
            seedUser(QStringLiteral("boss"), QStringLiteral("Boss"), QStringLiteral("admin"));
        s.content->loadUsers();
        // Taken after seeding, so that a refused action can be compared with the complete lists.
        const QStringList before = usernames();
        const QStringList rolesBefore = roles();

        if (demote) {
            pressAction(s, 0, QStringLiteral("editUserButton"));
            QDialog *dialog = openDialog();
            QVERIFY(dialog);
            auto *role = dialog->findChild<QComboBox *>(QStringLiteral("userRoleCombo"));
            QCOMPARE(role->currentText(), QStringLiteral("Admin"));
            role->setCurrentIndex(role->findText(QStringLiteral("Kasir")));
            click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
            if (secondAdmin) {
                QTRY_COMPARE(s.notice(), QStringLiteral("Berhasil menyimpan pengguna"));
                // The first account is the built-in admin, now a cashier; "boss" remains as
                // administrator.
                QCOMPARE(roles().first(), QStringLiteral("kasir"));
            } else {
                QTRY_COMPARE(
                    s.notice(),
                    QStringLiteral("Gagal: Exception: Tidak dapat mengubah role satu-satunya akun admin"));
                QCOMPARE(s.noticeKind(), Notice::Kind::Error);
                // A refused change leaves the dialog open and every role as it was.
                QVERIFY(dialog->isVisible());
                QCOMPARE(roles(), rolesBefore);
                dialog->reject();
            }
            // Everything below concerns deletion.
            return;
        }

        pressAction(s, 0, QStringLiteral("deleteUserButton"));
        // Guarded: the closed confirmation is deleted later, inside the waits below.
        QPointer<QDialog> confirm = openDialog();
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Konfirmasi Hapus"));
        // The question names the account by its full name, "Administrator", and not by its
        // username "admin".
        QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("Apakah Anda yakin ingin menghapus pengguna \"Administrator\"?"));
        click(confirm->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton")));
        // Waits for any notice at all; which one is right depends on the number of administrators
        // and is checked below.
        QTRY_VERIFY(!s.notice().isEmpty());
        // A null pointer means that the dialog has already been deleted, which counts as closed.
        QVERIFY(!confirm || !confirm->isVisible());
        auto *table = s.find<QTableView>(QStringLiteral("usersTable"));
        if (secondAdmin) {
            QCOMPARE(s.notice(), QStringLiteral("Pengguna berhasil dihapus"));
            QCOMPARE(s.noticeKind(), Notice::Kind::Success);
            // Only the first name is missing: admin, kasir1, boss becomes kasir1, boss.
            QCOMPARE(usernames(), before.mid(1));
            QCOMPARE(table->model()->rowCount(), before.size() - 1);
        } else {
            // A refused deletion is reported without the "Gagal: " that a refused save puts in
            // front.
            QCOMPARE(s.notice(), QStringLiteral("Exception: Tidak dapat menghapus satu-satunya akun admin"));
            QCOMPARE(s.noticeKind(), Notice::Kind::Error);
            QCOMPARE(usernames(), before);
            // The row must still be in the table too, not only in the database.
            QCOMPARE(table->model()->rowCount(), before.size());
        }
    }

    // The question quotes the name as it is written, markup included.
    void cancelledDeletionKeepsTheAccount()
    {
        Users s;
        seedUser(QStringLiteral("sari"), QStringLiteral("<b>Sari</b>"), QStringLiteral("kasir"));
        s.content->loadUsers();
        pressAction(s, rowOf(QStringLiteral("sari")), QStringLiteral("deleteUserButton"));
        // Guarded: the closed confirmation is deleted later, inside the waits below.
        QPointer<QDialog> confirm = openDialog();
        QVERIFY(confirm);
        auto *question = confirm->findChild<QLabel *>(QStringLiteral("confirmText"));
        // text() returns the string with its tags whether or not the label interprets them. The
        // check of the drawing that follows tells whether the user sees them as characters.
        QCOMPARE(question->text(),
                 QStringLiteral("Apakah Anda yakin ingin menghapus pengguna \"<b>Sari</b>\"?"));
        QVERIFY(drawnAsWritten(question));
        click(confirm->findChild<QPushButton *>(QStringLiteral("confirmCancelButton")));
        QTRY_VERIFY(!confirm || !confirm->isVisible());
        QCOMPARE(usernames().size(), 2);
        // Cancelling is silent: no notice of success and none of failure.
        QCOMPARE(s.notice(), QString());
    }

    void failedSaveNeverShowsTheSecret()
    {
        Users s;
        seedUser(QStringLiteral("sari"), QStringLiteral("Sari"), QStringLiteral("kasir"));
        s.content->loadUsers();
        // From here on every write fails, as on a read-only database file.
        test::Db().exec(QStringLiteral("PRAGMA query_only = ON"));
        // An unusual text, so that finding it anywhere in the output can only mean that the
        // password leaked.
        const QString secret = QStringLiteral("Hidden-Pass-77");
        // Adding and editing are both tried, since each writes the password to the database.
        for (bool editing : {false, true}) {
            if (editing)
                pressAction(s, 1, QStringLiteral("editUserButton"));
            else
                click(s.find(QStringLiteral("addUserButton")));
            QDialog *dialog = openDialog();
            QVERIFY(dialog);
            // When editing, the username and the name are already filled in, and only the password
            // is typed.
            if (!editing) {
                type(dialog, QStringLiteral("userUsernameEdit"), QStringLiteral("newbie"));
                type(dialog, QStringLiteral("userNameEdit"), QStringLiteral("New"));
            }
            type(dialog, QStringLiteral("userPasswordEdit"), secret);
            click(dialog->findChild<QPushButton *>(QStringLiteral("userSaveButton")));
            QTRY_VERIFY(s.notice().startsWith(QStringLiteral("Gagal: ")));
            QVERIFY2(s.notice().contains(QStringLiteral("readonly")), qPrintable(s.notice()));
            // A password could surface on screen or in the log, so both are searched together.
            const QString everything = s.notice() + s.env.logLines().join(QLatin1Char('\n'));
            QVERIFY_EXCLUDES(everything, secret);
            // Marks the stored hash, which must stay out of the messages just like the password
            // itself.
            QVERIFY_EXCLUDES(everything, QStringLiteral("argon2"));
            QVERIFY(dialog->isVisible());
            dialog->reject();
            QTRY_VERIFY(!dialog->isVisible());
            // Both rounds wait for a notice with the same beginning, so the first one is hidden
            // before the second round starts.
            Notice::find(s.content)->hide();
        }
        // query_only is a setting of the connection and not of the file, so it is lifted again on
        // the same connection.
        test::Db().exec(QStringLiteral("PRAGMA query_only = OFF"));
        // The old password still signs in, so the failed edit changed nothing.
        QVERIFY(signsIn(QStringLiteral("sari"), seededPassword()));
    }
};

QTEST_MAIN(TestUserManagement)
#include "test_user_management.moc"
