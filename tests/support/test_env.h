#pragma once

#include "utils/clock.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace selvane::test {

// A fresh per-test world: the data and configuration directories point into a temporary folder, the
// deployment settings hold test values, the process-wide connection is closed (the next operation opens a
// new file there) and the log lines are collected.
class TestEnv
{
public:
    static constexpr const char *kAdminPassword = "Adm1n-Test-Password";
    static constexpr const char *kRecoveryPin = "2468013";

    TestEnv();
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString databasePath() const;
    QStringList logLines() const { return *m_lines; }
    void clearLog() { m_lines->clear(); }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<QStringList> m_lines;
};

// A clock that stands still until told to move.
class FixedClock : public Clock
{
public:
    explicit FixedClock(TimePoint t) : m_now(t) {}
    TimePoint now() const override { return m_now; }
    void set(TimePoint t) { m_now = t; }
    void advance(std::chrono::microseconds d) { m_now += d; }

private:
    TimePoint m_now;
};

// Installs a clock for the lifetime of the guard.
class ClockGuard
{
public:
    explicit ClockGuard(const Clock &c) { Clock::setInstance(&c); }
    ~ClockGuard() { Clock::setInstance(nullptr); }
};

} // namespace selvane::test
