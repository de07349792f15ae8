#pragma once

#include <QtGlobal>

namespace selvane::order_status {

// The order statuses whose ids the till itself relies on. The names come from the store server's list;
// these ids are fixed by it.
inline constexpr qint64 kHeld = 2;     // kept open at the till, settled later
inline constexpr qint64 kFinished = 4; // paid: the only status the day's sales count
inline constexpr qint64 kVoid = 5;     // cancelled

} // namespace selvane::order_status
