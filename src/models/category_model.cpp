/*
 * Converts a category between its stored row and the struct, using the same two keys, `id` and
 * `label`, in both directions.
 */
#include "models/category_model.h"

#include "models/value_checks.h"

namespace selvane {

CategoryModel CategoryModel::fromMap(const QVariantMap &row)
{
    return {checks::requiredText(row, QStringLiteral("id"), "CategoryModel"),
            checks::requiredText(row, QStringLiteral("label"), "CategoryModel")};
}

QVariantMap CategoryModel::toMap() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

} // namespace selvane
