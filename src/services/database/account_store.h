#pragma once

#include "models/local_account.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace selvane {

// The till's own accounts (`local_users`) and the Master Recovery PIN. Passwords and the PIN are stored
// only in the password hash form; an older plain value is replaced by its hash form at its first match.
// Holds nothing; throws selvane::Error when the database fails.
class AccountStore
{
public:
    // Rows of id, username, name, role, date_created ordered by id; never the password.
    QList<QVariantMap> getAllUsers();
    // The same accounts as typed records.
    QList<LocalAccount> accounts();
    qint64 addUser(const QString &name, const QString &password, const QString &role,
                   const QString &username);
    int updateUser(qint64 id, const QString &name, const std::optional<QString> &newPassword,
                   const QString &role);
    // Refuses ("Tidak dapat menghapus satu-satunya akun admin") to delete the only admin.
    bool deleteUser(qint64 id);
    // The user's row (id, username, name, role, date_created) when name and password match.
    std::optional<QVariantMap> authenticateLocal(const QString &username, const QString &password);
    bool verifyRecoveryPin(const QString &pin);
    bool resetPasswordWithPin(const QString &newPassword, const QString &pin, const QString &username);
    // Stores a new Master Recovery PIN (trimmed) in its hash form.
    void setRecoveryPin(const QString &pin);
};

} // namespace selvane
