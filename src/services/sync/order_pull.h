#pragma once

#include "services/sync/store_client.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QList>

namespace selvane {

// The pull of the day's orders: the server's copy is merged into the local order tables.
class OrderPull
{
public:
    // Uploads first (its error reaches the caller), then merges the day's orders from the server. Request,
    // reading and storing errors are logged; a failed merge stores nothing. Requests go through `client`.
    static QCoro::Task<> run(StoreClient client = StoreClient());
    // The order records of an answer body, by the body shapes the server uses.
    static QList<Json> records(const Json &body);
    // The same, moved out of a body that is not needed afterwards.
    static QList<Json> records(Json &&body);
    // Merges records in one database transaction; returns the number of headers stored. Throws (after
    // rolling back) on a database error.
    static int merge(const QList<Json> &records);
};

} // namespace selvane
