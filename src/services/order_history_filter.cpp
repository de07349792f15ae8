#include "services/order_history_filter.h"

#include <algorithm>

namespace selvane {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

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
    if (!isAscii(text))
        return text.toLower().contains(m_needle);
    // Lower-cased, plain ASCII stays plain ASCII, in which a search text of other letters is never found.
    if (!m_needleAscii)
        return false;
    const QChar *hay = text.constData();
    const QChar *needle = m_needle.constData();
    const qsizetype n = m_needle.size();
    for (qsizetype at = 0; at + n <= text.size(); ++at) {
        qsizetype k = 0;
        while (k < n && asciiLower(hay[at + k].unicode()) == needle[k].unicode())
            ++k;
        if (k == n)
            return true;
    }
    return false;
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
