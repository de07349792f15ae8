#pragma once

#include "models/order_header.h"
#include "models/sales_summary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <utility>

namespace selvane {

// One stored row as column name -> value, read like a QVariantMap. The column names live once per read
// and are shared by all its rows, which keeps a year of orders cheap to hold.
class Row
{
public:
    struct Layout {
        explicit Layout(QStringList names);
        QStringList names;
        QHash<QString, int> index;
    };

    Row() = default;
    Row(std::shared_ptr<const Layout> layout, QVariantList values)
        : m_layout(std::move(layout)), m_values(std::move(values))
    {}

    // The column's value; an invalid QVariant when the row has no such column.
    QVariant value(const QString &column) const;
    bool contains(const QString &column) const { return m_layout && m_layout->index.contains(column); }
    QStringList columns() const { return m_layout ? m_layout->names : QStringList(); }
    const QVariantList &values() const { return m_values; }
    QVariantList &values() { return m_values; }
    QVariantMap toMap() const;

private:
    std::shared_ptr<const Layout> m_layout;
    QVariantList m_values;
};

// One stored order as the order history and the held-order screens read it.
struct OrderEntry {
    // The `cafe_transaction` row, all columns, plus discount_name, discount_percentage and status_name.
    Row transaction;
    // Grouped lines: product_name, price, discount_amount, discount_name, discount_percentage, discount_id,
    // quantity, variants_json, pricelist_id, note (the cashier's line note, NULL when none; lines that differ
    // only in their notes are groups of their own).
    QList<Row> items;
    // The `cafe_transaction_payment` rows, all columns, each plus method_name and tendered_amount (what the
    // payment was tendered with before the change came off it, NULL when the till kept none).
    QList<Row> payments;
};

} // namespace selvane
