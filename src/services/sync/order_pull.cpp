#include "services/sync/order_pull.h"

#include "models/order_status.h"
#include "services/database/order_merge.h"
#include "services/database/order_tables.h"
#include "services/sync/server_values.h"
#include "services/sync/order_upload.h"
#include "services/sync/store_client.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace selvane {

namespace {

// ---- the records of an answer ----

// The elements (of an array) or member values (of an object) that are objects; none for anything else.
std::vector<const Json *> objectsOf(const Json &value)
{
    std::vector<const Json *> list;
    if (value.is_array() || value.is_object()) {
        for (const Json &element : value) {
            if (element.is_object())
                list.push_back(&element);
        }
    }
    return list;
}

namespace ot = order_tables;

qint64 integerOr(const Json *value, qint64 fallback)
{
    return value ? sync::parseInteger(json::scalarText(*value)).value_or(fallback) : fallback;
}

// A JSON value as the pull binds it, in the kinds the Qt driver gives it: text, integer, real, NULL; true
// and false as 1 and 0; an integer above the signed range as its digits; an object or an array as its
// compact JSON text.
PulledValue pulledValue(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::string: return PulledValue(value.get_ref<const std::string &>());
    case Json::value_t::boolean: return PulledValue(qint64(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer: return PulledValue(qint64(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return PulledValue(qint64(number));
        return PulledValue(std::to_string(number));
    }
    case Json::value_t::number_float: return PulledValue(value.get<double>());
    default: return PulledValue(json::dumpCompact(value));
    }
}

// A member as the value to store: null when it is absent or null.
PulledValue valueOf(const Json &object, QLatin1String key)
{
    const Json *v = sync::member(object, key.data());
    return v ? pulledValue(*v) : PulledValue();
}

// The stored date-time form of a date text (an empty one is now). A record's lines and payments repeat
// its header's date, which is worked out once.
std::string storedDate(const std::string &text)
{
    if (text.empty())
        return dates::normalizeIso(QString()).toStdString();
    static std::string lastText, lastStored;
    if (text != lastText) {
        lastStored = dates::normalizeIso(QString::fromStdString(text)).toStdString();
        lastText = text;
    }
    return lastStored;
}

// A date member of a header: a text in the stored date-time form, any other value as it is.
PulledValue dateOf(const Json &object, QLatin1String key)
{
    const Json *v = sync::member(object, key.data());
    if (!v)
        return {};
    return v->is_string() ? PulledValue(storedDate(v->get_ref<const std::string &>())) : pulledValue(*v);
}

PulledOrder orderFrom(const Json &object)
{
    PulledOrder order;
    order.customerName = valueOf(object, ot::order::customerName);
    order.date = dateOf(object, ot::order::date);
    order.adminId = valueOf(object, ot::order::adminId);
    order.dateCreated = dateOf(object, ot::order::dateCreated);
    order.dateModified = dateOf(object, ot::order::dateModified);
    order.grandTotalAsSent = valueOf(object, ot::order::grandTotal);
    order.discountId = valueOf(object, ot::order::discountId);
    order.note = valueOf(object, ot::order::note);
    order.code = valueOf(object, ot::order::code);
    const Json *code = sync::member(object, ot::order::code.data());
    order.codeText = code ? json::scalarText(*code) : QString();

    const Json *notDeleted = sync::member(object, ot::order::notDeleted.data());
    if (!notDeleted)
        notDeleted = sync::member(object, "transaction_NOT_DELETE");
    order.notDeleted = integerOr(notDeleted, 1);
    order.voidFlag = integerOr(sync::member(object, ot::order::voidFlag.data()), 0);
    const Json *total = sync::member(object, ot::order::grandTotal.data());
    order.grandTotal = total ? sync::parseDecimal(json::scalarText(*total)).value_or(0.0) : 0.0;
    order.status = integerOr(sync::member(object, ot::order::statusId.data()), order_status::kFinished);
    return order;
}

// The record's lines (or payments) that belong to one header: all of them when the record has one header or
// the header has no id; else those whose pairing member, as text, equals the header's id as text.
std::vector<const Json *> pairedWith(const std::vector<const Json *> &rows, QLatin1String pairingMember,
                                     const Json &header, size_t headerCount)
{
    const Json *headerId = sync::member(header, ot::order::id.data());
    if (headerCount < 2 || !headerId)
        return rows;
    const QString idText = json::scalarText(*headerId);
    std::vector<const Json *> selected;
    for (const Json *row : rows) {
        const Json *pairing = sync::member(*row, pairingMember.data());
        if (pairing && json::scalarText(*pairing) == idText)
            selected.push_back(row);
    }
    return selected;
}

PulledValue valueOr(const Json &row, QLatin1String key, PulledValue fallback)
{
    const Json *v = sync::member(row, key.data());
    return v ? pulledValue(*v) : fallback;
}

// A date member of a line or payment in the stored date-time form; an absent one is now.
PulledValue rowDate(const Json &row, QLatin1String key)
{
    const Json *v = sync::member(row, key.data());
    if (v && v->is_string())
        return PulledValue(storedDate(v->get_ref<const std::string &>()));
    return PulledValue(storedDate(v ? json::scalarText(*v).toStdString() : std::string()));
}

PulledLine lineFrom(const Json &line)
{
    const Json *discountId = sync::member(line, "transaction_menu_order_discount_percentage_ID");
    if (!discountId)
        discountId = sync::member(line, ot::line::discountId.data());
    PulledLine pulled;
    pulled.pricelistId = valueOr(line, ot::line::pricelistId, {});
    pulled.price = valueOr(line, ot::line::price, {});
    pulled.dateCreated = rowDate(line, ot::line::dateCreated);
    pulled.notDeleted = valueOr(line, ot::line::notDeleted, qint64(1));
    pulled.adminId = valueOr(line, ot::line::adminId, {});
    pulled.discount = valueOr(line, ot::line::discount, qint64(0));
    pulled.discountId = discountId ? pulledValue(*discountId) : PulledValue();
    return pulled;
}

PulledPayment paymentFrom(const Json &payment)
{
    PulledPayment pulled;
    pulled.typeId = valueOr(payment, ot::payment::typeId, {});
    pulled.nominal = valueOr(payment, ot::payment::nominal, {});
    pulled.dateCreated = rowDate(payment, ot::payment::dateCreated);
    pulled.notDeleted = valueOr(payment, ot::payment::notDeleted, qint64(1));
    return pulled;
}

} // namespace

namespace {

// The records of a body, copied out of a body the caller keeps or moved out of one it gives up.
template <typename Body> QList<Json> recordsOf(Body &body)
{
    const auto append = [](QList<Json> &list, auto &element) {
        if constexpr (std::is_const_v<Body>)
            list.append(element);
        else
            list.append(std::move(element));
    };
    QList<Json> records;
    if (body.is_array()) {
        records.reserve(qsizetype(body.size()));
        for (auto &e : body)
            append(records, e);
    } else if (body.is_object()) {
        const auto data = body.find("data");
        const auto transactions = body.find("transactions");
        if (data != body.end() && data->is_array()) {
            for (auto &e : *data)
                append(records, e);
        } else if (transactions != body.end() && transactions->is_array()) {
            for (auto &e : *transactions)
                append(records, e);
        } else if (body.contains("transaction")) {
            append(records, body);
        } else {
            for (auto &e : body)
                append(records, e);
        }
    }
    return records;
}

} // namespace

QList<Json> OrderPull::records(const Json &body) { return recordsOf(body); }

QList<Json> OrderPull::records(Json &&body) { return recordsOf(body); }

int OrderPull::merge(const QList<Json> &records)
{
    int stored = 0;
    OrderMerge merge;
    for (const Json &record : records) {
        if (!record.is_object())
            continue;
        const Json *headerValue = sync::member(record, "transaction");
        if (!headerValue) {
            logLine(QStringLiteral("Skipping record: Missing transaction header"));
            continue;
        }
        std::vector<const Json *> headers;
        if (headerValue->is_object())
            headers.push_back(headerValue);
        else if (headerValue->is_array())
            headers = objectsOf(*headerValue);
        const auto items = record.find("items");
        const auto payments = record.find("payments");
        const std::vector<const Json *> lines =
            items != record.end() ? objectsOf(*items) : std::vector<const Json *>();
        const std::vector<const Json *> pays =
            payments != record.end() ? objectsOf(*payments) : std::vector<const Json *>();

        for (const Json *object : headers) {
            if (object->empty())
                continue;
            const PulledOrder order = orderFrom(*object);
            const std::optional<OrderMerge::Match> match = merge.findLocal(order);
            qint64 localId = 0;
            if (!match) {
                localId = merge.insertOrder(order);
            } else if (match->pending) {
                // Its local change has not reached the server yet; the server's copy would overwrite it
                // and mark it as sent. A later pull merges it, once the upload has taken it.
                logLine(QStringLiteral("Skipping transaction ") + QString::number(match->id) +
                        QStringLiteral(": its local change has not been uploaded yet"));
                continue;
            } else {
                localId = match->id;
                merge.replaceOrder(localId, order);
            }
            for (const Json *line : pairedWith(lines, ot::line::orderId, *object, headers.size()))
                merge.insertLine(localId, lineFrom(*line));
            for (const Json *payment : pairedWith(pays, ot::payment::orderId, *object, headers.size()))
                merge.insertPayment(localId, paymentFrom(*payment));
            ++stored;
        }
    }
    merge.commit();
    return stored;
}

QCoro::Task<> OrderPull::run(StoreClient client)
{
    co_await OrderUpload::run(client);
    try {
        const QString path = QStringLiteral("/api_get/getTransactionToday");
        const StoreResponse response = co_await client.get(path);
        if (response.status != 200)
            co_return;
        Json body = StoreClient::parseJson(response);
        const int count = merge(records(std::move(body)));
        if (count < 1)
            logLine(
                QStringLiteral("Sync completed, but no valid transactions were found in the API response."));
        else
            logLine(QStringLiteral("Successfully imported ") + QString::number(count) +
                    QStringLiteral(" transactions from API."));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Failed to sync transactions from server: ") + failureText(e));
    }
}

} // namespace selvane
