#pragma once

// Runs a coroutine to its end from a test (tests only: the application itself never waits like this).

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace selvane::test {

namespace detail {
template <typename T, typename Stored>
QCoro::Task<> runInto(QCoro::Task<T> task, std::optional<Stored> *result, std::exception_ptr *error,
                      QEventLoop *loop, bool *done)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            result->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Hands back the task's result or rethrows its error.
template <typename T> T run(QCoro::Task<T> task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    QEventLoop loop;
    bool done = false;
    if constexpr (std::is_void_v<T>)
        detail::runInto<void, bool>(std::move(task), nullptr, &error, &loop, &done);
    else
        detail::runInto<T, Stored>(std::move(task), &result, &error, &loop, &done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace selvane::test
