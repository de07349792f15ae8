#pragma once

#include "utils/clock.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace selvane::catalogue_ids {

// Milliseconds of the clock, read afresh for every identifier.
inline QString clockDigits()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::instance().now().time_since_epoch());
    return QString::number(qint64(ms.count()));
}

inline QString newProductId() { return QStringLiteral("prod_") + clockDigits(); }
inline QString newCategoryId() { return QStringLiteral("cat_") + clockDigits(); }
// Digits only: a sale stores its variant id as an integer, and a prefixed id would be stored as NULL. Ids
// already given to the product's other variants are stepped past: several variants are made within one
// millisecond, and a sale must tell them apart.
inline QString newVariantId(const QStringList &taken = {})
{
    QString id = clockDigits();
    while (taken.contains(id))
        id = QString::number(id.toLongLong() + 1);
    return id;
}

} // namespace selvane::catalogue_ids
