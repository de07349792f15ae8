#pragma once

#include "services/order_history_filter.h"

#include <QSortFilterProxyModel>

namespace selvane {

class OrderHistoryModel;

// The orders the search text and the status let through, in the list's order; the matching rule is the
// core's OrderHistoryFilter over each order's header as the model read it.
class OrderHistoryProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit OrderHistoryProxy(OrderHistoryModel *source, QObject *parent = nullptr);

    void setQuery(const QString &query);
    void setStatus(const QString &statusId);
    const OrderHistoryFilter &filter() const { return m_filter; }

    // The model row of a row of this list.
    int sourceRow(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    OrderHistoryModel *m_source;
    OrderHistoryFilter m_filter;
};

} // namespace selvane
