/*
 * Converts a discount to and from a map keyed `id`, `name` and `percentage`.
 */
#include "models/discount_model.h"

#include "models/value_checks.h"

namespace selvane {

DiscountModel DiscountModel::fromMap(const QVariantMap &map)
{
    return {checks::optionalText(map, QStringLiteral("id"), "DiscountModel"),
            checks::optionalText(map, QStringLiteral("name"), "DiscountModel"),
            checks::optionalNumber(map, QStringLiteral("percentage"), "DiscountModel")};
}

QVariantMap DiscountModel::toMap() const
{
    // Writes all three keys even when empty or 0, so a value missing on reading goes out as its
    // default.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("percentage"), percentage}};
}

} // namespace selvane
