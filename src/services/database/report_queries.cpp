#include "services/database/report_queries.h"

#include "models/order_status.h"
#include "services/database/connection.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/variant_lookup.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QHash>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace selvane {

namespace {

namespace ot = order_tables;

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double: return json::formatRealText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    default: return value.toString();
    }
}

// Rows as one plain line: [{column: value, ...}, ...], columns in statement order.
QString rowsText(const QList<QVariantList> &rows, const QStringList &names)
{
    QStringList parts;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < names.size(); ++i)
            cells << names.at(i) + QStringLiteral(": ") + valueText(row.at(i));
        parts << QLatin1Char('{') + cells.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// All rows of an executed statement, values in column order.
QList<QVariantList> readRows(QSqlQuery &q, QStringList &names)
{
    const QSqlRecord rec = q.record();
    names.clear();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        rows.append(std::move(row));
    }
    return rows;
}

QString dayText(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

namespace {

// The day's finished orders: one row {transaction_count, total_sales}, its column names into `names`.
QList<QVariantList> readDayTotals(const QString &today, QStringList &names)
{
    const QString finished = QString::number(order_status::kFinished);
    QSqlQuery totals = sql::run(
        QStringLiteral("SELECT COUNT(") + ot::order::id +
            QStringLiteral(") as transaction_count, COALESCE(SUM(") + ot::order::grandTotal +
            QStringLiteral("), 0) as total_sales FROM ") + ot::order::table + QStringLiteral(" WHERE ") +
            ot::order::notDeleted + QStringLiteral(" = 1 AND ") + ot::order::voidFlag +
            QStringLiteral(" = 0 AND ") + ot::order::statusId + QStringLiteral(" = ") + finished +
            QStringLiteral(" AND date(") + ot::order::date + QStringLiteral(") = date(?)"),
        {today});
    QList<QVariantList> rows = readRows(totals, names);
    totals.finish();
    return rows;
}

// Rows {name, quantity, total_revenue} in the order their names first occur.
class ProductCounts
{
public:
    void count(const QVariant &name, const QVariant &revenue)
    {
        qsizetype *at = &m_rowOfNull;
        if (!name.isNull()) {
            auto it = m_rowOfName.find(name.toString());
            if (it == m_rowOfName.end())
                it = m_rowOfName.insert(name.toString(), -1);
            at = &it.value();
        }
        if (*at < 0) {
            *at = m_rows.size();
            m_rows.append({name, qint64(0), 0.0});
        }
        QVariantList &row = m_rows[*at];
        row[1] = row.at(1).toLongLong() + 1;
        row[2] = row.at(2).toDouble() + revenue.toDouble();
    }

    // Most units first; equal counts keep the order their names first occurred.
    QList<QVariantList> byQuantity() const
    {
        QList<QVariantList> rows = m_rows;
        std::stable_sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
            return a.at(1).toLongLong() > b.at(1).toLongLong();
        });
        return rows;
    }

private:
    QList<QVariantList> m_rows;
    QHash<QString, qsizetype> m_rowOfName;
    qsizetype m_rowOfNull = -1; // products without a name make one row of their own
};

// The day's finished lines, each counted under every product whose variant list holds its variant id: a
// hash look-up for an integer id, the LIKE pattern itself for any other stored value.
void countDayLines(const QString &today, ProductCounts &counts)
{
    // Before the lines are read: bringing the lookup up to date may write this connection's schema.
    const VariantLookup &lookup = VariantLookup::current();
    const QString finished = QString::number(order_status::kFinished);
    QSqlQuery lines = sql::run(
        QStringLiteral("SELECT m.") + ot::line::pricelistId + QStringLiteral(", m.") + ot::line::price +
            QStringLiteral(" - m.") + ot::line::discount + QStringLiteral(" FROM ") + ot::line::table +
            QStringLiteral(" m INNER JOIN ") + ot::order::table + QStringLiteral(" t ON m.") +
            ot::line::orderId + QStringLiteral(" = t.") + ot::order::id + QStringLiteral(" WHERE m.") +
            ot::line::notDeleted + QStringLiteral(" = 1 AND t.") + ot::order::notDeleted +
            QStringLiteral(" = 1 AND ") + ot::order::voidFlag + QStringLiteral(" = 0 AND ") +
            ot::order::statusId + QStringLiteral(" = ") + finished + QStringLiteral(" AND date(m.") +
            ot::line::dateCreated + QStringLiteral(") = date(?)"),
        {today});
    // Names of the products a non-integer stored id matches, by its kind and text.
    QHash<QString, QVariantList> namesByPattern;
    std::optional<QSqlQuery> byPattern;
    while (lines.next()) {
        const QVariant id = lines.value(0);
        const QVariant revenue = lines.value(1);
        if (id.isNull())
            continue; // NULL makes the pattern NULL, which matches nothing
        if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) {
            if (const QList<VariantLookup::Product> *products = lookup.productsOf(id.toLongLong()))
                for (const VariantLookup::Product &p : *products)
                    counts.count(p.name, revenue);
            continue;
        }
        const QString key =
            QString::number(id.typeId()) + QLatin1Char(':') +
            (id.typeId() == QMetaType::Double ? QString::number(id.toDouble(), 'g', 17) : id.toString());
        auto it = namesByPattern.find(key);
        if (it == namesByPattern.end()) {
            if (!byPattern)
                byPattern = sql::prepare(QStringLiteral("SELECT name FROM products WHERE variants_json "
                                                        "LIKE '%\"id\":\"' || ? || '\"%'"));
            sql::exec(*byPattern, {id});
            QVariantList names;
            while (byPattern->next())
                names << byPattern->value(0);
            byPattern->finish();
            it = namesByPattern.insert(key, names);
        }
        for (const QVariant &name : std::as_const(*it))
            counts.count(name, revenue);
    }
    lines.finish();
}

} // namespace

SalesSummary ReportQueries::getTodaysSalesSummary()
{
    Connection::database(); // a store that cannot be opened is the caller's problem, not an empty day
    const QString nowText = dates::nowIso();
    const QString today = nowText.left(nowText.indexOf(QLatin1Char('T')));
    try {
        QStringList totalNames;
        const QList<QVariantList> totalRows = readDayTotals(today, totalNames);
        ProductCounts counts;
        countDayLines(today, counts);
        const QList<QVariantList> productRows = counts.byQuantity();
        const QStringList productNames{QStringLiteral("name"), QStringLiteral("quantity"),
                                       QStringLiteral("total_revenue")};

        logLine(QStringLiteral("salse data: ") + rowsText(totalRows, totalNames));
        logLine(QStringLiteral("popular products: ") + rowsText(productRows, productNames));

        SalesSummary summary;
        if (!totalRows.isEmpty()) {
            summary.totalSales = totalRows.first().at(1).isNull() ? 0.0 : totalRows.first().at(1).toDouble();
            summary.transactionCount =
                totalRows.first().at(0).isNull() ? 0 : totalRows.first().at(0).toLongLong();
        }
        for (const QVariantList &row : productRows)
            summary.popularProducts.append(
                {row.at(0).toString(), row.at(1).toLongLong(), row.at(2).toDouble()});
        return summary;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error fetching today's sales summary: ") + errorText(e));
        return {};
    }
}

PaymentMethodTotals ReportQueries::getSalesByPaymentMethod(const QDateTime &start, const QDateTime &end)
{
    const QDate first = start.toLocalTime().date(), last = end.toLocalTime().date();
    // Every payment row of a live order dated in the range, under each payment type whose id has the row's
    // integer value. Which table leads only decides the speed: for a few days the day index finds the
    // orders and their payments follow; over longer ranges one pass over the payments is cheaper.
    const QString join =
        QStringLiteral(" ON p.") + ot::payment::orderId + QStringLiteral(" = t.") + ot::order::id + u' ';
    const QString from =
        first.daysTo(last) <= 31
            ? QString(QStringLiteral("FROM ") + ot::order::table + QStringLiteral(" t CROSS JOIN ") +
                      ot::payment::table + QStringLiteral(" p") + join)
            : QString(QStringLiteral("FROM ") + ot::payment::table + QStringLiteral(" p CROSS JOIN ") +
                      ot::order::table + QStringLiteral(" t") + join);
    // A payment of a type the server no longer lists counts under the name the type last had, or under
    // its stored id when that name was never kept.
    namespace k = ot::keptPaymentType;
    const bool namesKept =
        sql::scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    {QString(k::table)})
            .isValid();
    const QString keptJoin =
        namesKept ? QString(QStringLiteral("LEFT JOIN ") + k::table + QStringLiteral(" kept ON kept.") +
                            k::typeId + QStringLiteral(" = p.") + ot::payment::typeId + u' ')
                  : QString();
    const QString name = QStringLiteral("CASE WHEN pt.type_id IS NOT NULL THEN pt.name ELSE COALESCE(") +
                         (namesKept ? QStringLiteral("kept.") + k::name + QStringLiteral(", ") : QString()) +
                         QStringLiteral("CAST(p.") + ot::payment::typeId +
                         QStringLiteral(" AS TEXT), '') END");
    QSqlQuery q = sql::run(
        QStringLiteral(
            "WITH pt AS MATERIALIZED (SELECT CAST(id AS INTEGER) AS type_id, name FROM payment_types) "
            "SELECT ") +
            name + QStringLiteral(" as payment_method, SUM(p.") + ot::payment::nominal +
            QStringLiteral(") as total_gain ") + from + QStringLiteral("LEFT JOIN pt ON p.") +
            ot::payment::typeId + QStringLiteral(" = pt.type_id ") + keptJoin + QStringLiteral("WHERE t.") +
            ot::order::notDeleted + QStringLiteral(" = 1 AND p.") + ot::payment::notDeleted +
            QStringLiteral(" = 1 AND date(t.") + ot::order::date +
            QStringLiteral(") BETWEEN date(?) AND date(?) GROUP BY payment_method"),
        {dayText(first), dayText(last)});
    PaymentMethodTotals totals;
    while (q.next()) {
        const QVariant name = q.value(0);
        const QVariant gain = q.value(1);
        if (name.isNull() || name.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("A payment type without a text name"));
        if (gain.isNull() || (gain.typeId() != QMetaType::Double && gain.typeId() != QMetaType::LongLong))
            throw Error(QStringLiteral("A payment sum that is not a number"));
        totals.append({name.toString(), gain.toDouble()});
    }
    return totals;
}

QList<qint64> ReportQueries::finishedOrderIdsOn(const QDate &day)
{
    QList<qint64> ids;
    for (const QVariantMap &row : sql::rows(
             QStringLiteral("SELECT ") + ot::order::id + QStringLiteral(" AS id FROM ") + ot::order::table +
                 QStringLiteral(" WHERE ") + ot::order::notDeleted + QStringLiteral(" = 1 AND ") +
                 ot::order::voidFlag + QStringLiteral(" = 0 AND ") + ot::order::statusId +
                 QStringLiteral(" = ") + QString::number(order_status::kFinished) +
                 QStringLiteral(" AND date(") + ot::order::date + QStringLiteral(") = date(?) ORDER BY ") +
                 ot::order::date + QStringLiteral(", ") + ot::order::id,
             {day.toString(Qt::ISODate)}))
        ids << row.value(QStringLiteral("id")).toLongLong();
    return ids;
}

} // namespace selvane
