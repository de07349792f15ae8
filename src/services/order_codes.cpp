#include "services/order_codes.h"

#include "services/database_service.h"
#include "utils/app_config.h"
#include "utils/dates.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace selvane {

namespace {

constexpr qint64 kModulus = 1000000;

// The first of stem + number, number + step, ... (modulo one million) that is not taken; none when every
// number is.
std::optional<QString> firstFree(const QString &stem, qint64 number, qint64 step,
                                 const std::function<bool(const QString &)> &taken)
{
    // Every number taken would loop for ever; a day never holds a million orders, but stop anyway.
    for (qint64 tries = 0; tries < kModulus / step; ++tries) {
        const QString code = stem + QString::number(number);
        if (!taken(code))
            return code;
        number = (number + step) % kModulus;
    }
    return std::nullopt;
}

} // namespace

int transactionCodeStep(std::optional<int> tillNumber) { return tillNumber ? 10 : 1; }

QString transactionCodeAt(const QString &prefix, TimePoint now, std::optional<int> tillNumber,
                          const std::function<bool(const QString &)> &taken)
{
    const QString stem = prefix + dates::toLocalDateTime(now).toString(QStringLiteral("ddMM"));
    const qint64 millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    qint64 number = ((millis % kModulus) + kModulus) % kModulus;
    // The till's digit takes the place of the last one; the number stays below one million.
    if (tillNumber)
        number = number - number % 10 + *tillNumber;
    return firstFree(stem, number, transactionCodeStep(tillNumber), taken)
        .value_or(stem + QString::number(number));
}

QString newTransactionCode(DatabaseService &db, const QString &prefix)
{
    return transactionCodeAt(prefix, Clock::instance().now(), AppConfig::tillNumber(),
                             [&db](const QString &code) { return db.codeExists(code); });
}

QString settledCode(const QString &heldCode)
{
    QString code = heldCode;
    const qsizetype at = code.indexOf(order_codes::kHeldPrefix);
    if (at >= 0)
        code.replace(at, order_codes::kHeldPrefix.size(), order_codes::kSalePrefix);
    return code;
}

QString unusedCode(const QString &code, const std::function<bool(const QString &)> &taken, int step)
{
    if (code.isEmpty() || !taken(code))
        return code;
    step = std::max(step, 1);
    static const QRegularExpression tillForm(QStringLiteral("^([A-Z]+[0-9]{4})([0-9]{1,6})$"));
    const QRegularExpressionMatch form = tillForm.match(code);
    if (form.hasMatch() && !(form.captured(2).size() > 1 && form.captured(2).startsWith(u'0'))) {
        const qint64 next = (form.captured(2).toLongLong() + step) % kModulus;
        return firstFree(form.captured(1), next, step, taken).value_or(code);
    }
    qsizetype start = code.size();
    while (start > 0 && code.at(start - 1) >= u'0' && code.at(start - 1) <= u'9')
        --start;
    QString stem = code.left(start);
    QString digits = code.mid(start);
    if (digits.size() > 15) { // beyond what a number holds: step a suffix instead
        stem = code;
        digits.clear();
    }
    qint64 number = digits.isEmpty() ? 1 : digits.toLongLong();
    for (int tries = 0; tries < 1000000; ++tries) {
        number += step;
        const QString candidate =
            stem + QStringLiteral("%1").arg(number, int(digits.size()), 10, QLatin1Char('0'));
        if (!taken(candidate))
            return candidate;
    }
    return code;
}

} // namespace selvane
