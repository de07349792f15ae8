#pragma once

// The base of every suite's fixture: a fresh temporary store (data and settings folders of their own, the
// database opened on a real file there), plain SQL on it, the log lines it wrote, and the seeding most
// suites need: accounts, products and the signed-in cashier.

#include "models/product_model.h"
#include "models/user_model.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "utils/password_hash.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace selvane::test {

// The password of every account seeded with seedUser().
inline QString seededPassword() { return QStringLiteral("seeded-pw"); }

// Made once per run: the password hash is slow by design.
inline const QString &seededHash()
{
    static const QString hash = PasswordHash::hash(seededPassword());
    return hash;
}

// Inserts an account whose password is seededPassword(); returns its id.
inline qint64 seedUser(const QString &username, const QString &name, const QString &role)
{
    Db db;
    db.exec(QStringLiteral("INSERT INTO local_users (username, password, name, role, date_created) "
                           "VALUES (?, ?, ?, ?, '2026-01-01T08:00:00.000')"),
            {username, seededHash(), name, role});
    return db.scalar(QStringLiteral("SELECT id FROM local_users WHERE username = ?"), {username})
        .toLongLong();
}

// A product of the given variants (id, name, price, code), in category `categoryId`.
inline std::shared_ptr<ProductModel> makeProduct(const QString &id, const QString &name,
                                                 const QList<ProductVariant> &variants,
                                                 const QString &categoryId = QStringLiteral("cat1"))
{
    auto p = std::make_shared<ProductModel>();
    p->id = id;
    p->name = name;
    p->categoryId = categoryId;
    p->variants = variants;
    return p;
}

// The cashier most tests sell as.
inline UserModel cashier()
{
    return UserModel{QStringLiteral("1"), QStringLiteral("Kasir Satu"), QStringLiteral("kasir1"),
                     QStringLiteral("kasir")};
}

// Signs `user` in without the sign-in screen, as a test of a screen behind it needs.
inline void signIn(const UserModel &user = cashier()) { AuthService::setCurrentUser(user); }

class FixtureBase
{
public:
    qint64 count(const char *table)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
    }
    QList<QVariantMap> rows(const QString &sql, const QVariantList &binds = {})
    {
        return db.select(sql, binds);
    }
    QStringList log() const { return env.logLines(); }
    void clearLog() { env.clearLog(); }

    TestEnv env; // first, so that its folder outlives everything built on it
    Db db;
};

} // namespace selvane::test
