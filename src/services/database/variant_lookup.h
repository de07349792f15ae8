#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

#include <tuple>

namespace selvane {

// Which products hold a variant id: what the pattern '%"id":"<id>"%' finds with LIKE in
// products.variants_json, for every integer id at once. Built from the products in one read and kept until
// the products change (a write on this connection, a commit by another, or a schema change), so that a
// line's product costs a hash look-up instead of a LIKE over every product.
class VariantLookup
{
public:
    struct Product {
        QVariant name;
        QVariant variantsJson;
    };

    // The lookup of the products as they are now on the process-wide connection. Throws selvane::Error
    // when the products cannot be read.
    static const VariantLookup &current();

    // The products, in stored order, whose variant list holds the variant of this id; none when no
    // product does.
    const QList<Product> *productsOf(qint64 variantId) const;

    // The ids a variant list names, as its text holds them: every `"id":"` (the key in any case, as LIKE
    // compares) up to the next quote, where that is the decimal text of an integer.
    static QList<qint64> variantIds(const QString &variantsJson);

private:
    QHash<qint64, QList<Product>> m_byId;
    // What the products' state was when the lookup was built: writes on this connection, data and schema
    // versions.
    std::tuple<qint64, qint64, qint64> m_built{-1, -1, -1};
};

} // namespace selvane
