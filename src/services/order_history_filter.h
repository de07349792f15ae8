#pragma once

#include <QString>

namespace selvane {

// The history's matching rule: a search text found in the order code or the customer name (any case), and
// a status ("All" passes every order; any other id passes the orders of exactly that status).
//
// "Any case" is the lower-cased search text found in the lower-cased code or name. The orders' texts are
// matched as they are stored, with no lower-cased copy kept of each: a text of plain ASCII is searched
// with its letters lower-cased one by one as they are compared, which finds exactly what its lower-cased
// copy would; any other text is lower-cased while it is matched.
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

    // An order by its code, its customer's name ("Guest" when it has none) and its status id as text (null
    // when it has none).
    bool matches(const QString &code, const QString &customer, const QString &status) const;

private:
    bool found(const QString &text) const;

    QString m_query;
    QString m_needle; // m_query lower-cased
    bool m_needleAscii = true;
    QString m_status = allStatuses();
};

} // namespace selvane
