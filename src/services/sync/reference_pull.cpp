#include "services/sync/reference_pull.h"

#include "services/database/catalogue_store.h"
#include "services/sync/server_values.h"
#include "services/sync/store_client.h"
#include "utils/error.h"
#include "utils/log.h"

#include <cmath>
#include <optional>

namespace selvane {

namespace {

// What tells one reference list from another; the pull itself is the same for all three.
template <typename Row> struct ReferenceList {
    const char *path;
    const char *failureMessage;   // the error of an answer other than 200
    const char *apiFailedLog;     // the log line of any failure to get a usable answer, before its reason
    const char *notArrayMessage;  // an answer of the wrong shape
    bool nullKeepsTable;          // a null answer is "no change", not a failure
    const char *notObjectMessage; // an element that is not an object; nullptr: such elements are skipped
    Row (*fromElement)(const Json &element);
    bool (*hasLocalRows)();
    QList<Row> (*defaults)();
    const char *defaultsLog; // nullptr: the built-in rows go in without a line
    void (*save)(const QList<Row> &rows);
    const char *completedLog;
};

// The body of a 200 answer as JSON; any other status is a failure with the given message.
QCoro::Task<Json> fetchJson(StoreClient client, QString path, QString failureMessage)
{
    const StoreResponse response = co_await client.get(path);
    if (response.status != 200)
        throw Error(failureMessage);
    co_return StoreClient::parseJson(response.text());
}

// `list` refers to one of the descriptions below, which live as long as the process.
template <typename Row> QCoro::Task<> pull(const ReferenceList<Row> &list, StoreClient client)
{
    // none: the server's list could not be had; a null answer where that keeps the table: no rows at all.
    std::optional<QList<Row>> rows;
    bool keepTable = false;
    try {
        const Json body = co_await fetchJson(client, QString::fromLatin1(list.path),
                                             QString::fromLatin1(list.failureMessage));
        if (body.is_null() && list.nullKeepsTable) {
            keepTable = true;
        } else {
            if (!body.is_array())
                throw ResponseFormatError(QString::fromLatin1(list.notArrayMessage));
            QList<Row> fromServer;
            for (const Json &element : body) {
                if (!element.is_object()) {
                    if (!list.notObjectMessage)
                        continue;
                    throw ResponseFormatError(QString::fromLatin1(list.notObjectMessage));
                }
                fromServer.append(list.fromElement(element));
            }
            rows = std::move(fromServer);
        }
    } catch (const std::exception &e) {
        logLine(QString::fromLatin1(list.apiFailedLog) + failureText(e));
    }
    if (keepTable)
        co_return;
    if (!rows) {
        if (list.hasLocalRows())
            co_return;
        rows = list.defaults();
        if (list.defaultsLog)
            logLine(QString::fromLatin1(list.defaultsLog));
    }
    list.save(*rows);
    logLine(QString::fromLatin1(list.completedLog));
}

// ---- order statuses ----

QVariantMap statusFrom(const Json &element)
{
    return {{QStringLiteral("id"), sync::memberText(element, "status_ID")},
            {QStringLiteral("name"), sync::memberText(element, "status_NAME")}};
}

QList<QVariantMap> defaultStatuses()
{
    const char *names[] = {"Baru", "Diproses", "Sudah siap", "Selesai", "Dibatalkan"};
    QList<QVariantMap> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({{QStringLiteral("id"), QString::number(i + 1)},
                     {QStringLiteral("name"), QString::fromUtf8(names[i])}});
    return rows;
}

const ReferenceList<QVariantMap> kStatuses{
    "/api_get/getStatus",
    "Failed to load statuses from server",
    "Status sync API failed, checking local data: ",
    "The statuses answer is not a JSON array",
    false,
    "A status in the answer is not a JSON object",
    &statusFrom,
    [] { return !CatalogueStore().getOrderStatuses().isEmpty(); },
    &defaultStatuses,
    "Using default status values",
    [](const QList<QVariantMap> &rows) { CatalogueStore().replaceOrderStatuses(rows); },
    "Status sync completed",
};

// ---- payment types ----

// The server's flag: an integer or a numeric text, 1 when absent or not a number. A flag of 0 is stored
// as 0, so that the server can withdraw a payment type from the checkout.
qint64 notDeletedFlag(const Json &paymentType)
{
    const QString text = sync::memberText(paymentType, "payment_type_NOT_DELETED", QStringLiteral("1"));
    if (const auto i = sync::parseInteger(text))
        return *i;
    // A number too large for an integer ("1e300") is not a flag; converting it would be undefined.
    if (const auto d = sync::parseDecimal(text); d && std::fabs(*d) < 9.0e15)
        return qint64(*d);
    return 1;
}

QVariantMap paymentTypeFrom(const Json &element)
{
    return {{QStringLiteral("id"), sync::memberText(element, "payment_type_ID")},
            {QStringLiteral("name"), sync::memberText(element, "payment_type_NAME")},
            {QStringLiteral("payment_type_NOT_DELETED"), notDeletedFlag(element)}};
}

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

const ReferenceList<QVariantMap> kPaymentTypes{
    "/api_get/getPaymentType",
    "Failed to load payment types from server",
    "Payment types sync API failed, checking local data: ",
    "The payment types answer is not a JSON array",
    false,
    "A payment type in the answer is not a JSON object",
    &paymentTypeFrom,
    // Only offered types count: a table whose every type was withdrawn gets the defaults.
    [] { return !CatalogueStore().getPaymentTypes().isEmpty(); },
    &defaultPaymentTypes,
    "Using default payment types",
    [](const QList<QVariantMap> &rows) { CatalogueStore().replacePaymentTypes(rows); },
    "Payment types sync completed",
};

// ---- discounts ----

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
    return {discountFrom(Json{{"discount_percentage_ID", "1"},
                              {"discount_percentage_NAME", "Happy Hour"},
                              {"discount_percentage_PERCENT", "20"}}),
            discountFrom(Json{{"discount_percentage_ID", "2"},
                              {"discount_percentage_NAME", "Work Hour"},
                              {"discount_percentage_PERCENT", "10"}})};
}

const ReferenceList<DiscountModel> kDiscounts{
    "/api_get/getDiscount",
    "Failed to load discounts from server",
    "Discount sync API failed, checking local data: ",
    "The discounts answer is neither a JSON array nor null",
    true,
    nullptr,
    &discountFrom,
    [] { return !CatalogueStore().getDiscounts().isEmpty(); },
    &defaultDiscounts,
    nullptr,
    [](const QList<DiscountModel> &rows) { CatalogueStore().replaceDiscounts(rows); },
    "Discounts sync completed",
};

} // namespace

QCoro::Task<> ReferencePull::statuses(StoreClient client) { return pull(kStatuses, std::move(client)); }
QCoro::Task<> ReferencePull::paymentTypes(StoreClient client)
{
    return pull(kPaymentTypes, std::move(client));
}
QCoro::Task<> ReferencePull::discounts(StoreClient client) { return pull(kDiscounts, std::move(client)); }

} // namespace selvane
