/*
 * Signs a user in and remembers the result for the whole process. The local accounts are asked
 * first, and the store server only when they give no match or the check throws. Both paths store
 * the user in the same shared value, so a success replaces it and a failure leaves the earlier one
 * in place.
 */
#include "services/auth_service.h"

#include "services/database/account_store.h"
#include "services/sync/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

namespace selvane {

namespace {
std::optional<UserModel> &signedIn()
{
    // Created at the first call, so it does not depend on the order in which static objects are
    // initialised. Reader and writer share it through the returned reference.
    static std::optional<UserModel> user;
    return user;
}
} // namespace

std::optional<UserModel> AuthService::currentUser() { return signedIn(); }
void AuthService::setCurrentUser(const UserModel &user) { signedIn() = user; }

QCoro::Task<std::optional<UserModel>> AuthService::authenticate(QString username, QString password)
{
    try {
        if (const auto row = AccountStore().authenticateLocal(username, password)) {
            const UserModel user = UserModel::fromLocalRow(*row);
            setCurrentUser(user);
            co_return user;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Local auth exception: ") + errorText(e));
    }
    // Reached after a local miss and after a local error alike. It stands after the block because
    // co_await is not allowed inside a catch handler.
    co_return co_await authenticateWithServer(username, password);
}

// The store server's "login" request, answered within 3 seconds or not at all. The password goes only into
// the request body; no log line carries it.
QCoro::Task<std::optional<UserModel>> AuthService::authenticateWithServer(QString username, QString password)
{
    // Built outside the co_await expression: GCC 12 cannot keep string literals alive across a suspension.
    const QString path = QStringLiteral("/api/");
    StoreClient::Fields fields;
    fields.append({QStringLiteral("post"), QStringLiteral("login")});
    // Only the username is trimmed; spaces in the password are sent as typed.
    fields.append({QStringLiteral("username"), username.trimmed()});
    fields.append({QStringLiteral("password"), password});
    StoreResponse response;
    try {
        response = co_await StoreClient().postForm(path, fields, kServerSignInLimit);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Login Exception: ") + failureText(e));
        co_return std::nullopt;
    }
    if (response.status != 200) {
        logLine(QStringLiteral("HTTP Error ") + QString::number(response.status) +
                QStringLiteral(": Connection established but server returned error."));
        logLine(QStringLiteral("Raw response body: ") + response.textForLog());
        co_return std::nullopt;
    }
    // Starts as the log form of the answer, so that the handler below has something to write if
    // text() throws.
    QString body = response.textForLog();
    try {
        body = response.text();
        const Json answer = StoreClient::parseJson(body);
        // Without this check, an array or a number would have no "status" and would be logged as a
        // refused login instead of a malformed answer.
        if (!answer.is_object())
            throw ResponseFormatError(QStringLiteral("The sign-in answer is not a JSON object"));
        const auto status = answer.find("status");
        // The type is tested before get_ref, which throws on a value that is not a string.
        if (status == answer.end() || !status->is_string() ||
            status->get_ref<const std::string &>() != "success") {
            const auto message = answer.find("message");
            const bool hasMessage = message != answer.end() && !message->is_null();
            logLine(QStringLiteral("Login failed: ") +
                    (hasMessage ? json::scalarText(*message)
                                : QStringLiteral("Invalid credentials or unknown error.")));
            co_return std::nullopt;
        }
        const auto data = answer.find("data");
        // A "success" without user data counts as a broken answer: the throw leads to the handler
        // below, and nobody is signed in.
        if (data == answer.end() || !data->is_object())
            throw ResponseFormatError(QStringLiteral("The sign-in answer has no data object"));
        const UserModel user = UserModel::fromJson(*data);
        setCurrentUser(user);
        co_return user;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Login Exception: ") + failureText(e));
        logLine(QStringLiteral("Raw response body: ") + body);
    }
    co_return std::nullopt;
}

} // namespace selvane
