/*
 * Stores the catalogue and the reference lists through the sql helpers, in two ways. Single edits
 * run one statement each, while a whole list is swapped by emptying its table and inserting the
 * new rows inside one Transaction. Most lists take that second path through replaceTable; the menu
 * has its own version because it spans two tables. Payment types add a step that saves the old
 * names before their rows go. Reads turn rows into models, except where the caller gets the raw
 * maps.
 */
#include "services/database/catalogue_store.h"

#include "models/value_checks.h"
#include "services/database/order_tables.h"
#include "services/database/schema.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"

#include <functional>

namespace selvane {

namespace {
// Deletes every row, then one plain insert per row, all in one transaction (which `first` begins).
void replaceTable(const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                  const std::function<void()> &first = {})
{
    // Table and column names go into the text, since only values can be bound. Each row must hold
    // its values in the order of columns: for order_statuses the text ends in (id, name) VALUES
    // (?, ?).
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           sql::marks(columns.size()) + QStringLiteral(")");
    Transaction tx;
    // Runs inside the transaction and ahead of the DELETE, so it still sees the old rows and its
    // own writes stand or fall with the replacement.
    if (first)
        first();
    // With an empty list of rows this is the only change, and the table ends up empty.
    sql::run(QStringLiteral("DELETE FROM ") + table);
    for (const QVariantList &row : rows)
        sql::run(insert, row);
    tx.commit();
}
// Keeps the name of every payment type about to be replaced, so that the payments made with one the
// server stops listing keep their name. The first row of an id names it, as in the order reads.
void keepPaymentTypeNames()
{
    namespace k = order_tables::keptPaymentType;
    // Made here too when the open could not make it (the file was locked or read-only then).
    for (const QString &statement : schema::createLocalTableStatements())
        sql::run(statement);
    // The CAST lets an id stored as text and the same id stored as a number count as one. Rows
    // ('7', Cash) and then (7, Card) form one group, MIN(rowid) picks the first, and 7 is kept as
    // Cash. The text test comes after that pick, so when the first row has a null name nothing is
    // written for the id, even if a later row has one. OR REPLACE lets a newer name take over from
    // one kept earlier, and names of ids no longer listed stay as they are.
    sql::run(QStringLiteral("INSERT OR REPLACE INTO ") + k::table + QStringLiteral(" (") + k::typeId +
             QStringLiteral(", ") + k::name +
             QStringLiteral(") SELECT CAST(id AS INTEGER), name FROM payment_types WHERE rowid IN "
                            "(SELECT MIN(rowid) FROM payment_types WHERE id IS NOT NULL GROUP BY "
                            "CAST(id AS INTEGER)) AND typeof(name) = 'text'"));
}
} // namespace

QList<CategoryModel> CatalogueStore::getCategories()
{
    QList<CategoryModel> list;
    for (const QVariantMap &row : sql::rows(QStringLiteral("SELECT * FROM categories")))
        list.append(CategoryModel::fromMap(row));
    return list;
}

QList<ProductModel> CatalogueStore::getProducts()
{
    QList<ProductModel> list;
    for (const QVariantMap &row : sql::rows(QStringLiteral("SELECT * FROM products")))
        list.append(ProductModel::fromMap(row));
    return list;
}

// OR REPLACE removes a row that clashes on a unique key and writes a new one, whereas
// updateProduct changes the row in place and does nothing for an unknown id.
void CatalogueStore::insertProduct(const ProductModel &product)
{
    sql::run(QStringLiteral(
                 "INSERT OR REPLACE INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)"),
             {checks::storedText(product.id), checks::storedText(product.name),
              checks::storedText(product.categoryId), product.variantsJson()});
}

void CatalogueStore::updateProduct(const ProductModel &product)
{
    sql::run(QStringLiteral("UPDATE products SET name = ?, categoryId = ?, variants_json = ? WHERE id = ?"),
             {checks::storedText(product.name), checks::storedText(product.categoryId),
              product.variantsJson(), checks::storedText(product.id)});
}

void CatalogueStore::deleteProduct(const QString &productId)
{
    sql::run(QStringLiteral("DELETE FROM products WHERE id = ?"), {productId});
}

void CatalogueStore::insertCategory(const CategoryModel &category)
{
    sql::run(QStringLiteral("INSERT OR REPLACE INTO categories (id, label) VALUES (?, ?)"),
             {checks::storedText(category.id), checks::storedText(category.label)});
}

void CatalogueStore::deleteCategory(const QString &categoryId)
{
    sql::run(QStringLiteral("DELETE FROM categories WHERE id = ?"), {categoryId});
}

QList<DiscountModel> CatalogueStore::getDiscounts()
{
    QList<DiscountModel> list;
    for (const QVariantMap &row : sql::rows(QStringLiteral("SELECT * FROM discounts")))
        list.append(DiscountModel::fromMap(row));
    return list;
}

QList<QVariantMap> CatalogueStore::getPaymentTypes()
{
    return sql::rows(QStringLiteral("SELECT * FROM payment_types WHERE payment_type_NOT_DELETED = ?"), {1});
}

// Builds on getPaymentTypes, so withdrawn types are left out here too. The id becomes a string
// whatever type the column holds, and a null turns into an empty string.
QList<PaymentType> CatalogueStore::paymentTypes()
{
    QList<PaymentType> out;
    for (const QVariantMap &row : getPaymentTypes())
        out << PaymentType{row.value(QStringLiteral("id")).toString(),
                           row.value(QStringLiteral("name")).toString()};
    return out;
}

QList<QVariantMap> CatalogueStore::getAllPaymentTypes()
{
    return sql::rows(QStringLiteral("SELECT * FROM payment_types"));
}

QList<QVariantMap> CatalogueStore::getOrderStatuses()
{
    return sql::rows(QStringLiteral("SELECT * FROM order_statuses"));
}

// Writes as well as reads when the row is missing: the defaults are saved through
// updateStoreProfile first, and a failure there reaches the caller in place of a profile.
StoreProfileModel CatalogueStore::getStoreProfile()
{
    const QList<QVariantMap> rows =
        sql::rows(QStringLiteral("SELECT * FROM store_profile WHERE id = ?"), {StoreProfileModel::kRowId});
    if (!rows.isEmpty())
        return StoreProfileModel::fromMap(rows.first());
    StoreProfileModel profile = StoreProfileModel::defaults();
    updateStoreProfile(profile);
    return profile;
}

// columns() and values() must agree in order and length, because the values are matched to the
// names by position alone.
void CatalogueStore::updateStoreProfile(const StoreProfileModel &profile)
{
    const QStringList &cols = StoreProfileModel::columns();
    sql::run(QStringLiteral("INSERT OR REPLACE INTO store_profile (") + cols.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + sql::marks(cols.size()) + QStringLiteral(")"),
             profile.values());
}

void CatalogueStore::replaceOrderStatuses(const QList<QVariantMap> &rows)
{
    QList<QVariantList> values;
    for (const QVariantMap &r : rows)
        values.append({r.value(QStringLiteral("id")), r.value(QStringLiteral("name"))});
    replaceTable(QStringLiteral("order_statuses"), {QStringLiteral("id"), QStringLiteral("name")}, values);
}

void CatalogueStore::replacePaymentTypes(const QList<QVariantMap> &rows)
{
    QList<QVariantList> values;
    for (const QVariantMap &r : rows) {
        // A missing or null flag is stored as 1, because getPaymentTypes compares with = 1 and a
        // NULL would never match, hiding the type from the checkout. A flag of 0 is kept as sent,
        // so that type appears only in getAllPaymentTypes.
        const QVariant flag = r.value(QStringLiteral("payment_type_NOT_DELETED"));
        values.append({r.value(QStringLiteral("id")), r.value(QStringLiteral("name")),
                       flag.isNull() ? QVariant(1) : flag});
    }
    replaceTable(QStringLiteral("payment_types"),
                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("payment_type_NOT_DELETED")},
                 values, keepPaymentTypeNames);
}

void CatalogueStore::replaceDiscounts(const QList<DiscountModel> &discounts)
{
    QList<QVariantList> values;
    for (const DiscountModel &d : discounts)
        values.append({d.id, d.name, d.percentage});
    replaceTable(QStringLiteral("discounts"),
                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("percentage")}, values);
}

void CatalogueStore::replaceMenu(const QList<CategoryModel> &categories, const QList<ProductModel> &products)
{
    // One transaction covers both tables; two calls of replaceTable would commit separately, and a
    // failure in the second would leave new categories beside old products. Both deletes come
    // before the plain inserts, which could otherwise clash with old rows of the same id.
    Transaction tx;
    sql::run(QStringLiteral("DELETE FROM categories"));
    sql::run(QStringLiteral("DELETE FROM products"));
    const QString category = QStringLiteral("INSERT INTO categories (id, label) VALUES (?, ?)");
    const QString product =
        QStringLiteral("INSERT INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)");
    for (const CategoryModel &c : categories)
        sql::run(category, {c.id, c.label});
    for (const ProductModel &p : products)
        sql::run(product, {p.id, p.name, p.categoryId, p.variantsJson()});
    tx.commit();
}

} // namespace selvane
