/*
 * Checks how the database service handles accounts: local sign-in, the password the admin account
 * is seeded with, adding, changing and deleting users, and the recovery PIN. Each test builds its
 * own TestEnv and then a Db, so no rows pass from one test to the next. A fresh database holds a
 * single account, the admin, and the tests count from there. Most results are proved by signing in
 * again rather than by reading the stored password.
 */
#include "services/database_service.h"
#include "support/compare.h"
#include "utils/password_hash.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/error.h"

#include <QDir>
#include <QFile>

#include <QTest>

using namespace selvane;

class TestAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each refused row spoils just one of the two values, so a failure points to one rule: spaces
    // around the name are dropped, a space in the password counts, and the name is matched by
    // case.
    void seededAdminSignsIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        const QString pw = QLatin1String(test::TestEnv::kAdminPassword);
        QTest::newRow("exact") << "admin" << pw << true;
        QTest::newRow("name trimmed") << "  admin " << pw << true;
        QTest::newRow("password not trimmed") << "admin" << (pw + QLatin1Char(' ')) << false;
        QTest::newRow("wrong password") << "admin"
                                        << "admin" << false;
        QTest::newRow("unknown user") << "ghost" << pw << false;
        QTest::newRow("case matters") << "Admin" << pw << false;
    }
    void seededAdminSignsIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        test::TestEnv env;
        test::Db db;
        const auto row = db.authenticateLocal(username, password);
        QCOMPARE(row.has_value(), ok);
        // The row may be read only for an accepted sign-in. A mismatch in the compare above has
        // already left the test, so row holds a value here.
        if (ok) {
            // For the "  admin " row this shows that the stored name comes back, not the typed
            // one.
            QCOMPARE(row->value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
            QCOMPARE(row->value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
            QVERIFY(!row->contains(QStringLiteral("password")));
        }
    }

    void adminPasswordFromTheSettingsFile()
    {
        test::TestEnv env;
        // Without the variable, the settings file is what supplies the password.
        qunsetenv("SELVANE_ADMIN_PASSWORD");
        const QString path = AppConfig::settingsFilePath();
        // Opening a file for writing does not create its folder, so the path is made first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Truncating lets the second call replace the first line instead of adding to it. The file
        // is closed when the lambda ends, so the text is on disk before anything reads it.
        const auto writeIni = [&](const QByteArray &line) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[seed]\n" + line + "\n");
        };
        // Unquoted, the comma would make a list whose text is empty: refused with a hint, not "missing".
        writeIni("admin_password=kopi,susu;aren");
        try {
            AppConfig::initialAdminPassword();
            QFAIL("a list value was accepted");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QLatin1String("double quotes"));
        }
        // After the C++ escapes the file holds "kopi,susu;aren \"x\" " in quotes. The quotes keep
        // the comma, the semicolon and the last space as part of one value.
        writeIni("admin_password=\"kopi,susu;aren \\\"x\\\" \"");
        // Built only now, so that the admin is seeded from the quoted value.
        test::Db db;
        QVERIFY(db.authenticateLocal(QStringLiteral("admin"), QStringLiteral("kopi,susu;aren \"x\" "))
                    .has_value());
    }

    void plainPasswordIsUpgradedOnce()
    {
        test::TestEnv env;
        test::Db db;
        // Written with plain SQL because the row has to hold its password unhashed.
        db.exec(QStringLiteral("INSERT INTO local_users (username, password, name, role) VALUES ('old', "
                               "'rahasia', 'Old', 'kasir')"));
        // A failed sign-in must leave the stored text as it was; only the right password triggers
        // the rewrite to the hash form.
        QVERIFY(!db.authenticateLocal(QStringLiteral("old"), QStringLiteral("salah")).has_value());
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT password FROM local_users WHERE username = 'old'")).toString(),
            QStringLiteral("rahasia"));
        QVERIFY(db.authenticateLocal(QStringLiteral("old"), QStringLiteral("rahasia")).has_value());
        const QString stored =
            db.scalar(QStringLiteral("SELECT password FROM local_users WHERE username = 'old'")).toString();
        QVERIFY(PasswordHash::isHashForm(stored));
        // This second sign-in is checked against the hash, where the first one met the plain text.
        QVERIFY(db.authenticateLocal(QStringLiteral("old"), QStringLiteral("rahasia")).has_value());
        // A plain value equal to the hash text is not a way in.
        QVERIFY(!db.authenticateLocal(QStringLiteral("old"), stored).has_value());
    }

    void addUpdateDelete()
    {
        test::TestEnv env;
        test::Db db;
        // The name and the username are trimmed, the password is kept as typed: " budi " is stored
        // as "budi", while " pw " signs in and "pw" does not.
        const qint64 id = db.addUser(QStringLiteral("  Budi "), QStringLiteral(" pw "),
                                     QStringLiteral("kasir"), QStringLiteral(" budi "));
        const auto users = db.getAllUsers();
        // The seeded admin and Budi; the new account is listed last.
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.last().value(QStringLiteral("id")).toLongLong(), id);
        QCOMPARE(users.last().value(QStringLiteral("username")).toString(), QStringLiteral("budi"));
        QCOMPARE(users.last().value(QStringLiteral("name")).toString(), QStringLiteral("Budi"));
        for (const auto &u : users)
            QVERIFY_EXCLUDES(u, QStringLiteral("password"));
        QVERIFY(db.authenticateLocal(QStringLiteral("budi"), QStringLiteral(" pw ")).has_value());
        QVERIFY(!db.authenticateLocal(QStringLiteral("budi"), QStringLiteral("pw")).has_value());

        // The username alone decides what is a duplicate; the other name and password make no
        // difference.
        QVERIFY_THROWS_EXCEPTION(Error, db.addUser(QStringLiteral("B2"), QStringLiteral("x"),
                                                   QStringLiteral("kasir"), QStringLiteral("budi")));

        // An empty password means "keep the old one", as the next sign-in shows. The result is the
        // number of rows changed, so an unknown id gives 0 and does not throw.
        QCOMPARE(db.updateUser(id, QStringLiteral("Budi S"), QString(), QStringLiteral("admin")), 1);
        QVERIFY(db.authenticateLocal(QStringLiteral("budi"), QStringLiteral(" pw ")).has_value());
        QCOMPARE(db.updateUser(id, QStringLiteral("Budi S"), QStringLiteral("baru"), QStringLiteral("kasir")),
                 1);
        QVERIFY(db.authenticateLocal(QStringLiteral("budi"), QStringLiteral("baru")).has_value());
        QCOMPARE(db.updateUser(999, QStringLiteral("X"), std::nullopt, QStringLiteral("kasir")), 0);

        QVERIFY(db.deleteUser(id));
        QVERIFY(!db.deleteUser(id));
    }

    void lastAdminCannotBeDeleted()
    {
        test::TestEnv env;
        test::Db db;
        // With two admins either may go; deleting this one leaves the seeded account as the last.
        const qint64 second = db.addUser(QStringLiteral("Dua"), QStringLiteral("x"), QStringLiteral("admin"),
                                         QStringLiteral("dua"));
        QVERIFY(db.deleteUser(second));
        const qint64 first = db.getAllUsers().first().value(QStringLiteral("id")).toLongLong();
        try {
            db.deleteUser(first);
            QFAIL("the last admin was deleted");
        } catch (const Error &e) {
            // text() puts "Exception: " before the message, and the whole wording is compared.
            QCOMPARE(e.text(), QStringLiteral("Exception: Tidak dapat menghapus satu-satunya akun admin"));
        }
        QCOMPARE(db.getAllUsers().size(), 1);
    }

    void recoveryPin()
    {
        test::TestEnv env;
        test::Db db;
        const QString pin = QLatin1String(test::TestEnv::kRecoveryPin);
        QVERIFY(db.verifyRecoveryPin(QStringLiteral(" ") + pin + QStringLiteral(" ")));
        QVERIFY(!db.verifyRecoveryPin(QStringLiteral("0000")));

        // A wrong PIN and an unknown user both return false without throwing, and the admin's old
        // password still works afterwards.
        QVERIFY(!db.resetPasswordWithPin(QStringLiteral("baru"), QStringLiteral("0000"),
                                         QStringLiteral("admin")));
        QVERIFY(!db.resetPasswordWithPin(QStringLiteral("baru"), pin, QStringLiteral("ghost")));
        QVERIFY(db.authenticateLocal(QStringLiteral("admin"), QLatin1String(test::TestEnv::kAdminPassword))
                    .has_value());
        // The username is trimmed here too, but the space at the end of the new password becomes
        // part of it.
        QVERIFY(db.resetPasswordWithPin(QStringLiteral("baru "), pin, QStringLiteral(" admin")));
        QVERIFY(db.authenticateLocal(QStringLiteral("admin"), QStringLiteral("baru ")).has_value());

        // A plain PIN from an older file works once and is then stored in the hash form.
        db.exec(QStringLiteral("UPDATE store_profile SET recovery_pin = '1234'"));
        QVERIFY(db.verifyRecoveryPin(QStringLiteral("1234")));
        QVERIFY(PasswordHash::isHashForm(
            db.scalar(QStringLiteral("SELECT recovery_pin FROM store_profile")).toString()));
        // Now compared with the hash that the first check stored.
        QVERIFY(db.verifyRecoveryPin(QStringLiteral("1234")));

        // The PIN is trimmed before it is stored, and it replaces the earlier one at once.
        db.setRecoveryPin(QStringLiteral(" 9999 "));
        QVERIFY(db.verifyRecoveryPin(QStringLiteral("9999")));
        QVERIFY(!db.verifyRecoveryPin(QStringLiteral("1234")));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
