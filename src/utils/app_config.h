#pragma once

#include <QString>

namespace selvane {

// The deployment settings. None has a value in the code: each is read from the per-user INI settings file
// (QSettings, organisation "Selvane", application "selvane-pos") and an environment variable overrides it.
//
//   setting                 INI key                 environment variable
//   store server address    server/base_url         SELVANE_SERVER_URL
//   initial admin password  seed/admin_password     SELVANE_ADMIN_PASSWORD
//   initial recovery PIN    seed/recovery_pin       SELVANE_RECOVERY_PIN
class AppConfig
{
public:
    // Empty when not configured.
    static QString serverBaseUrl();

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
