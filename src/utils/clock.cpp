/*
 * Hands out the process clock: the installed one when there is one, otherwise a system clock built
 * on first use and cut to microseconds.
 */
#include "utils/clock.h"

namespace selvane {

namespace {
const Clock *g_clock = nullptr;
}

TimePoint SystemClock::now() const
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

const Clock &Clock::instance()
{
    static const SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::setInstance(const Clock *clock) { g_clock = clock; }

} // namespace selvane
