#pragma once

#include <QDate>
#include <QString>

namespace selvane::bench {

struct SalesDataCounts {
    qint64 orders = 0;
    qint64 lineRows = 0;
    qint64 payments = 0;
    qint64 products = 0;
    qint64 variants = 0;
    qint64 discounts = 0;
};

// Fills an existing till database (tables already created) with a year of a busy café ending on lastDay:
// about 40,000 orders (finished, held and void mixed), 160,000 line rows, 45,000 payments, 200 products
// with 1 to 3 variants, 10 discounts, the usual payment types and order statuses. The same seed gives the
// same rows. Written through the SQLite C API in one transaction.
SalesDataCounts generateSalesYear(const QString &databasePath, const QDate &lastDay,
                                  unsigned seed = 20250503);

} // namespace selvane::bench
