#pragma once

#include <QString>

namespace selvane {

// One of the till's own accounts as the users screen lists and edits it; never its password.
struct LocalAccount {
    qint64 id = 0;
    QString username;
    QString name; // empty when none is stored
    QString role; // "admin" or "kasir" as stored; empty when none is stored

    bool isAdmin() const { return role == QLatin1String("admin"); }
};

} // namespace selvane
