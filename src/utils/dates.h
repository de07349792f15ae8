#pragma once

#include "utils/clock.h"

#include <QDateTime>
#include <QString>

namespace selvane::dates {

// ISO-8601 local text without zone: 2025-03-07T14:05:09.250, with three more digits when the microsecond
// part is not zero (2025-03-07T14:05:09.250731).
QString isoLocal(TimePoint t);

// The local date and time of t (to the millisecond).
QDateTime toLocalDateTime(TimePoint t);

// The time point of a local date and time, with extra microseconds (0 to 999) beyond its milliseconds.
TimePoint fromLocalDateTime(const QDateTime &local, int extraMicros = 0);

// Now, from the process clock, as ISO local text.
QString nowIso();

// An ISO-8601 date or date-time text (yyyy-MM-dd, optionally "T" or " " and HH:mm[:ss[.fraction]],
// optionally "Z" or ±hh:mm) in the stored date-time form: local wall time as it is, a zoned time as UTC
// with "Z"; microseconds kept, digits beyond them dropped. Any other text comes back unchanged, and the
// empty text becomes now.
QString normalizeIso(const QString &text);

} // namespace selvane::dates
