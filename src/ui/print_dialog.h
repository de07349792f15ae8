#pragma once

#include <QCoroTask>

class QPrinter;

namespace selvane {

// The platform's print dialog for `printer`, window-modal on the application's active window: true when
// the person chose a printer and confirmed, false when they cancelled.
QCoro::Task<bool> choosePrinter(QPrinter &printer);

} // namespace selvane
