#pragma once

#include "services/sync/store_client.h"
#include "utils/json_util.h"

#include <QCoroTask>

#include <chrono>

namespace selvane {

// The upload of the orders not sent yet (is_synced 0) to the store server, one request each, under one
// process-wide guard so that two uploads never send the same order at once.
class OrderUpload
{
public:
    // Sends every pending order. Returns at once when an upload is already running; the guard is released
    // on every path. An error of the first query reaches the caller; errors of single orders are logged.
    // When the server cannot be reached (refused, unknown, no answer within the request deadline) the
    // upload stops there: that order and the ones after it stay pending for the next upload, instead of
    // each waiting out the same deadline. Requests go through `client`.
    static QCoro::Task<> run(StoreClient client = StoreClient());
    // The same without taking the guard.
    static QCoro::Task<> runUnguarded(StoreClient client = StoreClient());
    static bool isRunning();
    // How long an accepted order may wait for its mark at most (a batch of 200 is written at once).
    static constexpr std::chrono::milliseconds kMarkDelay{500};
    // For measurements run far slower than real time (a profiler), so that the marks come in the batches
    // of a real run.
    static void setMarkDelay(std::chrono::milliseconds delay);
    // The {transaction, items, payments} object sent for one order, every row in column order with values
    // of the kind stored. An empty object when the order does not exist.
    static Json payload(qint64 orderId);
};

} // namespace selvane
