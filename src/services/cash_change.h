#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <algorithm>

namespace selvane {

// The money handed back in cash for a sale: the overpayment (all payments minus the total), but never more
// than was paid in "Cash", because only cash is handed back. The order save takes exactly this much off
// the cash payments, so the checkout dialog, the stored payments and the receipt agree on it. 0 when
// nothing is due back.
inline double cashChange(const QList<QVariantMap> &payments, double total)
{
    double paid = 0.0;
    double cash = 0.0;
    for (const QVariantMap &payment : payments) {
        const double amount = payment.value(QStringLiteral("amount")).toDouble();
        paid += amount;
        if (payment.value(QStringLiteral("method")).toString() == QLatin1String("Cash"))
            cash += amount;
    }
    const double change = std::min(cash, paid - total);
    return change > 0 ? change : 0.0;
}

} // namespace selvane
