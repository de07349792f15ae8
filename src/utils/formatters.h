#pragma once

#include <QString>

#include <optional>

namespace selvane {

class Formatters
{
public:
    // Money on screens and receipts: 18000 -> "18.000", 12.5 -> "12,5", at most three decimals.
    static QString formatPrice(double amount);

    // An amount typed anywhere (payments, cash counts, prices), read as the till writes it: "." groups
    // thousands and "," starts the decimals ("10.000" is ten thousand, "10.000,5" ten thousand and a half,
    // "10000" ten thousand). Blanks around it are allowed; any other text, a sign included, gives none.
    static std::optional<double> parseAmount(const QString &text);

    // A percentage in its shortest form with at least one decimal: 10 -> "10.0", 12.5 -> "12.5".
    static QString formatPercent(double percentage);
};

} // namespace selvane
