#pragma once

#include "utils/error.h"
#include "utils/json_util.h"

#include <QVariant>
#include <QVariantMap>

namespace selvane::checks {

inline bool isText(const QVariant &v) { return !v.isNull() && v.typeId() == QMetaType::QString; }

// A text field as a value to store. Qt's SQL layer binds a null QString as SQL NULL, so a text field that
// was never set would come back as NULL (or fail a later read); it is stored as the empty text instead.
inline QVariant storedText(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// A text value that must be present: NULL, missing or any other kind fails.
inline QString requiredText(const QVariantMap &row, const QString &key, const char *record)
{
    const QVariant v = row.value(key);
    if (!isText(v))
        throw Error(QStringLiteral("%1: %2 must be text").arg(QLatin1String(record), key));
    return v.toString();
}

// A text value, or the empty text when missing or NULL; any other kind fails.
inline QString optionalText(const QVariantMap &row, const QString &key, const char *record)
{
    const QVariant v = row.value(key);
    if (v.isNull())
        return QString(QLatin1String(""));
    if (!isText(v))
        throw Error(QStringLiteral("%1: %2 must be text").arg(QLatin1String(record), key));
    return v.toString();
}

// A number as real, or 0 when missing or NULL; text or any other kind fails.
inline double optionalNumber(const QVariantMap &row, const QString &key, const char *record)
{
    const QVariant v = row.value(key);
    if (v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    default: throw Error(QStringLiteral("%1: %2 must be a number").arg(QLatin1String(record), key));
    }
}

} // namespace selvane::checks
