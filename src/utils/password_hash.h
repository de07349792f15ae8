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
};

} // namespace selvane
