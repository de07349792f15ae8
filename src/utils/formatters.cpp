/*
 * Writes and reads amounts in one fixed notation, whatever the system locale, though parseAmount
 * refuses the minus sign, NaN and ∞ that formatPrice can write.
 */
#include "utils/formatters.h"

#include "utils/json_util.h"

#include <QLocale>
#include <QRegularExpression>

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
        // A point goes in wherever a multiple of three digits remains: for 1234567, before i = 1
        // (six left) and i = 4 (three left), giving 1.234.567.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    QString text = grouped;
    if (!decimals.isEmpty())
        text += QLatin1Char(',') + decimals;
    // Judged after rounding, so -0.0004, which becomes 0.000, prints as 0 rather than -0.
    const bool isZero = whole == QLatin1String("0") && decimals.isEmpty();
    if (amount < 0 && !isZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

std::optional<double> Formatters::parseAmount(const QString &text)
{
    // Groups of three after the first, or plain digits; then the decimals after a comma.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]+)(?:,([0-9]+))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Rewrites to C notation: 10.000,5 becomes 10000.5. The pattern has already checked the
    // grouping, so 10.00 never gets here to be read as 1000.
    QString plain = match.captured(1).remove(QLatin1Char('.'));
    if (match.hasCaptured(2))
        plain += QLatin1Char('.') + match.captured(2);
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Formatters::formatPercent(double percentage) { return json::formatRealText(percentage); }

} // namespace selvane
