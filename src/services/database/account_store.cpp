/*
 * Reads and writes the login accounts and the recovery PIN, each call running its own SQL with the
 * values bound as parameters. Login and the PIN check share one comparison, which accepts hashed
 * and older plain values and reports when a plain one matched, so that the caller can write the
 * hash back. A password reset goes through the PIN check before it touches an account. No state is
 * kept between calls.
 */
#include "services/database/account_store.h"

#include "models/value_checks.h"
#include "services/database/catalogue_store.h"
#include "services/database/sql.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/password_hash.h"

#include <QCoreApplication>

namespace selvane {

namespace {
// Shared by the listing and the login, so both return rows of the same shape. The password is not
// among these columns: the login adds it to its own query and takes it out again.
const QString kUserColumns = QStringLiteral("id, username, name, role, date_created");

// Checks a secret against a stored value. A value not yet in the hash form is an older plain value: it is
// compared as it is, and the caller replaces it by its hash form after a match.
bool matches(const QString &stored, const QString &secret, bool *needsUpgrade)
{
    *needsUpgrade = false;
    // The stored value's form decides the path: a hash is never compared as text, so typing the
    // stored hash itself does not match by equality.
    if (PasswordHash::isHashForm(stored))
        return PasswordHash::verify(stored, secret);
    // Only a plain match asks for the upgrade; after a wrong secret the stored value stays as it
    // is.
    const bool ok = stored == secret;
    *needsUpgrade = ok;
    return ok;
}
} // namespace

QList<QVariantMap> AccountStore::getAllUsers()
{
    return sql::rows(QStringLiteral("SELECT ") + kUserColumns +
                     QStringLiteral(" FROM local_users ORDER BY id ASC"));
}

QList<LocalAccount> AccountStore::accounts()
{
    QList<LocalAccount> out;
    for (const QVariantMap &row : getAllUsers())
        out << LocalAccount{
            row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("username")).toString(),
            row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("role")).toString()};
    return out;
}

// Returns the new row's id. The username is trimmed here and again at login, so " budi " is stored
// and found as "budi"; the password is hashed exactly as given, spaces included.
qint64 AccountStore::addUser(const QString &name, const QString &password, const QString &role,
                             const QString &username)
{
    QSqlQuery q = sql::run(QStringLiteral("INSERT OR ABORT INTO local_users (username, password, name, role, "
                                          "date_created) VALUES (?, ?, ?, ?, ?)"),
                           {checks::storedText(username.trimmed()), PasswordHash::hash(password),
                            checks::storedText(name.trimmed()), checks::storedText(role), dates::nowIso()});
    return q.lastInsertId().toLongLong();
}

// An absent or empty new password keeps the stored one. The username is not changed. Returns 0
// when no account has this id.
int AccountStore::updateUser(qint64 id, const QString &name, const std::optional<QString> &newPassword,
                             const QString &role)
{
    QSqlQuery q =
        (newPassword && !newPassword->isEmpty())
            ? sql::run(QStringLiteral("UPDATE local_users SET name = ?, role = ?, password = ? WHERE id = ?"),
                       {checks::storedText(name.trimmed()), checks::storedText(role),
                        PasswordHash::hash(*newPassword), id})
            : sql::run(QStringLiteral("UPDATE local_users SET name = ?, role = ? WHERE id = ?"),
                       {checks::storedText(name.trimmed()), checks::storedText(role), id});
    return q.numRowsAffected();
}

bool AccountStore::deleteUser(qint64 id)
{
    const QList<QVariantMap> rows =
        sql::rows(QStringLiteral("SELECT role FROM local_users WHERE id = ?"), {id});
    if (rows.isEmpty())
        return false;
    // Only deleting an admin needs the count: with two admins one can go, which leaves a count of
    // 1, and the next attempt throws. Other roles skip this.
    if (rows.first().value(QStringLiteral("role")).toString() == QLatin1String("admin")) {
        const qint64 admins =
            sql::scalar(QStringLiteral("SELECT COUNT(*) FROM local_users WHERE role = 'admin'")).toLongLong();
        if (admins < 2)
            throw Error(
                QCoreApplication::translate("AccountStore", "Tidak dapat menghapus satu-satunya akun admin"));
    }
    return sql::run(QStringLiteral("DELETE FROM local_users WHERE id = ?"), {id}).numRowsAffected() > 0;
}

std::optional<QVariantMap> AccountStore::authenticateLocal(const QString &username, const QString &password)
{
    const QString name = username.trimmed();
    const QList<QVariantMap> rows =
        sql::rows(QStringLiteral("SELECT ") + kUserColumns +
                      QStringLiteral(", password FROM local_users WHERE username = ?"),
                  {name});
    // Every refusal costs one hash verification, so that the time taken does not tell an unknown name
    // (or an account without a hashed password) from a wrong password.
    if (rows.isEmpty()) {
        PasswordHash::verifyAgainstDummy(password);
        return std::nullopt;
    }
    QVariantMap row = rows.first();
    // Taking the password out of the row, rather than reading it, keeps it from reaching the
    // caller.
    const QVariant stored = row.take(QStringLiteral("password"));
    const bool hashed = !stored.isNull() && PasswordHash::isHashForm(stored.toString());
    bool upgrade = false;
    if (stored.isNull() || !matches(stored.toString(), password, &upgrade)) {
        // A hashed value has already cost its verification inside matches(); a plain or null one
        // has not, so the dummy makes up for it.
        if (!hashed)
            PasswordHash::verifyAgainstDummy(password);
        return std::nullopt;
    }
    if (upgrade)
        sql::run(QStringLiteral("UPDATE local_users SET password = ? WHERE id = ?"),
                 {PasswordHash::hash(password), row.value(QStringLiteral("id"))});
    return row;
}

bool AccountStore::verifyRecoveryPin(const QString &pin)
{
    const StoreProfileModel profile = CatalogueStore().getStoreProfile();
    // Trimmed as in setRecoveryPin, so stray spaces around the PIN do not matter.
    const QString entered = pin.trimmed();
    bool upgrade = false;
    const bool ok = matches(profile.recoveryPin, entered, &upgrade);
    if (upgrade)
        sql::run(QStringLiteral("UPDATE store_profile SET recovery_pin = ? WHERE id = ?"),
                 {PasswordHash::hash(entered), StoreProfileModel::kRowId});
    return ok;
}

// A wrong PIN and an unknown username both give false. The PIN comes first, so a plain stored PIN
// that matches is upgraded even if the username is then not found.
bool AccountStore::resetPasswordWithPin(const QString &newPassword, const QString &pin,
                                        const QString &username)
{
    if (!verifyRecoveryPin(pin))
        return false;
    const QString name = username.trimmed();
    if (sql::rows(QStringLiteral("SELECT id FROM local_users WHERE username = ?"), {name}).isEmpty())
        return false;
    return sql::run(QStringLiteral("UPDATE local_users SET password = ? WHERE username = ?"),
                    {PasswordHash::hash(newPassword), name})
               .numRowsAffected() > 0;
}

void AccountStore::setRecoveryPin(const QString &pin)
{
    CatalogueStore().getStoreProfile(); // the profile row exists afterwards
    // An UPDATE that finds no row succeeds and changes nothing, so without the profile row the new
    // PIN would be lost with no error.
    sql::run(QStringLiteral("UPDATE store_profile SET recovery_pin = ? WHERE id = ?"),
             {PasswordHash::hash(pin.trimmed()), StoreProfileModel::kRowId});
}

} // namespace selvane
