#pragma once

#include "services/database/sales_records.h"

#include <QDateTime>

namespace selvane {

// The sales figures of the dashboard, read from the order tables. Holds nothing.
class ReportQueries
{
public:
    // Today's finished sales: totals and units per product name. A failing statement is logged and gives
    // the empty summary; only a failure to open the database reaches the caller.
    SalesSummary getTodaysSalesSummary();
    // Money taken per payment method over the calendar days of start to end, both inclusive.
    PaymentMethodTotals getSalesByPaymentMethod(const QDateTime &start, const QDateTime &end);
    // The finished sales of one calendar day (by their stored date, as the day's summary counts them),
    // oldest first.
    QList<qint64> finishedOrderIdsOn(const QDate &day);
};

} // namespace selvane
