// Pulls of the three reference lists: order statuses, payment types and discounts.

#include "services/database/catalogue_store.h"
#include "services/database/sync_common.h"
#include "services/database_service.h"
#include "services/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <cmath>

namespace selvane {

namespace {

// The body of a 200 answer as JSON; any other status is a failure with the given message.
QCoro::Task<Json> fetchJson(QString path, QString failureMessage)
{
    // Both parameters are taken by value so that they live in the coroutine's own frame and are
    // still there for the message after the wait.
    const StoreResponse response = co_await StoreClient().get(path);
    if (response.status != 200)
        throw Error(failureMessage);
    co_return StoreClient::parseJson(response.text());
}

// The position gives the id, so the order of the names matters: "Baru" is 1 and "Selesai" is 4,
// the status that the transaction pull assumes when a header has none. The ids are texts, as in
// rows read from the server.
QList<QVariantMap> defaultStatuses()
{
    const char *names[] = {"Baru", "Diproses", "Sudah siap", "Selesai", "Dibatalkan"};
    QList<QVariantMap> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({{QStringLiteral("id"), QString::number(i + 1)}, {QStringLiteral("name"), QString::fromUtf8(names[i])}});
    return rows;
}

// Same row form as a server answer. The flag is set to 1 so that these types count as offered.
QList<QVariantMap> defaultPaymentTypes()
{
    const char *names[] = {"Cash", "QRIS Mandiri", "EDC"};
    QList<QVariantMap> rows;
    for (int i = 0; i < 3; ++i)
        rows.append({{QStringLiteral("id"), QString::number(i + 1)},
                     {QStringLiteral("name"), QString::fromUtf8(names[i])},
                     {QStringLiteral("payment_type_NOT_DELETED"), 1}});
    return rows;
}

// The server's flag: an integer or a numeric text, 1 when absent or not a number. A flag of 0 is stored
// as 0, so that the server can withdraw a payment type from the checkout.
qint64 notDeletedFlag(const Json &paymentType)
{
    const QString text = sync::memberText(paymentType, "payment_type_NOT_DELETED", QStringLiteral("1"));
    // Tried first, so ordinary flags never pass through a double. Only a text that is not an
    // integer goes on to the decimal reading, where "2.7" is cut to 2; "abc" fails both and ends
    // as 1.
    if (const auto i = sync::parseInteger(text))
        return *i;
    // A number too large for an integer ("1e300") is not a flag; converting it would be undefined.
    if (const auto d = sync::parseDecimal(text); d && std::fabs(*d) < 9.0e15)
        return qint64(*d);
    return 1;
}

// Reads server answers and built-in defaults alike. A percentage that is missing or not a number
// becomes 0, so the discount stays in the list without taking anything off.
DiscountModel discountFrom(const Json &object)
{
    DiscountModel d;
    d.id = sync::memberText(object, "discount_percentage_ID");
    d.name = sync::memberText(object, "discount_percentage_NAME");
    d.percentage = sync::parseDecimal(sync::memberText(object, "discount_percentage_PERCENT")).value_or(0.0);
    return d;
}

QList<DiscountModel> defaultDiscounts()
{
    // Held as texts, like a server answer, and read by the same rule.
    return {discountFrom(Json{{"discount_percentage_ID", "1"}, {"discount_percentage_NAME", "Happy Hour"},
                              {"discount_percentage_PERCENT", "20"}}),
            discountFrom(Json{{"discount_percentage_ID", "2"}, {"discount_percentage_NAME", "Work Hour"},
                              {"discount_percentage_PERCENT", "10"}})};
}

} // namespace

QCoro::Task<> DatabaseService::syncStatusesFromServer()
{
    // Empty means that no usable answer came; an empty list inside it means the server answered
    // with no statuses. Only the first case falls back to local data, while the second replaces
    // the table with nothing.
    std::optional<QList<QVariantMap>> rows;
    try {
        const Json body = co_await fetchJson(QStringLiteral("/api_get/getStatus"), QStringLiteral("Failed to load statuses from server"));
        if (!body.is_array())
            throw ResponseFormatError(QStringLiteral("The statuses answer is not a JSON array"));
        // Filled apart from rows and moved there only after the last element passed, so one
        // malformed element discards the whole answer and never leaves half a list to be stored.
        QList<QVariantMap> list;
        for (const Json &element : body) {
            if (!element.is_object())
                throw ResponseFormatError(QStringLiteral("A status in the answer is not a JSON object"));
            list.append({{QStringLiteral("id"), sync::memberText(element, "status_ID")},
                         {QStringLiteral("name"), sync::memberText(element, "status_NAME")}});
        }
        rows = std::move(list);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Status sync API failed, checking local data: ") + failureText(e));
    }
    CatalogueStore db;
    if (!rows) {
        // After a failed request, statuses already stored are better than the defaults, so they
        // stay untouched.
        if (!db.getOrderStatuses().isEmpty())
            co_return;
        rows = defaultStatuses();
        logLine(QStringLiteral("Using default status values"));
    }
    // Reached with either the server's list or the defaults; both replace the stored list.
    db.replaceOrderStatuses(*rows);
    logLine(QStringLiteral("Status sync completed"));
}

QCoro::Task<> DatabaseService::syncPaymentTypesFromServer()
{
    // As in syncStatusesFromServer(), an empty optional stands for failure and an empty list for a
    // real answer.
    std::optional<QList<QVariantMap>> rows;
    try {
        const Json body = co_await fetchJson(QStringLiteral("/api_get/getPaymentType"), QStringLiteral("Failed to load payment types from server"));
        if (!body.is_array())
            throw ResponseFormatError(QStringLiteral("The payment types answer is not a JSON array"));
        QList<QVariantMap> list;
        for (const Json &element : body) {
            if (!element.is_object())
                throw ResponseFormatError(QStringLiteral("A payment type in the answer is not a JSON object"));
            // A withdrawn type is passed on with its flag of 0 rather than left out of the list.
            list.append({{QStringLiteral("id"), sync::memberText(element, "payment_type_ID")},
                         {QStringLiteral("name"), sync::memberText(element, "payment_type_NAME")},
                         {QStringLiteral("payment_type_NOT_DELETED"), notDeletedFlag(element)}});
        }
        rows = std::move(list);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Payment types sync API failed, checking local data: ") + failureText(e));
    }
    CatalogueStore db;
    if (!rows) {
        // Only offered types count: a table whose every type was withdrawn gets the defaults.
        if (!db.getPaymentTypes().isEmpty())
            co_return;
        rows = defaultPaymentTypes();
        logLine(QStringLiteral("Using default payment types"));
    }
    db.replacePaymentTypes(*rows);
    logLine(QStringLiteral("Payment types sync completed"));
}

QCoro::Task<> DatabaseService::syncDiscountsFromServer()
{
    // Here two kinds of nothing must be kept apart: an empty optional means the request failed,
    // whereas a JSON null inside it is a valid answer.
    std::optional<Json> body;
    try {
        Json answer = co_await fetchJson(QStringLiteral("/api_get/getDiscount"), QStringLiteral("Failed to load discounts from server"));
        if (!answer.is_array() && !answer.is_null())
            throw ResponseFormatError(QStringLiteral("The discounts answer is neither a JSON array nor null"));
        body = std::move(answer);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Discount sync API failed, checking local data: ") + failureText(e));
    }
    CatalogueStore db;
    QList<DiscountModel> discounts;
    if (!body) {
        // Only a failed request gets here. Stored discounts are kept, and the defaults serve just
        // a till that has none.
        if (!db.getDiscounts().isEmpty())
            co_return;
        discounts = defaultDiscounts();
    } else if (body->is_null()) {
        // A null answer changes nothing, unlike an empty array, which goes on to the replacement
        // below and clears the list.
        co_return;
    } else {
        for (const Json &element : *body) {
            // Elements that are not objects are passed over one by one, whereas in the status and
            // payment type pulls a single one rejects the whole answer.
            if (element.is_object())
                discounts.append(discountFrom(element));
        }
    }
    db.replaceDiscounts(discounts);
    logLine(QStringLiteral("Discounts sync completed"));
}

} // namespace selvane
