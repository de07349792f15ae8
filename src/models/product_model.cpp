/*
 * Turns product rows into typed products, and variant lists into JSON text and back. fromMap()
 * checks the row's texts first, then passes variants_json to decodeVariants(), which hands each
 * array element to ProductVariant::fromMap(); variantsJson() goes the other way through toMap(). A
 * value of the wrong kind throws, so one bad variant fails the whole product.
 */
#include "models/product_model.h"

#include "models/value_checks.h"

namespace selvane {

namespace {
// A missing key and a JSON null read alike, as the empty text. A number such as 12 throws; it is
// not turned into "12".
QString variantText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return QString(QLatin1String(""));
    if (!it->is_string())
        throw Error(QStringLiteral("ProductVariant: %1 must be a string").arg(QLatin1String(key)));
    return json::toQString(*it);
}
} // namespace

ProductVariant ProductVariant::fromMap(const Json &map)
{
    if (!map.is_object())
        throw Error(QStringLiteral("ProductVariant: a variant must be a JSON object"));
    ProductVariant v;
    v.id = variantText(map, "id");
    v.name = variantText(map, "name");
    v.code = variantText(map, "code");
    const auto price = map.find("price");
    if (price != map.end() && !price->is_null()) {
        // Integers pass this check too: 18000 is read as 18000.0, which toMap() then writes as a
        // real. The text "18000" throws.
        if (!price->is_number())
            throw Error(QStringLiteral("ProductVariant: price must be a number"));
        v.price = price->get<double>();
    }
    return v;
}

Json ProductVariant::toMap() const
{
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["price"] = price; // stays a JSON real, written 18000.0
    map["code"] = code.toStdString();
    return map;
}

QList<ProductVariant> ProductModel::decodeVariants(const QVariant &variantsJson)
{
    // A NULL column gives an empty list without any parsing. Text has to hold an array, so "{}"
    // throws below.
    if (variantsJson.isNull())
        return {};
    if (!checks::isText(variantsJson))
        throw Error(QStringLiteral("ProductModel: variants_json must be text"));
    const Json list = json::parse(variantsJson.toString().toUtf8());
    if (!list.is_array())
        throw Error(QStringLiteral("ProductModel: variants_json must be a JSON array of objects"));
    QList<ProductVariant> variants;
    variants.reserve(qsizetype(list.size()));
    for (const auto &element : list)
        variants.append(ProductVariant::fromMap(element));
    return variants;
}

ProductModel ProductModel::fromMap(const QVariantMap &row)
{
    ProductModel p;
    p.id = checks::requiredText(row, QStringLiteral("id"), "ProductModel");
    p.name = checks::requiredText(row, QStringLiteral("name"), "ProductModel");
    p.categoryId = checks::requiredText(row, QStringLiteral("categoryId"), "ProductModel");
    p.variants = decodeVariants(row.value(QStringLiteral("variants_json")));
    return p;
}

QString ProductModel::variantsJson() const
{
    Json list = Json::array();
    for (const auto &v : variants)
        list.push_back(v.toMap());
    return json::dumpCompactText(list);
}

} // namespace selvane
