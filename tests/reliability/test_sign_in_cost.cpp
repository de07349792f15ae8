// A refused local sign-in costs one password-hash verification whatever the reason, so that the time it
// takes does not tell which user names exist. Counted, not timed: timings on a shared machine prove
// nothing either way.

#include "services/database_service.h"
#include "utils/password_hash.h"
#include "support/test_db.h"
#include "support/test_env.h"

#include <QTest>

#include <memory>

using namespace selvane;

class TestSignInCost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One store for every row: none of them changes it.
    void initTestCase()
    {
        m_env = std::make_unique<test::TestEnv>();
        DatabaseService db;
        db.getStoreProfile();
        test::Db().exec(
            QStringLiteral("INSERT INTO local_users (username, password, name, role) VALUES "
                           "('legacy', 'old-plain', 'Lama', 'kasir'), ('nopass', NULL, 'Kosong', 'kasir')"));
        // The dummy hash is made on first use; that cost is not the one counted here.
        PasswordHash::verifyAgainstDummy(QStringLiteral("warm-up"));
    }
    void cleanupTestCase() { m_env.reset(); }

    void everyRefusalPaysOneVerification_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("unknown name") << QStringLiteral("nobody") << QStringLiteral("whatever") << false;
        QTest::newRow("known name, wrong password")
            << QStringLiteral("admin") << QStringLiteral("wrong") << false;
        QTest::newRow("plain stored password, wrong")
            << QStringLiteral("legacy") << QStringLiteral("wrong") << false;
        QTest::newRow("no stored password") << QStringLiteral("nopass") << QStringLiteral("wrong") << false;
        QTest::newRow("known name, right password")
            << QStringLiteral("admin") << QString::fromLatin1(test::TestEnv::kAdminPassword) << true;
    }
    void everyRefusalPaysOneVerification()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        DatabaseService db;
        const quint64 before = PasswordHash::verificationCount();
        QCOMPARE(db.authenticateLocal(username, password).has_value(), accepted);
        QCOMPARE(PasswordHash::verificationCount() - before, quint64(1));
    }

private:
    std::unique_ptr<test::TestEnv> m_env;
};

QTEST_GUILESS_MAIN(TestSignInCost)
#include "test_sign_in_cost.moc"
