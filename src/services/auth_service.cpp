#include "services/auth_service.h"

#include "services/database_service.h"
#include "utils/error.h"
#include "utils/log.h"

namespace selvane {

namespace {
std::optional<UserModel> &signedIn()
{
    static std::optional<UserModel> user;
    return user;
}
} // namespace

std::optional<UserModel> AuthService::currentUser() { return signedIn(); }
void AuthService::setCurrentUser(const UserModel &user) { signedIn() = user; }

QCoro::Task<std::optional<UserModel>> AuthService::authenticate(QString username, QString password)
{
    try {
        DatabaseService db;
        if (const auto row = db.authenticateLocal(username, password)) {
            const UserModel user = UserModel::fromLocalRow(*row);
            setCurrentUser(user);
            co_return user;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Local auth exception: ") + errorText(e));
    }
    co_return co_await authenticateWithServer(username, password);
}

// The store server's "login" request. Filled in with the store client.
QCoro::Task<std::optional<UserModel>> AuthService::authenticateWithServer(QString, QString)
{
    co_return std::nullopt;
}

} // namespace selvane
