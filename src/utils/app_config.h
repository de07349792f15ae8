#pragma once

#include <QString>

#include <optional>

namespace selvane {

// The deployment settings. None has a value in the code: each is read from the per-user INI settings file
// (QSettings, organisation "Selvane", application "selvane-pos") and an environment variable overrides it.
//
//   setting                 INI key                 environment variable
//   store server address    server/base_url         SELVANE_SERVER_URL
//   initial admin password  seed/admin_password     SELVANE_ADMIN_PASSWORD
//   initial recovery PIN    seed/recovery_pin       SELVANE_RECOVERY_PIN
//   till number             till/number             SELVANE_TILL_NUMBER
class AppConfig
{
public:
    // Empty when not configured.
    static QString serverBaseUrl();

    // The till's number among the tills of one store, 1 to 9; none when not configured (or empty). Every
    // other value throws selvane::Error naming the setting: two tills that share a number could give two
    // sales one code.
    static std::optional<int> tillNumber();

    // Throw selvane::Error naming the setting to supply when it is missing or empty.
    static QString initialAdminPassword();
    static QString initialRecoveryPin();

    // The hash form of the initial recovery PIN, made once per process (a fresh salt for each process).
    static QString initialRecoveryPinHash();

    // The INI file the settings are read from.
    static QString settingsFilePath();

private:
    static QString value(const char *envName, const QString &iniKey);
};

} // namespace selvane
