/*
 * Turns secrets into self-describing Argon2id strings and checks secrets against them through
 * libsodium. Hashing and checking both pass through ensureSodium() first, and each check, the
 * dummy one included, adds to a process-wide counter.
 */
#include "utils/password_hash.h"

#include "utils/error.h"

#include <sodium.h>

#include <atomic>

namespace selvane {

namespace {
std::atomic<quint64> verifications{0};

void ensureSodium()
{
    // The static runs sodium_init() once, even with several threads arriving together. It returns
    // 1 when the library was already set up, so only a negative value is a failure.
    static const int ready = sodium_init();
    if (ready < 0)
        throw Error(QStringLiteral("libsodium could not be initialised"));
}
} // namespace

QString PasswordHash::hash(const QString &secret)
{
    ensureSodium();
    const QByteArray bytes = secret.toUtf8();
    // The size includes the closing zero byte, which lets fromLatin1() find the end of the string.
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
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    verifications.fetch_add(1, std::memory_order_relaxed);
    const QByteArray hashBytes = stored.toLatin1();
    const QByteArray bytes = secret.toUtf8();
    return crypto_pwhash_str_verify(hashBytes.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool PasswordHash::verifyAgainstDummy(const QString &secret)
{
    // Made once, with the same parameters as every stored hash, from a value nobody knows.
    static const QString dummy = [] {
        ensureSodium();
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        return hash(
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex()));
    }();
    verify(dummy, secret);
    return false;
}

quint64 PasswordHash::verificationCount() { return verifications.load(std::memory_order_relaxed); }

} // namespace selvane
