/*
 * Converts between microsecond time points, local date-times and ISO text. A QDateTime holds only
 * milliseconds, so the last three digits travel separately: toLocalDateTime floors them away,
 * isoLocal appends them and fromLocalDateTime adds them back. Text takes its own path, where
 * normalizeIso parses by position, shifts zoned times to UTC and prints through dateTimeText.
 */
#include "utils/dates.h"

#include <cstdio>
#include <optional>

namespace selvane::dates {

namespace {

// Reads exactly `count` ASCII digits at `pos`.
bool digits(const QString &t, qsizetype pos, int count, int *out)
{
    if (pos + count > t.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = t.at(pos + i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *out = v;
    return true;
}

// Past the end this gives the null QChar, which equals none of the separators tested, so truncated
// text fails the comparison without a separate length check.
QChar charAt(const QString &t, qsizetype pos) { return pos < t.size() ? t.at(pos) : QChar(); }

struct ParsedDate {
    QDate date;
    int hour = 0, minute = 0, second = 0, micros = 0;
    bool zoned = false;
    int offsetSeconds = 0; // east of UTC
};

// yyyy-MM-dd, optionally followed by "T" or " " and HH:mm[:ss[.fraction]], optionally followed by "Z" or
// ±hh:mm. Fractions keep microseconds (digits beyond the sixth are dropped).
std::optional<ParsedDate> parseIsoDate(const QString &t)
{
    ParsedDate p;
    int y, mo, d;
    if (!digits(t, 0, 4, &y) || charAt(t, 4) != u'-' || !digits(t, 5, 2, &mo) || charAt(t, 7) != u'-' ||
        !digits(t, 8, 2, &d))
        return std::nullopt;
    p.date = QDate(y, mo, d);
    // QDate rejects days that do not exist, such as 2025-02-30, which the digit checks alone let
    // through.
    if (!p.date.isValid())
        return std::nullopt;
    qsizetype pos = 10;
    if (pos == t.size())
        return p;
    if (t.at(pos) != u'T' && t.at(pos) != u' ')
        return std::nullopt;
    ++pos;
    if (!digits(t, pos, 2, &p.hour) || charAt(t, pos + 2) != u':' || !digits(t, pos + 3, 2, &p.minute))
        return std::nullopt;
    pos += 5;
    if (pos < t.size() && t.at(pos) == u':') {
        if (!digits(t, pos + 1, 2, &p.second))
            return std::nullopt;
        pos += 3;
        if (pos < t.size() && t.at(pos) == u'.') {
            ++pos;
            const qsizetype start = pos;
            int micros = 0, used = 0;
            while (pos < t.size() && t.at(pos) >= u'0' && t.at(pos) <= u'9') {
                // Digits beyond the sixth are still consumed, so that a zone after them is found.
                if (used < 6) {
                    micros = micros * 10 + (t.at(pos).unicode() - u'0');
                    ++used;
                }
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
            // Scales a short fraction to microseconds: .25 is read as 25 with two digits used, and
            // four more factors of ten give 250000.
            for (; used < 6; ++used)
                micros *= 10;
            p.micros = micros;
        }
    }
    if (p.hour > 23 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    if (pos == t.size())
        return p;
    if (t.at(pos) == u'Z' && pos + 1 == t.size()) {
        p.zoned = true;
        return p;
    }
    if (t.at(pos) == u'+' || t.at(pos) == u'-') {
        int oh, om;
        // The exact length is tested first, so reading the colon at pos + 3 stays within the text
        // and nothing may follow the offset.
        if (pos + 6 != t.size() || !digits(t, pos + 1, 2, &oh) || t.at(pos + 3) != u':' ||
            !digits(t, pos + 4, 2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        p.zoned = true;
        // +05:30 gives 19800 and -05:30 gives -19800.
        p.offsetSeconds = (oh * 3600 + om * 60) * (t.at(pos) == u'-' ? -1 : 1);
        return p;
    }
    return std::nullopt;
}

QString dateTimeText(const QDate &date, const QTime &time, int micros)
{
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(),
                          date.day(), time.hour(), time.minute(), time.second(), micros / 1000);
    if (micros % 1000 != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%03d", micros % 1000);
    return QString::fromLatin1(buf, n);
}

} // namespace

QDateTime toLocalDateTime(TimePoint t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Floor division keeps times before 1970 on the right millisecond.
    const auto us = t.time_since_epoch().count();
    // -1 µs gives -1000 / 1000 = -1, and exactly -1000 µs gives -1999 / 1000 = -1; plain
    // truncation would turn the first into 0.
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
    // The non-negative remainder that matches the floor in toLocalDateTime: -1 µs gives 999 on top
    // of millisecond -1.
    const int micros = int(((us % 1000) + 1000) % 1000);
    QString text = toLocalDateTime(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString nowIso() { return isoLocal(Clock::instance().now()); }

QString normalizeIso(const QString &text)
{
    if (text.isEmpty())
        return nowIso();
    const auto p = parseIsoDate(text);
    if (!p)
        return text;
    const QTime time(p->hour, p->minute, p->second);
    if (!p->zoned)
        return dateTimeText(p->date, time, p->micros); // already local wall time
    // The offset counts east of UTC, so it is subtracted: 01:30 at +02:00 becomes 23:30Z on the
    // previous day. Offsets are whole minutes, so the microseconds pass through unchanged.
    const QDateTime utc = QDateTime(p->date, time, Qt::UTC).addSecs(-p->offsetSeconds);
    return dateTimeText(utc.date(), utc.time(), p->micros) + u'Z';
}

} // namespace selvane::dates
