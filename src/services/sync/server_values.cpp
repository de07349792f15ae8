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
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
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
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QVariant bindValue(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return QVariant();
    case Json::value_t::string: return json::toQString(value);
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return QVariant::fromValue(value.get<qint64>());
    case Json::value_t::number_unsigned: return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float: return value.get<double>();
    default: return json::dumpCompactText(value);
    }
}

} // namespace selvane::sync
