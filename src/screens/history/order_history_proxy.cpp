/*
 * Filters the model's rows by search text and status. A setter runs the filter again only when
 * OrderHistoryFilter returns true, and filterAcceptsRow() then tests the stored headers directly
 * instead of going through data().
 */
#include "screens/history/order_history_proxy.h"

#include "screens/history/order_history_model.h"

namespace selvane {

OrderHistoryProxy::OrderHistoryProxy(OrderHistoryModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(source);
}

void OrderHistoryProxy::setQuery(const QString &query)
{
    if (m_filter.setQuery(query))
        invalidateRowsFilter();
}

void OrderHistoryProxy::setStatus(const QString &statusId)
{
    if (m_filter.setStatus(statusId))
        invalidateRowsFilter();
}

// A row outside this list gives -1.
int OrderHistoryProxy::sourceRow(int row) const { return mapToSource(index(row, 0)).row(); }

bool OrderHistoryProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    return m_filter.matches(m_source->headers(), sourceRow);
}

} // namespace selvane
