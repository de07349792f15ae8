#pragma once

// Small readers shared by the sync files: server values as the till needs them.

#include "utils/json_util.h"

#include <QString>

#include <optional>

namespace selvane::sync {

// The member's value, or nullptr when it is absent or null (a null member takes the default).
inline const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return (it == object.end() || it->is_null()) ? nullptr : &*it;
}

// The member written as text (a number as its digits, a real by the real writer), or the fallback.
inline QString memberText(const Json &object, const char *key,
                          const QString &fallback = QString(QLatin1String("")))
{
    const Json *value = member(object, key);
    return value ? json::scalarText(*value) : fallback;
}

// A decimal integer with an optional sign and nothing else.
std::optional<qint64> parseInteger(const QString &text);
// A finite decimal number ("12.5", "20", "1e3"); surrounding white space is allowed.
std::optional<double> parseDecimal(const QString &text);

} // namespace selvane::sync
