/*
 * Looks up a stored row's values through the name-to-position index its layout holds; a row
 * without a layout has no columns.
 */
#include "services/database/sales_records.h"

namespace selvane {

Row::Layout::Layout(QStringList columnNames) : names(std::move(columnNames))
{
    // If two columns share a name, the later position wins.
    for (int i = 0; i < names.size(); ++i)
        index.insert(names.at(i), i);
}

QVariant Row::value(const QString &column) const
{
    if (!m_layout)
        return {};
    const auto it = m_layout->index.constFind(column);
    return it == m_layout->index.constEnd() ? QVariant() : m_values.value(*it);
}

QVariantMap Row::toMap() const
{
    QVariantMap map;
    if (!m_layout)
        return map;
    for (qsizetype i = 0; i < m_layout->names.size(); ++i)
        map.insert(m_layout->names.at(i), m_values.value(i));
    return map;
}

} // namespace selvane
