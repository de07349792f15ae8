#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace selvane {

// One stored order as the order history and the held-order screens read it.
struct OrderEntry
{
    // The `cafe_transaction` row, all columns, plus discount_name, discount_percentage and status_name.
    QVariantMap transaction;
    // Grouped lines: product_name, price, discount_amount, discount_name, discount_percentage, discount_id,
    // quantity, variants_json, pricelist_id.
    QList<QVariantMap> items;
    // The `cafe_transaction_payment` rows, all columns, each plus method_name.
    QList<QVariantMap> payments;
};

// Units and revenue of one product name in today's finished sales.
struct ProductSales
{
    QString name;
    qint64 quantity = 0;
    double totalRevenue = 0.0;
};

struct SalesSummary
{
    double totalSales = 0.0;
    qint64 transactionCount = 0;
    // Most units first.
    QList<ProductSales> popularProducts;
};

// Payment-method name and the amount taken with it, in the order the store returns them.
using PaymentMethodTotals = QList<std::pair<QString, double>>;

} // namespace selvane
