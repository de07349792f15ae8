#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace selvane {

// Units and revenue of one product name in today's finished sales.
struct ProductSales {
    QString name;
    qint64 quantity = 0;
    double totalRevenue = 0.0;
};

struct SalesSummary {
    double totalSales = 0.0;
    qint64 transactionCount = 0;
    // Most units first.
    QList<ProductSales> popularProducts;
};

// Payment-method name and the amount taken with it, in the order the store returns them.
using PaymentMethodTotals = QList<std::pair<QString, double>>;

} // namespace selvane
