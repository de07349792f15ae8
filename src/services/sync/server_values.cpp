/*
 * Turns the text of server values into numbers, giving nullopt rather than zero for unusable text,
 * so a caller can try one reader, then the other, then its own default.
 */
#include "services/sync/server_values.h"

#include <cmath>

namespace selvane::sync {

std::optional<qint64> parseInteger(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // toLongLong alone would skip surrounding white space; this loop refuses " 5".
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
    // Digits alone can still overflow: "9223372036854775808" leaves ok false.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    // Only digits, sign, point and exponent: no "nan", "inf" or hexadecimal forms.
    for (const QChar c : t) {
        if (!(c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    // The loop checks characters, not their order: "1-2" passes it and fails here.
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace selvane::sync
