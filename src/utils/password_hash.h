#pragma once

#include <QString>

namespace selvane {

// A utility rather than a service: the settings (the initial recovery PIN) and the store profile record
// already hold values in this form, and they sit below the services.
//
// The password hash form of local passwords and the recovery PIN: libsodium's Argon2id string
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which names its parameters and carries its own salt.
class PasswordHash
{
public:
    static QString hash(const QString &secret);

    // True when the stored value is in the hash form (anything else is an older plain value).
    static bool isHashForm(const QString &stored);

    // Checks a secret against a value in the hash form.
    static bool verify(const QString &stored, const QString &secret);

    // Checks the secret against a fixed hash of a random value, at the full cost of verify(), and gives
    // false: a sign-in with an unknown name takes as long as one with a wrong password, so the time does
    // not tell which names exist.
    static bool verifyAgainstDummy(const QString &secret);

    // How many Argon2 verifications this process has run. Sign-in tests read it to show that every
    // failed path pays for one.
    static quint64 verificationCount();
};

} // namespace selvane
