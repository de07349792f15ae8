#pragma once

#include "services/sync/store_client.h"
#include "utils/json_util.h"

#include <QCoroTask>

namespace selvane {

// The menu pull: the server's menu replaces the local categories and products.
class MenuPull
{
public:
    // Never throws: every failure ends in a log line and keeps the local menu. Requests go through `client`.
    static QCoro::Task<> run(StoreClient client = StoreClient());
    // The menu used when the server cannot be reached and no category is stored, in the server's form.
    static Json builtInMenu();
    // A price-list price: a JSON number is its own value; a text loses every "." and is read as a decimal
    // number ("15.000" is 15000); anything unreadable is 0.
    static double price(const Json &value);
};

} // namespace selvane
