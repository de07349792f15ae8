#pragma once

#include "models/user_model.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace selvane {

// Sign-in: the till's own accounts first, then the store server.
class AuthService
{
public:
    // Both texts as typed. Never throws; none when neither the local accounts nor the server accept them.
    // A success sets currentUser().
    QCoro::Task<std::optional<UserModel>> authenticate(QString username, QString password);

    // The signed-in user: none at start, replaced by every successful sign-in, never cleared.
    static std::optional<UserModel> currentUser();
    static void setCurrentUser(const UserModel &user);

    // How long the store server has to answer a sign-in, from the request to the last byte.
    static constexpr std::chrono::milliseconds kServerSignInLimit{3000};

    // The second step of authenticate() alone: the store server's sign-in within kServerSignInLimit. Never
    // throws; a success sets currentUser(). (Its own entry for the fuzz target of the answer reader, which
    // would otherwise spend most of its time in the local check's password hashing.)
    QCoro::Task<std::optional<UserModel>> authenticateWithServer(QString username, QString password);
};

} // namespace selvane
