#include "utils/password_hash.h"

#include "utils/error.h"

#include <sodium.h>

namespace selvane {

namespace {
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw Error(QStringLiteral("libsodium could not be initialised"));
}
} // namespace

QString PasswordHash::hash(const QString &secret)
{
    ensureSodium();
    const QByteArray bytes = secret.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("Password hashing ran out of memory"));
    return QString::fromLatin1(out);
}

bool PasswordHash::isHashForm(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool PasswordHash::verify(const QString &stored, const QString &secret)
{
    ensureSodium();
    const QByteArray hashBytes = stored.toLatin1();
    const QByteArray bytes = secret.toUtf8();
    return crypto_pwhash_str_verify(hashBytes.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace selvane
