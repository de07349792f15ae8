#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace selvane {

class OrderHeaderList;

// The history's matching rule: a search text found in the order code or the customer name (any case), and
// a status ("All" passes every order; any other id passes the orders of exactly that status).
//
// "Any case" is the lower-cased search text found in the lower-cased code or name. The orders' texts are
// matched as they are stored, with no text or lower-cased copy made of each: a text of plain ASCII is
// searched in its stored bytes with its letters lower-cased one by one as they are compared, which finds
// exactly what its lower-cased copy would; any other text is made and lower-cased while it is matched.
class OrderHistoryFilter
{
public:
    static const QString &allStatuses();

    // Returns whether the rule changed.
    bool setQuery(const QString &query);
    bool setStatus(const QString &statusId);
    const QString &query() const { return m_query; }
    const QString &status() const { return m_status; }
    bool isEmpty() const { return m_needle.isEmpty() && m_status == allStatuses(); }

    // An order of the list by its code, its customer's name and its status id as text (an order without a
    // status passes "All" only).
    bool matches(const OrderHeaderList &orders, qsizetype row) const;

private:
    bool found(QByteArrayView utf8) const;
    bool statusPasses(const OrderHeaderList &orders, qsizetype row) const;

    QString m_query;
    QString m_needle;         // m_query lower-cased
    QByteArray m_asciiNeedle; // m_needle when it is plain ASCII
    bool m_needleAscii = true;
    QString m_status = allStatuses();
    // The status asked for as the integer whose text it is, if it is one.
    std::optional<qint64> m_statusNumber;
};

} // namespace selvane
