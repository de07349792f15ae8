#pragma once

#include <QString>

namespace selvane {

class Formatters
{
public:
    // Money on screens and receipts: 18000 -> "18.000", 12.5 -> "12,5", at most three decimals.
    static QString formatPrice(double amount);

    // A percentage in its shortest form with at least one decimal: 10 -> "10.0", 12.5 -> "12.5".
    static QString formatPercent(double percentage);
};

} // namespace selvane
