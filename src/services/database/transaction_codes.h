#pragma once

#include "utils/clock.h"

#include <QString>

#include <functional>
#include <optional>

namespace selvane {

class DatabaseService;

// Codes of new orders: the prefix ("HI" for a sale, "HOLD" for a held order), the local day and month as
// two digits each, and the clock's milliseconds modulo one million. A code that some stored transaction
// already carries would let the pull merge one sale over another, so its number is stepped up (modulo one
// million) until no transaction has it; the form of the code stays the same.
//
// The store server replaces an order by its code, so two tills of one store that made a code in the same
// millisecond of the same day would lose a sale. A till with a number (AppConfig::tillNumber, 1 to 9)
// therefore ends every number it makes with that digit and steps in tens: two tills with different numbers
// never make the same code.
QString newTransactionCode(DatabaseService &db, const QString &prefix);

// The code of newTransactionCode for a given time, till number and test of whether a code is taken.
QString transactionCodeAt(const QString &prefix, TimePoint now, std::optional<int> tillNumber,
                          const std::function<bool(const QString &)> &taken);

// How far a code's number moves to the next candidate: ten when the till has a number (so that its last
// digit stays the till's), one otherwise.
int transactionCodeStep(std::optional<int> tillNumber);

} // namespace selvane
