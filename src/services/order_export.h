#pragma once

#include "services/database/sales_records.h"

#include <QByteArray>
#include <QList>

namespace selvane {

// The orders as a CSV file (utils/csv.h), one row per order under a heading row: code (the id when there is
// none), date as stored (ISO-8601 text), customer name as stored, status name ("Unknown" when none), the
// lines ("Name x2", joined by "; "), grand total and the sum of the live payments as plain numbers, the
// names the live payments were made under ("; "), the note, and whether the order has been uploaded
// ("Yes"/"No"). The orders need their lines and payments (DatabaseService::getOrderContents).
QByteArray ordersCsv(const QList<OrderEntry> &orders);
// The same file made a part at a time: the byte-order mark and the heading row, then the rows of each part
// of the orders.
QByteArray ordersCsvHead();
QByteArray ordersCsvRows(const QList<OrderEntry> &orders);

// The sales lines of the orders as a CSV file, one row per line of an order (its units of one variant at one
// price and discount) under a heading row: order code (the id when there is none), the order's date as
// stored, customer, product ("Unknown Item" when not in the menu), variant name (empty when not found),
// quantity, unit price, the line's discount (all its units), the line total (quantity x price - discount)
// and the line's note. An order whose total is below its lines' (an order discount) has one more row,
// "Order Discount" under the discount's name, with that difference as its discount and its negative as its
// line total, so that the line totals add up to the orders' totals. The orders need their lines
// (DatabaseService::getOrderContents).
QByteArray salesLinesCsv(const QList<OrderEntry> &orders);

} // namespace selvane
