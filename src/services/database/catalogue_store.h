#pragma once

#include "models/category_model.h"
#include "models/discount_model.h"
#include "models/payment_type.h"
#include "models/product_model.h"
#include "models/store_profile_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace selvane {

// The catalogue and the reference lists: categories, products, discounts, payment types, order statuses
// and the store profile. Holds nothing; every call uses the process-wide connection and throws
// selvane::Error when the database fails.
class CatalogueStore
{
public:
    QList<CategoryModel> getCategories();
    QList<ProductModel> getProducts();
    void insertProduct(const ProductModel &product);
    void updateProduct(const ProductModel &product);
    void deleteProduct(const QString &productId);
    void insertCategory(const CategoryModel &category);
    void deleteCategory(const QString &categoryId);
    QList<DiscountModel> getDiscounts();
    // The payment types offered at the checkout.
    QList<QVariantMap> getPaymentTypes();
    // The same payment types as typed records, in stored order.
    QList<PaymentType> paymentTypes();
    // Every stored payment type, withdrawn ones too.
    QList<QVariantMap> getAllPaymentTypes();
    QList<QVariantMap> getOrderStatuses();
    // The profile row; a store without one gets the default profile, stored on the way.
    StoreProfileModel getStoreProfile();
    void updateStoreProfile(const StoreProfileModel &profile);

    // The server's lists replace a table as a whole in one database transaction (plain inserts in list
    // order); on any failure nothing changes and the error reaches the caller.
    void replaceOrderStatuses(const QList<QVariantMap> &rows); // {id, name}
    void replacePaymentTypes(const QList<QVariantMap> &rows);  // {id, name, payment_type_NOT_DELETED}
    void replaceDiscounts(const QList<DiscountModel> &discounts);
    // Categories and products together.
    void replaceMenu(const QList<CategoryModel> &categories, const QList<ProductModel> &products);
};

} // namespace selvane
