#pragma once

#include "utils/error.h"
#include "utils/log.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

namespace selvane {

namespace detail {
template <typename T> QCoro::Task<> runLogged(QCoro::Task<T> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception &e) {
        logLine(what + QStringLiteral(" failed: ") + errorText(e));
    } catch (...) {
        logLine(what + QStringLiteral(" failed: unknown error"));
    }
}
} // namespace detail

// Starts a task without waiting for it. The task runs on until it ends by itself; whatever it throws is
// written to the log as "<what> failed: <error>" instead of vanishing with the dropped task.
template <typename T> void fireAndForget(QCoro::Task<T> task, const QString &what)
{
    // The wrapper's own task is dropped at once; its coroutine frees itself when it ends.
    detail::runLogged(std::move(task), what);
}

} // namespace selvane
