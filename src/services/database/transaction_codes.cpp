#include "services/database/transaction_codes.h"

#include "services/database_service.h"
#include "utils/app_config.h"
#include "utils/dates.h"

#include <chrono>

namespace selvane {

int transactionCodeStep(std::optional<int> tillNumber) { return tillNumber ? 10 : 1; }

QString transactionCodeAt(const QString &prefix, TimePoint now, std::optional<int> tillNumber,
                          const std::function<bool(const QString &)> &taken)
{
    constexpr qint64 kModulus = 1000000;
    const QString dayMonth = dates::toLocalDateTime(now).toString(QStringLiteral("ddMM"));
    const qint64 millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    qint64 number = ((millis % kModulus) + kModulus) % kModulus;
    // The till's digit takes the place of the last one; the number stays below one million.
    if (tillNumber)
        number = number - number % 10 + *tillNumber;
    const qint64 step = transactionCodeStep(tillNumber);
    // Every number taken would loop for ever; a day never holds a million orders, but stop anyway.
    for (qint64 tries = 0; tries < kModulus / step; ++tries) {
        const QString code = prefix + dayMonth + QString::number(number);
        if (!taken(code))
            return code;
        number = (number + step) % kModulus;
    }
    return prefix + dayMonth + QString::number(number);
}

QString newTransactionCode(DatabaseService &db, const QString &prefix)
{
    return transactionCodeAt(prefix, Clock::instance().now(), AppConfig::tillNumber(),
                             [&db](const QString &code) { return db.transactionCodeExists(code); });
}

} // namespace selvane
