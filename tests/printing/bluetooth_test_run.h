#pragma once

// Runs one call of the Bluetooth printer to its end on the event loop and says what it threw and how long
// it took.

#include "utils/error.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <optional>

namespace selvane::test {

struct CallResult {
    bool finished = false;
    std::optional<QString> error;
    qint64 milliseconds = -1;
};

template <typename T> CallResult finish(QCoro::Task<T> task)
{
    CallResult result;
    QElapsedTimer clock;
    clock.start();
    auto wrapper = [](QCoro::Task<T> t, CallResult &r) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            r.error = errorText(e);
        }
        r.finished = true;
    };
    auto running = wrapper(std::move(task), result);
    (void)QTest::qWaitFor([&] { return result.finished; }, 30000);
    result.milliseconds = clock.elapsed();
    return result;
}

} // namespace selvane::test
