#include "utils/app_config.h"

#include "utils/error.h"
#include "utils/password_hash.h"

#include <QSettings>

namespace selvane {

namespace {
QSettings settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Selvane"),
                     QStringLiteral("selvane-pos"));
}

QString required(const QString &value, const char *envName, const char *iniKey, const char *what)
{
    if (value.isEmpty())
        throw Error(QStringLiteral("%1 is not configured: set %2 in the environment or %3 in %4")
                        .arg(QLatin1String(what), QLatin1String(envName), QLatin1String(iniKey),
                             AppConfig::settingsFilePath()));
    return value;
}
} // namespace

QString AppConfig::value(const char *envName, const QString &iniKey)
{
    if (qEnvironmentVariableIsSet(envName))
        return qEnvironmentVariable(envName);
    const QVariant v = settingsFile().value(iniKey);
    // An unquoted INI value with a comma reads as a list, and toString() of a list is empty: say how to
    // write it rather than report the setting as missing.
    if (v.typeId() == QMetaType::QStringList)
        throw Error(QStringLiteral("%1 in %2 holds a comma: put the value in double quotes")
                        .arg(iniKey, settingsFilePath()));
    return v.toString();
}

QString AppConfig::settingsFilePath() { return settingsFile().fileName(); }

QString AppConfig::serverBaseUrl()
{
    return value("SELVANE_SERVER_URL", QStringLiteral("server/base_url")).trimmed();
}

std::optional<int> AppConfig::tillNumber()
{
    const QString text = value("SELVANE_TILL_NUMBER", QStringLiteral("till/number")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() == 1 && text.at(0) >= u'1' && text.at(0) <= u'9')
        return text.at(0).unicode() - u'0';
    throw Error(
        QStringLiteral("The till number \"%1\" is not valid: set SELVANE_TILL_NUMBER in the environment "
                       "or till/number in %2 to a single digit from 1 to 9, a different one on "
                       "each till of the store")
            .arg(text, settingsFilePath()));
}

QString AppConfig::initialAdminPassword()
{
    return required(value("SELVANE_ADMIN_PASSWORD", QStringLiteral("seed/admin_password")),
                    "SELVANE_ADMIN_PASSWORD", "seed/admin_password", "The initial administrator password");
}

QString AppConfig::initialRecoveryPin()
{
    return required(value("SELVANE_RECOVERY_PIN", QStringLiteral("seed/recovery_pin")).trimmed(),
                    "SELVANE_RECOVERY_PIN", "seed/recovery_pin", "The initial recovery PIN");
}

QString AppConfig::initialRecoveryPinHash()
{
    // Hashing is slow on purpose; one hash per process serves every default profile. The cache is keyed
    // by the PIN so that a changed setting (tests switch it) never reuses an old hash.
    static QString cachedPin;
    static QString cachedHash;
    const QString pin = initialRecoveryPin();
    if (cachedHash.isEmpty() || pin != cachedPin) {
        cachedHash = PasswordHash::hash(pin);
        cachedPin = pin;
    }
    return cachedHash;
}

} // namespace selvane
