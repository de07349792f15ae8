#pragma once

#include <chrono>

namespace selvane {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// The one source of the current time. Tests install a fixed or stepping clock; production uses the system
// clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    // The process-wide clock. setInstance(nullptr) restores the system clock; the caller keeps ownership.
    static const Clock &instance();
    static void setInstance(const Clock *clock);
};

class SystemClock : public Clock
{
public:
    TimePoint now() const override;
};

} // namespace selvane
