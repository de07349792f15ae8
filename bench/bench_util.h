#pragma once

// Small pieces shared by the benchmarks: a private world (temporary data and settings directories),
// running a coroutine to its end, timing, and keeping diagnostic lines off the terminal while timing.

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SELVANE_BENCH_CALLGRIND 1
#endif

namespace selvane::bench {

class World
{
public:
    World()
    {
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("SELVANE_ADMIN_PASSWORD", "bench-admin-password");
        qputenv("SELVANE_RECOVERY_PIN", "9081726");
    }

private:
    QTemporaryDir m_dir;
};

inline QCoro::Task<> finish(QCoro::Task<> task, QEventLoop *loop, bool *done, std::exception_ptr *error)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

// Runs a task to its end (benchmarks only).
inline void run(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    finish(std::move(task), &loop, &done, &error);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// Standard output goes to /dev/null while a Quiet lives (the figures are printed outside it).
class Quiet
{
public:
    Quiet()
    {
        std::fflush(stdout);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }

private:
    int m_saved = -1;
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Milliseconds of one call.
inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs `f` with callgrind's instrumentation on: under `valgrind --tool=callgrind --instr-atstart=no` only
// what runs inside is counted. Elsewhere it only runs `f`.
inline void counted(const std::function<void()> &f)
{
#ifdef SELVANE_BENCH_CALLGRIND
    CALLGRIND_START_INSTRUMENTATION;
#endif
    f();
#ifdef SELVANE_BENCH_CALLGRIND
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
}

inline void printFigure(const char *what, double ms, const char *baselineName, double baselineMs)
{
    std::printf("%-58s median %9.1f ms   %-28s %9.1f ms   ratio %5.2f\n", what, ms, baselineName, baselineMs,
                baselineMs > 0 ? ms / baselineMs : 0.0);
    std::fflush(stdout);
}

} // namespace selvane::bench
