#include "utils/dates.h"

namespace selvane::dates {

QDateTime toLocalDateTime(TimePoint t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Floor division keeps times before 1970 on the right millisecond.
    const auto us = t.time_since_epoch().count();
    const qint64 floorMs = us >= 0 ? ms : (us - 999) / 1000;
    return QDateTime::fromMSecsSinceEpoch(floorMs, Qt::LocalTime);
}

TimePoint fromLocalDateTime(const QDateTime &local, int extraMicros)
{
    return TimePoint(std::chrono::microseconds(local.toMSecsSinceEpoch() * 1000 + extraMicros));
}

QString isoLocal(TimePoint t)
{
    const qint64 us = t.time_since_epoch().count();
    const int micros = int(((us % 1000) + 1000) % 1000);
    QString text = toLocalDateTime(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString nowIso() { return isoLocal(Clock::instance().now()); }

} // namespace selvane::dates
