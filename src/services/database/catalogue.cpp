/*
 * Reads and writes the catalogue tables and the single store profile row for DatabaseService.
 * Reads go through select, which hands back rows as maps, and the models' fromMap turns them into
 * typed values; payment types and order statuses stay maps. Writes go the other way, through exec
 * with positional parameters. No method here opens a transaction, so a run of several calls is not
 * grouped by this code.
 */
#include "models/value_checks.h"
#include "services/database_service.h"

namespace selvane {

QList<CategoryModel> DatabaseService::getCategories()
{
    QList<CategoryModel> list;
    for (const QVariantMap &row : select(QStringLiteral("SELECT * FROM categories")))
        list.append(CategoryModel::fromMap(row));
    return list;
}

QList<ProductModel> DatabaseService::getProducts()
{
    QList<ProductModel> list;
    for (const QVariantMap &row : select(QStringLiteral("SELECT * FROM products")))
        list.append(ProductModel::fromMap(row));
    return list;
}

void DatabaseService::insertProduct(const ProductModel &product)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)"),
         {checks::storedText(product.id), checks::storedText(product.name), checks::storedText(product.categoryId),
          product.variantsJson()});
}

// Needs a stored row with this id: with none the UPDATE matches nothing and adds no product. The
// id is bound last because its placeholder stands in the WHERE clause.
void DatabaseService::updateProduct(const ProductModel &product)
{
    exec(QStringLiteral("UPDATE products SET name = ?, categoryId = ?, variants_json = ? WHERE id = ?"),
         {checks::storedText(product.name), checks::storedText(product.categoryId), product.variantsJson(),
          checks::storedText(product.id)});
}

void DatabaseService::deleteProduct(const QString &productId)
{
    exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {productId});
}

void DatabaseService::insertCategory(const CategoryModel &category)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO categories (id, label) VALUES (?, ?)"),
         {checks::storedText(category.id), checks::storedText(category.label)});
}

void DatabaseService::deleteCategory(const QString &categoryId)
{
    exec(QStringLiteral("DELETE FROM categories WHERE id = ?"), {categoryId});
}

QList<DiscountModel> DatabaseService::getDiscounts()
{
    QList<DiscountModel> list;
    for (const QVariantMap &row : select(QStringLiteral("SELECT * FROM discounts")))
        list.append(DiscountModel::fromMap(row));
    return list;
}

QList<QVariantMap> DatabaseService::getPaymentTypes()
{
    return select(QStringLiteral("SELECT * FROM payment_types WHERE payment_type_NOT_DELETED = ?"), {1});
}

QList<QVariantMap> DatabaseService::getOrderStatuses() { return select(QStringLiteral("SELECT * FROM order_statuses")); }

// A missing row is filled with the defaults and saved before it is returned, so even this read can
// write to the database.
StoreProfileModel DatabaseService::getStoreProfile()
{
    const QList<QVariantMap> rows = select(QStringLiteral("SELECT * FROM store_profile WHERE id = 1"));
    if (!rows.isEmpty())
        return StoreProfileModel::fromMap(rows.first());
    StoreProfileModel profile = StoreProfileModel::defaults();
    updateStoreProfile(profile);
    return profile;
}

void DatabaseService::updateStoreProfile(const StoreProfileModel &profile)
{
    // Column names cannot be bound, so they are joined into the statement text and only the values
    // are bound; values() must follow the order and count of columns(). Two columns, id and name,
    // would give (id, name) VALUES (?, ?).
    const QStringList &cols = StoreProfileModel::columns();
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    exec(QStringLiteral("INSERT OR REPLACE INTO store_profile (") + cols.join(QStringLiteral(", "))
             + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
         profile.values());
}

} // namespace selvane
