#pragma once

#include <QString>

namespace selvane {

class DatabaseService;

// Codes of new orders: the prefix ("HI" for a sale, "HOLD" for a held order), the local day and month as
// two digits each, and the clock's milliseconds modulo one million. A code that some stored transaction
// already carries would let the pull merge one sale over another, so its number is stepped up by one
// (modulo one million) until no transaction has it; the form of the code stays the same.
QString newTransactionCode(DatabaseService &db, const QString &prefix);

} // namespace selvane
