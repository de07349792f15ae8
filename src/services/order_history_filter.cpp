#include "services/order_history_filter.h"

#include <algorithm>

namespace selvane {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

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
    m_needleAscii = isAscii(m_needle);
    return true;
}

bool OrderHistoryFilter::setStatus(const QString &statusId)
{
    if (statusId == m_status)
        return false;
    m_status = statusId;
    return true;
}

bool OrderHistoryFilter::found(const QString &text) const
{
    // Lower-casing plain ASCII gives plain ASCII, in which a text of other letters is never found; and
    // between ASCII texts, ignoring case is comparing them lower-cased.
    if (isAscii(text))
        return m_needleAscii && text.contains(m_needle, Qt::CaseInsensitive);
    return text.toLower().contains(m_needle);
}

bool OrderHistoryFilter::matches(const QString &code, const QString &customer, const QString &status) const
{
    if (!m_needle.isEmpty() && !found(code) && !found(customer))
        return false;
    // An order without a status passes "All" only.
    if (m_status != allStatuses() && (status.isNull() || status != m_status))
        return false;
    return true;
}

} // namespace selvane
