/*
 * Decides whether one row of an order list passes a search text and a status. The setters prepare
 * both once, lower-casing the search text and parsing the status as an integer, so that little
 * work is left for each row. matches() tests the text first and looks at the status only for rows
 * the text lets through.
 */
#include "services/order_history_filter.h"

#include "models/order_header_list.h"

#include <algorithm>

namespace selvane {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// UTF-8 bytes below 0x80 are plain ASCII; any other byte, valid UTF-8 or not, makes a text with a letter
// that is not.
bool isAscii(QByteArrayView utf8)
{
    return std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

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
    // Judged after lower-casing, which can turn a letter outside ASCII into one inside it: the
    // Kelvin sign becomes a plain k.
    m_needleAscii = isAscii(m_needle);
    m_asciiNeedle = m_needleAscii ? m_needle.toLatin1() : QByteArray();
    return true;
}

bool OrderHistoryFilter::setStatus(const QString &statusId)
{
    if (statusId == m_status)
        return false;
    m_status = statusId;
    bool number = false;
    const qint64 n = statusId.toLongLong(&number);
    // The number must print back as the same text: "7" gives 7, while "07" also parses as 7 but
    // gives no number, so it matches no numeric status.
    m_statusNumber = number && QString::number(n) == statusId ? std::optional<qint64>(n) : std::nullopt;
    return true;
}

bool OrderHistoryFilter::found(QByteArrayView utf8) const
{
    if (!isAscii(utf8))
        return QString::fromUtf8(utf8).toLower().contains(m_needle);
    // Lower-cased, plain ASCII stays plain ASCII, in which a search text of other letters is never found.
    if (!m_needleAscii)
        return false;
    const char *hay = utf8.data();
    const char *needle = m_asciiNeedle.constData();
    const qsizetype n = m_asciiNeedle.size();
    // Stops where fewer than n bytes are left, so hay[at + k] stays in range and a needle longer
    // than the text finds nothing.
    for (qsizetype at = 0; at + n <= utf8.size(); ++at) {
        qsizetype k = 0;
        while (k < n && asciiLower(hay[at + k]) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool OrderHistoryFilter::statusPasses(const OrderHeaderList &orders, qsizetype row) const
{
    if (m_status == allStatuses())
        return true;
    // An order without a status passes "All" only.
    switch (orders.statusKind(row)) {
    case OrderHeaderList::StatusKind::Number: return m_statusNumber == orders.statusNumber(row);
    case OrderHeaderList::StatusKind::Text:
        // A null QString equals an empty one in Qt, so without the null test a missing text would
        // match an empty m_status.
        return !orders.statusText(row).isNull() && orders.statusText(row) == m_status;
    case OrderHeaderList::StatusKind::None: break;
    }
    return false;
}

bool OrderHistoryFilter::matches(const OrderHeaderList &orders, qsizetype row) const
{
    if (!m_needle.isEmpty()) {
        char digits[24];
        if (!found(orders.codeBytes(row, digits)) && !found(orders.customerBytes(row)))
            return false;
    }
    return statusPasses(orders, row);
}

} // namespace selvane
