#pragma once

#include "utils/json_util.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace selvane {

struct ProductVariant {
    QString id;
    QString name;
    double price = 0.0;
    QString code;

    // id, name and code: the value or the empty text when missing or null, present values must be JSON
    // strings; price: the number (an integer is accepted) or 0.
    static ProductVariant fromMap(const Json &map);
    // {"id", "name", "price", "code"} in that order; price always a JSON real.
    Json toMap() const;
};

struct ProductModel {
    QString id;
    QString name;
    QString categoryId;
    QList<ProductVariant> variants;

    // From a `products` row: id, name and categoryId must be text; variants_json NULL reads as [].
    static ProductModel fromMap(const QVariantMap &row);

    // Decodes a variant list; anything but a JSON array of objects fails.
    static QList<ProductVariant> decodeVariants(const QVariant &variantsJson);

    // The compact encoding stored in `products.variants_json`.
    QString variantsJson() const;
    double defaultPrice() const { return variants.isEmpty() ? 0.0 : variants.first().price; }
};

} // namespace selvane
