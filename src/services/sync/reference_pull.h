#pragma once

#include "services/sync/store_client.h"

#include <QCoroTask>

namespace selvane {

// The pulls of the three reference lists: order statuses, payment types and discounts. Each replaces its
// table with the server's list. Network, HTTP and reading failures are logged and fall back to the local
// rows, or to the built-in rows when the table is empty; a database error (reading the fallback, storing)
// reaches the caller. Requests go through `client`.
class ReferencePull
{
public:
    static QCoro::Task<> statuses(StoreClient client = StoreClient());
    static QCoro::Task<> paymentTypes(StoreClient client = StoreClient());
    static QCoro::Task<> discounts(StoreClient client = StoreClient());
};

} // namespace selvane
