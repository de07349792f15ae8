#include "models/shift_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace selvane {

QString ShiftReport::toJson() const
{
    QJsonArray paid;
    for (const ShiftPaymentTotal &p : payments)
        paid.append(QJsonObject{{QStringLiteral("method"), p.method},
                                {QStringLiteral("count"), p.count},
                                {QStringLiteral("amount"), p.amount}});
    QJsonObject o{{QStringLiteral("shiftId"), shiftId},
                  {QStringLiteral("openedBy"), openedBy},
                  {QStringLiteral("openedAt"), openedAt},
                  {QStringLiteral("closedBy"), closedBy},
                  {QStringLiteral("closedAt"), closedAt},
                  {QStringLiteral("takenAt"), takenAt},
                  {QStringLiteral("firstCode"), firstCode},
                  {QStringLiteral("lastCode"), lastCode},
                  {QStringLiteral("salesCount"), salesCount},
                  {QStringLiteral("gross"), gross},
                  {QStringLiteral("itemDiscounts"), itemDiscounts},
                  {QStringLiteral("orderDiscounts"), orderDiscounts},
                  {QStringLiteral("net"), net},
                  {QStringLiteral("payments"), paid},
                  {QStringLiteral("openingCash"), openingCash},
                  {QStringLiteral("cashSales"), cashSales},
                  {QStringLiteral("cashExpected"), cashExpected},
                  {QStringLiteral("cashDifference"), cashDifference},
                  {QStringLiteral("voidCount"), voidCount},
                  {QStringLiteral("voidAmount"), voidAmount},
                  {QStringLiteral("heldOpenCount"), heldOpenCount},
                  {QStringLiteral("heldOpenAmount"), heldOpenAmount}};
    if (tillNumber)
        o.insert(QStringLiteral("tillNumber"), *tillNumber);
    if (zNumber)
        o.insert(QStringLiteral("zNumber"), *zNumber);
    if (cashCounted)
        o.insert(QStringLiteral("cashCounted"), *cashCounted);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

ShiftReport ShiftReport::fromJson(const QString &text)
{
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto str = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    const auto num = [&o](const char *key) { return o.value(QLatin1String(key)).toDouble(); };
    const auto count = [&o](const char *key) { return o.value(QLatin1String(key)).toInteger(); };
    ShiftReport r;
    r.shiftId = count("shiftId");
    if (o.contains(QStringLiteral("tillNumber")))
        r.tillNumber = str("tillNumber");
    if (o.contains(QStringLiteral("zNumber")))
        r.zNumber = count("zNumber");
    r.openedBy = str("openedBy");
    r.openedAt = str("openedAt");
    r.closedBy = str("closedBy");
    r.closedAt = str("closedAt");
    r.takenAt = str("takenAt");
    r.firstCode = str("firstCode");
    r.lastCode = str("lastCode");
    r.salesCount = count("salesCount");
    r.gross = num("gross");
    r.itemDiscounts = num("itemDiscounts");
    r.orderDiscounts = num("orderDiscounts");
    r.net = num("net");
    for (const QJsonValue &v : o.value(QStringLiteral("payments")).toArray()) {
        const QJsonObject p = v.toObject();
        r.payments.append({p.value(QStringLiteral("method")).toString(),
                           p.value(QStringLiteral("count")).toInteger(),
                           p.value(QStringLiteral("amount")).toDouble()});
    }
    r.openingCash = num("openingCash");
    r.cashSales = num("cashSales");
    r.cashExpected = num("cashExpected");
    if (o.contains(QStringLiteral("cashCounted")))
        r.cashCounted = num("cashCounted");
    r.cashDifference = num("cashDifference");
    r.voidCount = count("voidCount");
    r.voidAmount = num("voidAmount");
    r.heldOpenCount = count("heldOpenCount");
    r.heldOpenAmount = num("heldOpenAmount");
    return r;
}

} // namespace selvane
