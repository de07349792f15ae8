#include "services/order_history_filter.h"

namespace selvane {

const QString &OrderHistoryFilter::allStatuses()
{
    static const QString all = QStringLiteral("All");
    return all;
}

bool OrderHistoryFilter::setQuery(const QString &query)
{
    if (query == m_query)
        return false;
    m_query = query;
    m_needle = query.toLower();
    return true;
}

bool OrderHistoryFilter::setStatus(const QString &statusId)
{
    if (statusId == m_status)
        return false;
    m_status = statusId;
    return true;
}

bool OrderHistoryFilter::matches(const OrderHistoryKey &key) const
{
    if (!m_needle.isEmpty() && !key.code.contains(m_needle) && !key.customer.contains(m_needle))
        return false;
    // An order without a status passes "All" only.
    if (m_status != allStatuses() && (key.status.isNull() || key.status != m_status))
        return false;
    return true;
}

OrderHistoryKey OrderHistoryFilter::keyOf(const QString &code, const QString &customer, const QString &status)
{
    return {code.toLower(), customer.toLower(), status};
}

} // namespace selvane
