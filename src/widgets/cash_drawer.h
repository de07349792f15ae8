#pragma once

#include "models/order.h"

class QWidget;

namespace selvane {

// Opens the cash drawer on the counter printer for a sale just stored (completed, or a held order settled)
// when it was paid at least partly in cash and the counter printer has a drawer, whether or not its
// receipt is printed and on whichever printer. This is the one place the drawer opens for a sale: a receipt
// job never carries the pulse, so a retried print, a second copy or a reprint cannot open it again, and
// each sale is completed or settled once, so nothing needs remembering across a restart. Runs without
// waiting; a failure is logged and shown in red over `screen` (the cashier then opens it by key).
void openCashDrawerFor(const Order &sale, QWidget *screen);

} // namespace selvane
