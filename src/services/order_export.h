#pragma once

#include "services/database/sales_records.h"

#include <QByteArray>
#include <QList>

namespace selvane {

// The orders as a CSV file (utils/csv.h), one row per order under a heading row: code (the id when there is
// none), date as stored (ISO-8601 text), customer name as stored, status name ("Unknown" when none), the
// lines ("Name x2", joined by "; "), grand total and the sum of the payments as plain numbers, the payment
// methods ("; "), the note, and whether the order has been uploaded ("Yes"/"No"). The orders need their
// lines and payments (DatabaseService::getOrderContents).
QByteArray ordersCsv(const QList<OrderEntry> &orders);

} // namespace selvane
