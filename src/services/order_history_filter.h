#pragma once

#include <QString>

namespace selvane {

// What one order of the history is matched by, worked out once when the order is read, so that typing
// never reads the database nor lower-cases a whole list again.
struct OrderHistoryKey {
    QString code;     // lower-cased
    QString customer; // lower-cased, "guest" when the order has no customer
    QString status;   // the status id as text; null when the order has none
};

// The history's matching rule: a search text found in the order code or the customer name (any case), and
// a status ("All" passes every order; any other id passes the orders of exactly that status).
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

    bool matches(const OrderHistoryKey &key) const;

    static OrderHistoryKey keyOf(const QString &code, const QString &customer, const QString &status);

private:
    QString m_query;
    QString m_needle; // m_query lower-cased
    QString m_status = allStatuses();
};

} // namespace selvane
