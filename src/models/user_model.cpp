/*
 * Makes a user from the server's sign-in data, where a missing or non-string member throws, or
 * from a local row, where a NULL name or role gets a fallback.
 */
#include "models/user_model.h"

#include "utils/error.h"

namespace selvane {

namespace {
QString stringMember(const Json &data, const char *key)
{
    if (!data.is_object())
        throw Error(QStringLiteral("UserModel: sign-in data must be a JSON object"));
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        throw Error(QStringLiteral("UserModel: %1 must be a string").arg(QLatin1String(key)));
    return json::toQString(*it);
}
} // namespace

UserModel UserModel::fromJson(const Json &data)
{
    // Filled by position: id, name, username, role, as UserModel declares them.
    return {stringMember(data, "admin_id"), stringMember(data, "admin_name"),
            stringMember(data, "admin_username"), QStringLiteral("kasir")};
}

UserModel UserModel::fromLocalRow(const QVariantMap &row)
{
    UserModel u;
    u.id = QString::number(row.value(QStringLiteral("id")).toLongLong());
    const QVariant name = row.value(QStringLiteral("name"));
    u.username = row.value(QStringLiteral("username")).toString();
    // username has to be set before this line, as it stands in for a NULL name. An empty name is
    // not NULL and stays empty.
    u.name = name.isNull() ? u.username : name.toString();
    const QVariant role = row.value(QStringLiteral("role"));
    u.role = role.isNull() ? QStringLiteral("kasir") : role.toString();
    return u;
}

} // namespace selvane
