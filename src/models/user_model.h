#pragma once

#include "utils/json_util.h"

#include <QString>
#include <QVariantMap>

namespace selvane {

struct UserModel {
    QString id;
    QString name;     // display name
    QString username; // carried, not shown
    QString role;     // "admin" or "kasir"

    // The server's sign-in data: admin_id, admin_name and admin_username must be JSON strings; role "kasir".
    static UserModel fromJson(const Json &data);
    // A `local_users` row: name falls back to username, role to "kasir".
    static UserModel fromLocalRow(const QVariantMap &row);

    bool isAdmin() const { return role == QLatin1String("admin"); }
};

} // namespace selvane
