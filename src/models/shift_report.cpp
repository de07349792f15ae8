/*
 * Writes a shift report as compact JSON and reads it back, driven by three tables that pair plain
 * members with their keys. toJson() and fromJson() loop over the same tables, so a plain member
 * needs one table row to be handled both ways. Payments and the three optional members are outside
 * the tables and need matching code in both methods. Reading is lenient: in the table members,
 * missing or wrongly typed values become empty texts or zeros.
 */
#include "models/shift_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace selvane {

namespace {

// The report's members as its JSON names them, by kind: one list for writing and reading it.
struct TextField {
    const char *key;
    // Says which member is meant without naming a report; it is applied to one with
    // `this->*f.member` or `r.*f.member`.
    QString ShiftReport::*member;
};
struct CountField {
    const char *key;
    qint64 ShiftReport::*member;
};
struct AmountField {
    const char *key;
    double ShiftReport::*member;
};

// Keys must stay as spelled: after a rename, JSON written earlier reads as empty for that member.
// Row order does not matter, because QJsonObject sorts its keys.
constexpr TextField kTexts[] = {
    {"openedBy", &ShiftReport::openedBy}, {"openedAt", &ShiftReport::openedAt},
    {"closedBy", &ShiftReport::closedBy}, {"closedAt", &ShiftReport::closedAt},
    {"takenAt", &ShiftReport::takenAt},   {"firstCode", &ShiftReport::firstCode},
    {"lastCode", &ShiftReport::lastCode},
};
constexpr CountField kCounts[] = {
    {"shiftId", &ShiftReport::shiftId},
    {"salesCount", &ShiftReport::salesCount},
    {"voidCount", &ShiftReport::voidCount},
    {"heldOpenCount", &ShiftReport::heldOpenCount},
};
constexpr AmountField kAmounts[] = {
    {"gross", &ShiftReport::gross},
    {"itemDiscounts", &ShiftReport::itemDiscounts},
    {"orderDiscounts", &ShiftReport::orderDiscounts},
    {"net", &ShiftReport::net},
    {"openingCash", &ShiftReport::openingCash},
    {"cashSales", &ShiftReport::cashSales},
    {"cashExpected", &ShiftReport::cashExpected},
    {"cashDifference", &ShiftReport::cashDifference},
    {"voidAmount", &ShiftReport::voidAmount},
    {"heldOpenAmount", &ShiftReport::heldOpenAmount},
};

} // namespace

QString ShiftReport::toJson() const
{
    QJsonObject o;
    for (const TextField &f : kTexts)
        o.insert(QLatin1String(f.key), this->*f.member);
    for (const CountField &f : kCounts)
        o.insert(QLatin1String(f.key), this->*f.member);
    for (const AmountField &f : kAmounts)
        o.insert(QLatin1String(f.key), this->*f.member);
    QJsonArray paid;
    for (const ShiftPaymentTotal &p : payments)
        paid.append(QJsonObject{{QStringLiteral("method"), p.method},
                                {QStringLiteral("count"), p.count},
                                {QStringLiteral("amount"), p.amount}});
    o.insert(QStringLiteral("payments"), paid);
    // Optional members are written only when set, so that a missing key can differ from zero: a
    // cashCounted of 0.0 is written and comes back as 0.0, while an unset one leaves no key and
    // comes back unset.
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
    // Text that is not a JSON object gives an empty object here, so the result is a report of
    // default values, without an error.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    ShiftReport r;
    for (const TextField &f : kTexts)
        r.*f.member = o.value(QLatin1String(f.key)).toString();
    for (const CountField &f : kCounts)
        r.*f.member = o.value(QLatin1String(f.key)).toInteger();
    for (const AmountField &f : kAmounts)
        r.*f.member = o.value(QLatin1String(f.key)).toDouble();
    for (const QJsonValue &v : o.value(QStringLiteral("payments")).toArray()) {
        // An element that is not an object is still appended, as a payment with an empty method,
        // count 0 and amount 0.
        const QJsonObject p = v.toObject();
        r.payments.append({p.value(QStringLiteral("method")).toString(),
                           p.value(QStringLiteral("count")).toInteger(),
                           p.value(QStringLiteral("amount")).toDouble()});
    }
    if (o.contains(QStringLiteral("tillNumber")))
        r.tillNumber = o.value(QStringLiteral("tillNumber")).toString();
    if (o.contains(QStringLiteral("zNumber")))
        r.zNumber = o.value(QStringLiteral("zNumber")).toInteger();
    if (o.contains(QStringLiteral("cashCounted")))
        r.cashCounted = o.value(QStringLiteral("cashCounted")).toDouble();
    return r;
}

} // namespace selvane
