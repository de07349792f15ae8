#include "services/database/transaction_codes.h"

#include "services/database_service.h"
#include "utils/clock.h"
#include "utils/dates.h"

#include <chrono>

namespace selvane {

QString newTransactionCode(DatabaseService &db, const QString &prefix)
{
    constexpr qint64 kModulus = 1000000;
    const TimePoint now = Clock::instance().now();
    const QString dayMonth = dates::toLocalDateTime(now).toString(QStringLiteral("ddMM"));
    const qint64 millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    qint64 number = ((millis % kModulus) + kModulus) % kModulus;
    // Every number taken would loop for ever; a day never holds a million orders, but stop anyway.
    for (qint64 tries = 0; tries < kModulus; ++tries) {
        const QString code = prefix + dayMonth + QString::number(number);
        if (!db.transactionCodeExists(code))
            return code;
        number = (number + 1) % kModulus;
    }
    return prefix + dayMonth + QString::number(number);
}

} // namespace selvane
