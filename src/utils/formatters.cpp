#include "utils/formatters.h"

#include "utils/json_util.h"

#include <cmath>

namespace selvane {

QString Formatters::formatPrice(double amount)
{
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    if (std::isinf(amount))
        return amount < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    QString fixed = QString::number(std::fabs(amount), 'f', 3);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(dot);
    QString decimals = fixed.mid(dot + 1);
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);

    QString grouped;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    QString text = grouped;
    if (!decimals.isEmpty())
        text += QLatin1Char(',') + decimals;
    const bool isZero = whole == QLatin1String("0") && decimals.isEmpty();
    if (amount < 0 && !isZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString Formatters::formatPercent(double percentage) { return json::formatRealText(percentage); }

} // namespace selvane
