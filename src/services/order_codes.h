#pragma once

#include "utils/clock.h"

#include <QString>

#include <functional>
#include <optional>

namespace selvane {

class DatabaseService;

// Every order code the till makes comes from here.
//
// Codes of new orders: the prefix ("HI" for a sale, "HOLD" for a held order), the local day and month as
// two digits each, and the clock's milliseconds modulo one million. A code that some stored transaction
// already carries would let the pull merge one sale over another, so its number is stepped up (modulo one
// million) until no transaction has it; the form of the code stays the same.
//
// The store server replaces an order by its code, so two tills of one store that made a code in the same
// millisecond of the same day would lose a sale. A till with a number (AppConfig::tillNumber, 1 to 9)
// therefore ends every number it makes with that digit and steps in tens: two tills with different numbers
// never make the same code.
namespace order_codes {
inline const QString kSalePrefix = QStringLiteral("HI");
inline const QString kHeldPrefix = QStringLiteral("HOLD");
} // namespace order_codes

// A new code with the till's number from the settings, free in the stored orders.
QString newTransactionCode(DatabaseService &db, const QString &prefix);

// The code of newTransactionCode for a given time, till number and test of whether a code is taken.
QString transactionCodeAt(const QString &prefix, TimePoint now, std::optional<int> tillNumber,
                          const std::function<bool(const QString &)> &taken);

// How far a code's number moves to the next candidate: ten when the till has a number (so that its last
// digit stays the till's), one otherwise.
int transactionCodeStep(std::optional<int> tillNumber);

// The code a settled held order takes: the first "HOLD" replaced by "HI"; "" when the code is empty.
QString settledCode(const QString &heldCode);

// `code`, or when another order already carries it the first free code with its trailing number stepped
// up by `step` (width kept): the code is the key the store server replaces by, so two sales under one code
// would lose one there. A code of the till's own form (letters, day and month, a number below one million)
// steps only its number, modulo one million; a step of ten keeps the till's last digit. An empty code stays
// empty.
QString unusedCode(const QString &code, const std::function<bool(const QString &)> &taken, int step = 1);

} // namespace selvane
