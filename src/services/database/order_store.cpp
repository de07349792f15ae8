#include "services/database/order_store.h"

#include "models/order_status.h"
#include "models/value_checks.h"
#include "services/database/catalogue_store.h"
#include "services/database/order_tables.h"
#include "services/database/schema.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "services/database/variant_lookup.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/json_util.h"

#include <QHash>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace selvane {

namespace {

namespace ot = order_tables;

// A decimal integer, or NULL when the text is not one.
QVariant integerOrNull(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? QVariant(value) : QVariant(QMetaType::fromType<qint64>());
}

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? checks::storedText(*text) : QVariant(QMetaType::fromType<QString>());
}

// The payment type id of a method name: the first stored type of exactly that name, 1 when none matches or
// its id is not a number.
qint64 mapPaymentMethodToId(const QList<QVariantMap> &paymentTypes, const QString &method)
{
    for (const QVariantMap &type : paymentTypes) {
        const QVariant name = type.value(QStringLiteral("name"));
        if (!checks::isText(name) || name.toString() != method)
            continue;
        bool ok = false;
        const qint64 id = type.value(QStringLiteral("id")).toString().toLongLong(&ok, 10);
        return ok ? id : 1;
    }
    return 1;
}

const ProductVariant &chosenVariant(const OrderLine &line)
{
    if (!line.product || line.product->variants.isEmpty())
        throw Error(QStringLiteral("A product in the cart has no variant: ") +
                    (line.product ? line.product->name : QStringLiteral("(none)")));
    const QList<ProductVariant> &variants = line.product->variants;
    if (line.size) {
        for (const ProductVariant &v : variants) {
            if (v.code == *line.size)
                return v;
        }
    }
    return variants.first();
}

const QVariant kNull;

// A reference table (discounts, order statuses, payment types) by the integer value of its text id, as the
// transaction tables refer to it (`CAST(id AS INTEGER)`). Where several rows share that value the first in
// stored order names it, so that every stored transaction row is read exactly once.
QHash<qint64, QVariantList> firstByIntegerId(const QString &table, const QString &columns)
{
    QHash<qint64, QVariantList> byId;
    QSqlQuery q = sql::run(QStringLiteral("SELECT CAST(id AS INTEGER), ") + columns +
                           QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    const int n = q.record().count();
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        const qint64 key = q.value(0).toLongLong();
        if (byId.contains(key))
            continue;
        QVariantList values;
        for (int i = 1; i < n; ++i)
            values << q.value(i);
        byId.insert(key, values);
    }
    return byId;
}

// A stored integer column matches `CAST(id AS INTEGER)` only when it holds an integer.
const QVariantList *lookup(const QHash<qint64, QVariantList> &byId, const QVariant &value)
{
    if (value.isNull() || value.typeId() != QMetaType::LongLong)
        return nullptr;
    const auto it = byId.constFind(value.toLongLong());
    return it == byId.constEnd() ? nullptr : &*it;
}

bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double ||
           v.typeId() == QMetaType::Int;
}

// Equality of two stored values as SQLite sees it: NULL only equals NULL, numbers compare by value,
// text by its characters, and a number never equals a text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (isNumber(a) || isNumber(b))
        return false;
    return a.toString() == b.toString();
}

std::shared_ptr<const Row::Layout> withExtraColumns(const QSqlQuery &q, const QStringList &extra)
{
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return std::make_shared<const Row::Layout>(names + extra);
}

QVariantList rowValues(const QSqlQuery &q, int columns, int extra)
{
    QVariantList values;
    values.reserve(columns + extra);
    for (int i = 0; i < columns; ++i)
        values << q.value(i);
    return values;
}

// Position of each order id among the entries read. Local ids are dense, so a plain table serves them;
// sparse ids (pulled orders with large ids) fall back to a hash.
class OrderIndex
{
public:
    void build(const QList<qint64> &ids)
    {
        qint64 maxId = 0;
        bool dense = true;
        for (qint64 id : ids) {
            if (id < 0)
                dense = false;
            maxId = std::max(maxId, id);
        }
        dense = dense && maxId <= 4 * qint64(ids.size()) + 4096;
        if (dense) {
            m_table.assign(size_t(maxId) + 1, -1);
            for (qsizetype i = 0; i < ids.size(); ++i)
                m_table[size_t(ids.at(i))] = i;
        } else {
            for (qsizetype i = 0; i < ids.size(); ++i)
                m_hash.insert(ids.at(i), i);
        }
        m_dense = dense;
    }
    // -1 when the id is not among the orders read, or is not an integer (NULL, a text or a fraction never
    // equals an order id).
    qsizetype find(const QVariant &id) const
    {
        if (id.isNull() || id.typeId() != QMetaType::LongLong)
            return -1;
        const qint64 key = id.toLongLong();
        if (m_dense)
            return key >= 0 && size_t(key) < m_table.size() ? m_table[size_t(key)] : -1;
        return m_hash.value(key, -1);
    }

private:
    bool m_dense = false;
    std::vector<qsizetype> m_table;
    QHash<qint64, qsizetype> m_hash;
};

// Headers into entries, each with its order discount and status named; returns the index of each order id.
// SQLite's order of stored values: NULL, then numbers by value, then text by code point (the byte order of
// its UTF-8), then anything else.
int storageClass(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (isNumber(v))
        return 1;
    return v.typeId() == QMetaType::QString ? 2 : 3;
}

int compareCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x == y)
            continue;
        // A surrogate stands for a code point above every other UTF-16 unit.
        const bool xs = x >= 0xD800 && x <= 0xDFFF, ys = y >= 0xD800 && y <= 0xDFFF;
        if (xs != ys && (x >= 0xE000 || y >= 0xE000))
            return xs ? 1 : -1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareStored(const QVariant &a, const QVariant &b)
{
    const int ca = storageClass(a), cb = storageClass(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    if (ca == 1) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    }
    if (ca == 2)
        return compareCodePoints(a.toString(), b.toString());
    // Blobs: byte by byte, a shorter prefix first.
    const QByteArray x = a.toByteArray(), y = b.toByteArray();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// What a paged read does with the row it has just read.
enum class RowStep { Take, Skip, Stop };
using RowPick = std::function<RowStep(const QVariantList &values)>;

OrderIndex readHeaders(QSqlQuery &q, QList<OrderEntry> &entries, bool newestFirst = false,
                       const RowPick &pick = {})
{
    const auto discounts = firstByIntegerId(QStringLiteral("discounts"), QStringLiteral("name, percentage"));
    const auto statuses = firstByIntegerId(QStringLiteral("order_statuses"), QStringLiteral("name"));
    const auto layout =
        withExtraColumns(q, {QStringLiteral("discount_name"), QStringLiteral("discount_percentage"),
                             QStringLiteral("status_name")});
    const int columns = int(layout->names.size()) - 3;
    const int idColumn = layout->index.value(ot::order::id);
    const int discountColumn = layout->index.value(ot::order::discountId);
    const int statusColumn = layout->index.value(ot::order::statusId);

    QList<qint64> ids;
    while (q.next()) {
        QVariantList values = rowValues(q, columns, 3);
        if (const RowStep step = pick ? pick(values) : RowStep::Take; step != RowStep::Take) {
            if (step == RowStep::Stop)
                break;
            continue;
        }
        const QVariantList *discount = lookup(discounts, values.at(discountColumn));
        const QVariantList *status = lookup(statuses, values.at(statusColumn));
        values << (discount ? discount->at(0) : kNull) << (discount ? discount->at(1) : kNull)
               << (status ? status->at(0) : kNull);
        entries.append(OrderEntry{Row(layout, std::move(values)), {}, {}});
    }
    if (newestFirst) {
        // Newest transaction_DATE first, what ORDER BY transaction_DATE DESC gives without SQLite sorting
        // every whole row. SQLite answers that ORDER BY by walking the date index backwards, so orders of
        // equal dates (and those without a date, which come last) come highest id first.
        const int dateColumn = layout->index.value(ot::order::date);
        struct Key {
            int storage;
            QVariant value;
            QString text;
            bool surrogates;
            qint64 id;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(entries.size()));
        for (const OrderEntry &entry : std::as_const(entries)) {
            const QVariant &v = entry.transaction.values().at(dateColumn);
            const int storage = storageClass(v);
            const QString text = storage == 2 ? v.toString() : QString();
            const bool surrogates =
                std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
            keys.push_back(
                {storage, v, text, surrogates, entry.transaction.values().at(idColumn).toLongLong()});
        }
        std::vector<qsizetype> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(i);
        std::sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
            const Key &x = keys[size_t(a)], &y = keys[size_t(b)];
            int c = 0;
            if (x.storage != y.storage)
                c = x.storage < y.storage ? -1 : 1;
            else if (x.storage == 2)
                // Without surrogates, UTF-16 order is code point order.
                c = (x.surrogates || y.surrogates) ? compareCodePoints(x.text, y.text)
                                                   : QString::compare(x.text, y.text);
            else
                c = compareStored(x.value, y.value);
            return c != 0 ? c > 0 : x.id > y.id;
        });
        QList<OrderEntry> sorted;
        sorted.reserve(entries.size());
        for (qsizetype i : order)
            sorted.append(std::move(entries[i]));
        entries = std::move(sorted);
    }
    ids.reserve(entries.size());
    for (const OrderEntry &entry : std::as_const(entries))
        ids.append(entry.transaction.values().at(idColumn).toLongLong());
    OrderIndex index;
    index.build(ids);
    return index;
}

// The line notes of some orders: order id -> position of the line row -> (its variant id, the note).
struct LineNote {
    QVariant pricelistId;
    QVariant text;
};
using LineNotes = QHash<qint64, QHash<qint64, LineNote>>;

// The notes of the orders `where` selects ("" for all of them, else a condition on the note's order id
// with its binds). A file that could not be given the notes table (read-only) has none.
LineNotes readLineNotes(const QString &where = {}, const QVariantList &binds = {})
{
    LineNotes notes;
    if (!sql::scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                     {QString(ot::lineNote::table)})
             .isValid())
        return notes;
    QSqlQuery q = sql::run(
        QStringLiteral("SELECT ") + ot::lineNote::orderId + QStringLiteral(", ") + ot::lineNote::position +
            QStringLiteral(", ") + ot::lineNote::pricelistId + QStringLiteral(", ") + ot::lineNote::text +
            QStringLiteral(" FROM ") + ot::lineNote::table +
            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ot::lineNote::orderId + where),
        binds);
    while (q.next())
        notes[q.value(0).toLongLong()].insert(q.value(1).toLongLong(), LineNote{q.value(2), q.value(3)});
    return notes;
}

// Line rows grouped per order by (variant id, unit price, discount id, note), NULL grouping only with NULL.
// A row's note is the one stored for its position among its order's rows read here (the live ones, in row
// order) when it names the row's variant. A group takes the values of its first row and stands where its
// first row stands (storage order). A line's product is the first product, in stored order, whose variant
// list matches the LIKE pattern: found in the variant lookup for an integer id, asked of SQLite once per
// distinct other id, bound exactly as stored.
void readLineGroups(QSqlQuery &q, QList<OrderEntry> &entries, const OrderIndex &index, const LineNotes &notes)
{
    enum Column {
        ProductName,
        Price,
        DiscountAmount,
        DiscountName,
        DiscountPercentage,
        DiscountId,
        Quantity,
        VariantsJson,
        PricelistId,
        Note
    };
    static const auto layout = std::make_shared<const Row::Layout>(QStringList{
        QStringLiteral("product_name"), QStringLiteral("price"), QStringLiteral("discount_amount"),
        QStringLiteral("discount_name"), QStringLiteral("discount_percentage"), QStringLiteral("discount_id"),
        QStringLiteral("quantity"), QStringLiteral("variants_json"), QStringLiteral("pricelist_id"),
        QStringLiteral("note")});

    // The position of the next row of each order, counted only for orders that have notes.
    std::vector<qint64> nextPosition(notes.isEmpty() ? 0 : size_t(entries.size()), 0);
    // An order has a handful of groups: each row is compared with its order's groups in turn.
    while (q.next()) {
        const qsizetype entry = index.find(q.value(0));
        if (entry < 0)
            continue;
        const QVariant pricelistId = q.value(1), price = q.value(2), discountId = q.value(4);
        QVariant note = kNull;
        if (!notes.isEmpty()) {
            const qint64 position = nextPosition[size_t(entry)]++;
            const auto ofOrder = notes.constFind(q.value(0).toLongLong());
            if (ofOrder != notes.constEnd()) {
                const auto it = ofOrder->constFind(position);
                if (it != ofOrder->constEnd() && sameValue(it->pricelistId, pricelistId))
                    note = it->text;
            }
        }
        QList<Row> &items = entries[entry].items;
        bool found = false;
        for (Row &item : items) {
            QVariantList &v = item.values();
            if (sameValue(v.at(PricelistId), pricelistId) && sameValue(v.at(Price), price) &&
                sameValue(v.at(DiscountId), discountId) && sameValue(v.at(Note), note)) {
                v[Quantity] = v.at(Quantity).toLongLong() + 1;
                found = true;
                break;
            }
        }
        if (!found) {
            items.append(Row(layout, {kNull, price, q.value(3), kNull, kNull, discountId, qint64(1), kNull,
                                      pricelistId, note}));
        }
    }
    q.finish();

    const auto discounts = firstByIntegerId(QStringLiteral("discounts"), QStringLiteral("name, percentage"));
    QSqlQuery productOf = sql::prepare(QStringLiteral("SELECT name, variants_json FROM products "
                                                      "WHERE variants_json LIKE '%\"id\":\"' || ? || '\"%' "
                                                      "ORDER BY rowid LIMIT 1"));
    const QString unknownItem = QStringLiteral("Unknown Item");
    auto productFor = [&](const QVariant &pricelistId) -> std::pair<QVariant, QVariant> {
        productOf.bindValue(0, pricelistId);
        sql::exec(productOf);
        std::pair<QVariant, QVariant> found{unknownItem, kNull};
        if (productOf.next())
            found = {productOf.value(0), productOf.value(1)};
        productOf.finish();
        return found;
    };
    // An integer variant id finds its product in the lookup; any other stored id asks LIKE itself, once per
    // kind and text.
    const VariantLookup &variants = VariantLookup::current();
    QHash<QString, std::pair<QVariant, QVariant>> byOther;

    for (OrderEntry &entry : entries) {
        for (Row &item : entry.items) {
            QVariantList &v = item.values();
            std::pair<QVariant, QVariant> product{unknownItem, kNull};
            const QVariant &id = v.at(PricelistId);
            if (id.typeId() == QMetaType::LongLong && !id.isNull()) {
                if (const QList<VariantLookup::Product> *products = variants.productsOf(id.toLongLong()))
                    product = {products->first().name, products->first().variantsJson};
            } else if (!id.isNull()) {
                const QString key =
                    QString::number(id.typeId()) + QLatin1Char(':') +
                    (id.typeId() == QMetaType::Double ? QString::number(id.toDouble(), 'g', 17)
                                                      : id.toString());
                auto it = byOther.find(key);
                if (it == byOther.end())
                    it = byOther.insert(key, productFor(id));
                product = *it;
            }
            v[ProductName] = product.first;
            v[VariantsJson] = product.second;
            if (const QVariantList *discount = lookup(discounts, v.at(DiscountId))) {
                v[DiscountName] = discount->at(0);
                v[DiscountPercentage] = discount->at(1);
            }
        }
    }
}

// Payment rows, each with its payment type's name; a payment whose type is not stored is left out.
void readPayments(QSqlQuery &q, QList<OrderEntry> &entries, const OrderIndex &index)
{
    const auto types = firstByIntegerId(QStringLiteral("payment_types"), QStringLiteral("name"));
    const auto layout = withExtraColumns(q, {QStringLiteral("method_name")});
    const int columns = int(layout->names.size()) - 1;
    const int orderColumn = layout->index.value(ot::payment::orderId);
    const int typeColumn = layout->index.value(ot::payment::typeId);
    while (q.next()) {
        const qsizetype entry = index.find(q.value(orderColumn));
        if (entry < 0)
            continue;
        const QVariantList *type = lookup(types, q.value(typeColumn));
        if (!type)
            continue;
        QVariantList values = rowValues(q, columns, 1);
        values << type->at(0);
        entries[entry].payments.append(Row(layout, std::move(values)));
    }
}

// The line columns the history groups by, of the live lines.
QString linesSelect()
{
    return QStringLiteral("SELECT ") + ot::line::orderId + QStringLiteral(", ") + ot::line::pricelistId +
           QStringLiteral(", ") + ot::line::price + QStringLiteral(", ") + ot::line::discount +
           QStringLiteral(", ") + ot::line::discountId + QStringLiteral(" FROM ") + ot::line::table +
           QStringLiteral(" WHERE ") + ot::line::notDeleted + QStringLiteral(" = 1 ");
}

// ---- the upload form ----

// The payload of one order as compact JSON, built piece by piece:
// {"transaction":{...},"items":[{...},...],"payments":[{...},...]}.
struct PayloadParts {
    std::string transaction;
    std::string items;
    std::string payments;

    std::string text() const
    {
        std::string out;
        out.reserve(transaction.size() + items.size() + payments.size() + 48);
        out += R"({"transaction":)";
        out += transaction;
        out += R"(,"items":[)";
        out += items;
        out += R"(],"payments":[)";
        out += payments;
        out += "]}";
        return out;
    }
};

QVariantList idBinds(const std::vector<qint64> &ids)
{
    QVariantList binds;
    binds.reserve(qsizetype(ids.size()));
    for (const qint64 id : ids)
        binds << id;
    return binds;
}

// Runs "SELECT * FROM <table> WHERE <key> IN (ids)" and hands every row, written as a compact JSON object
// with its members in column order and each value of the kind stored, to `take` together with the value
// of column `key`.
template <typename Take>
void eachRowText(QLatin1String table, QLatin1String key, const std::vector<qint64> &ids, Take take)
{
    QSqlQuery q = sql::run(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key +
                               sql::inList(qsizetype(ids.size())),
                           idBinds(ids));
    const QSqlRecord record = q.record();
    const int keyColumn = record.indexOf(key);
    std::vector<std::string> prefixes; // `{"name":` for the first column, `,"name":` for the others
    for (int i = 0; i < record.count(); ++i) {
        std::string prefix(1, i == 0 ? '{' : ',');
        prefix += json::dumpCompact(Json(record.fieldName(i).toStdString()));
        prefix += ':';
        prefixes.push_back(std::move(prefix));
    }
    std::string row;
    while (q.next()) {
        row.clear();
        for (int i = 0; i < int(prefixes.size()); ++i) {
            row += prefixes[size_t(i)];
            json::appendColumnValue(q.value(i), row);
        }
        row += '}';
        take(q.value(keyColumn), row);
    }
}

// The current upload forms of several orders, read with three statements.
std::map<qint64, std::string> payloadsOf(const std::vector<qint64> &ids)
{
    std::map<qint64, PayloadParts> parts;
    eachRowText(ot::order::table, ot::order::id, ids, [&](const QVariant &id, const std::string &row) {
        parts[id.toLongLong()].transaction = row;
    });
    const auto attach = [&](std::string PayloadParts::*member) {
        return [&parts, member](const QVariant &owner, const std::string &row) {
            if (owner.typeId() != QMetaType::LongLong && owner.typeId() != QMetaType::Int)
                return;
            const auto it = parts.find(owner.toLongLong());
            if (it == parts.end())
                return;
            std::string &list = it->second.*member;
            if (!list.empty())
                list += ',';
            list += row;
        };
    };
    eachRowText(ot::line::table, ot::line::orderId, ids, attach(&PayloadParts::items));
    eachRowText(ot::payment::table, ot::payment::orderId, ids, attach(&PayloadParts::payments));
    std::map<qint64, std::string> payloads;
    for (const auto &[id, p] : parts)
        payloads.emplace(id, p.text());
    return payloads;
}

} // namespace

qint64 OrderStore::saveOrder(const Order &order)
{
    const std::optional<UserModel> &user = order.cashier;
    const QString &customerName = order.customerName;
    const std::optional<QString> &note = order.note;
    const QString &code = order.code;
    const std::optional<qint64> &transactionId = order.id;
    const QString now = dates::nowIso();
    const QVariant userId = integerOrNull(user ? user->id : QStringLiteral("0"));
    const QVariant userName = checks::storedText(user ? user->name : QStringLiteral(""));
    // Read before the transaction, every stored type included, so that types no longer offered still map.
    const QList<QVariantMap> paymentTypes = CatalogueStore().getAllPaymentTypes();

    const QVariant orderDiscountId =
        integerOrNull(order.orderDiscount ? order.orderDiscount->id : QStringLiteral("0"));
    const QVariant status(order.status);
    const double total = order.grandTotal;

    Transaction tx;
    qint64 orderId = 0;
    if (!transactionId) {
        // In the column order of ot::order::written().
        QSqlQuery q =
            sql::run(sql::insert(ot::order::table, ot::order::written()),
                     {checks::storedText(customerName), now, userId, userName, now, now, 1, 0, total,
                      orderDiscountId, 0, optionalText(note), checks::storedText(code), status});
        orderId = q.lastInsertId().toLongLong();
    } else {
        orderId = *transactionId;
        QSqlQuery q = sql::run(sql::update(ot::order::table,
                                           {ot::order::customerName, ot::order::dateModified,
                                            ot::order::adminName, ot::order::notDeleted, ot::order::voidFlag,
                                            ot::order::grandTotal, ot::order::discountId, ot::order::synced,
                                            ot::order::note, ot::order::code, ot::order::statusId},
                                           ot::order::id),
                               {checks::storedText(customerName), now, userName, 1, 0, total, orderDiscountId,
                                0, optionalText(note), checks::storedText(code), status, orderId});
        // Lines or payments without their order must never be left behind.
        if (q.numRowsAffected() < 1)
            throw Error(QStringLiteral("The order to update no longer exists"));
        sql::run(sql::deleteWhere(ot::line::table, ot::line::orderId), {orderId});
        sql::run(sql::deleteWhere(ot::payment::table, ot::payment::orderId), {orderId});
    }
    // The notes go with the lines they belong to; a new order finds none left by a removed one. Their table
    // is made here too when the open could not make it (the file was locked or read-only then).
    for (const QString &statement : schema::createLocalTableStatements())
        sql::run(statement);
    sql::run(sql::deleteWhere(ot::lineNote::table, ot::lineNote::orderId), {orderId});

    // In the column order of ot::line::written().
    QSqlQuery lineInsert = sql::prepare(sql::insert(ot::line::table, ot::line::written()));
    std::optional<QSqlQuery> noteInsert;
    qint64 position = 0;
    for (const OrderLine &line : order.lines) {
        const ProductVariant &variant = chosenVariant(line);
        const double unitDiscount = line.unitDiscount();
        const QVariant discountId = integerOrNull(line.discount ? line.discount->id : QStringLiteral("0"));
        const QVariant pricelistId = integerOrNull(variant.id);
        for (qint64 unit = 0; unit < line.quantity; ++unit) {
            lineInsert.bindValue(0, orderId);
            lineInsert.bindValue(1, pricelistId);
            lineInsert.bindValue(2, line.unitPrice);
            lineInsert.bindValue(3, now);
            lineInsert.bindValue(4, 1);
            lineInsert.bindValue(5, userId);
            lineInsert.bindValue(6, unitDiscount);
            lineInsert.bindValue(7, discountId);
            sql::exec(lineInsert);
            if (line.note && !line.note->isEmpty()) {
                if (!noteInsert)
                    noteInsert = sql::prepare(sql::insert(ot::lineNote::table, ot::lineNote::written()));
                // In the column order of ot::lineNote::written().
                sql::exec(*noteInsert, {orderId, position, pricelistId, checks::storedText(*line.note)});
            }
            ++position;
        }
    }

    double paid = 0.0;
    for (const Payment &payment : order.payments)
        paid += payment.amount;
    double change = paid - total;

    // In the column order of ot::payment::written().
    QSqlQuery paymentInsert = sql::prepare(sql::insert(ot::payment::table, ot::payment::written()));
    for (const Payment &payment : order.payments) {
        const double amount = payment.amount;
        const QString &method = payment.method;
        double stored = amount;
        // Change is given in cash only: an overpayment by any other method is kept in full.
        if (change > 0 && method == QLatin1String("Cash")) {
            const double taken = change > amount ? amount : change;
            stored = amount - taken;
            change -= taken;
        }
        paymentInsert.bindValue(0, mapPaymentMethodToId(paymentTypes, method));
        paymentInsert.bindValue(1, orderId);
        paymentInsert.bindValue(2, stored);
        paymentInsert.bindValue(3, now);
        paymentInsert.bindValue(4, 1);
        paymentInsert.bindValue(5, 0);
        sql::exec(paymentInsert);
    }

    tx.commit();
    return orderId;
}

namespace {
QString headerSelect()
{
    return QStringLiteral("SELECT ") +
           QStringList{ot::order::id,       ot::order::code,   ot::order::customerName, ot::order::date,
                       ot::order::statusId, ot::order::synced, ot::order::grandTotal,   ot::order::discountId}
               .join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + ot::order::table + QStringLiteral(" WHERE ") + ot::order::notDeleted +
           QStringLiteral(" = 1");
}
} // namespace

QList<OrderEntry> OrderStore::getOrderHeaders()
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(headerSelect());
    readHeaders(headers, entries, true);
    return entries;
}

QList<OrderEntry> OrderStore::getNewestOrderHeaders(qsizetype count)
{
    // The date index walked backwards gives the order of getOrderHeaders(): newest date first, the highest
    // id first among equal dates, orders without a date last.
    QList<OrderEntry> entries;
    QSqlQuery headers =
        sql::run(headerSelect() + QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                     ot::order::id + QStringLiteral(" DESC LIMIT ?"),
                 {qint64(count)});
    readHeaders(headers, entries);
    return entries;
}

QList<OrderEntry> OrderStore::getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                                 QDeadlineTimer deadline)
{
    QList<OrderEntry> entries;
    const QString newestFirst = QStringLiteral(" ORDER BY ") + ot::order::date + QStringLiteral(" DESC, ") +
                                ot::order::id + QStringLiteral(" DESC");
    // Each page walks the date index backwards from where the last one stopped: orders with a date first
    // (those of the last date already read are passed over), then those without one, highest id first.
    while (!cursor.done && entries.size() < maxRows) {
        QString where;
        QVariantList binds;
        const bool datedPhase = cursor.started && !cursor.date.isNull();
        if (datedPhase) {
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" <= ?");
            binds << cursor.date;
        } else if (cursor.started) {
            where = QStringLiteral(" AND ") + ot::order::date + QStringLiteral(" IS NULL AND ") +
                    ot::order::id + QStringLiteral(" < ?");
            binds << cursor.id;
        }
        QSqlQuery q = sql::run(headerSelect() + where + newestFirst, binds);
        const QVariant lastDate = cursor.date;
        const qint64 lastId = cursor.id;
        const qsizetype before = entries.size();
        bool stopped = false;
        qsizetype seen = 0;
        // Column positions of headerSelect(): id first, date fourth.
        readHeaders(q, entries, false, [&](const QVariantList &values) {
            if (datedPhase && compareStored(values.at(3), lastDate) == 0 &&
                values.at(0).toLongLong() >= lastId)
                return RowStep::Skip;
            if (before + seen >= maxRows || (seen % 64 == 0 && seen > 0 && deadline.hasExpired())) {
                stopped = true;
                return RowStep::Stop;
            }
            ++seen;
            return RowStep::Take;
        });
        q.finish();
        if (entries.size() > before) {
            const Row &last = entries.constLast().transaction;
            cursor.started = true;
            cursor.date = last.value(ot::order::date);
            cursor.id = last.value(ot::order::id).toLongLong();
        }
        if (stopped)
            break;
        if (datedPhase) {
            // The dated orders are all read; those without a date follow.
            cursor.date = QVariant();
            cursor.id = std::numeric_limits<qint64>::max();
        } else {
            cursor.done = true;
        }
    }
    return entries;
}

QList<OrderEntry> OrderStore::getOrderContents(const QList<qint64> &ids)
{
    QList<OrderEntry> entries;
    if (ids.isEmpty())
        return entries;
    QVariantList binds;
    for (const qint64 id : ids)
        binds << id;
    const QString in = sql::inList(ids.size());
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                     QStringLiteral(" WHERE ") + ot::order::id + in,
                                 binds);
    const OrderIndex index = readHeaders(headers, entries);
    headers.finish();
    if (entries.isEmpty())
        return entries;
    const LineNotes notes = readLineNotes(in, binds);
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("AND ") + ot::line::orderId + in +
                                   QStringLiteral(" ORDER BY ") + ot::line::id,
                               binds);
    readLineGroups(lines, entries, index, notes);
    QSqlQuery pays =
        sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table + QStringLiteral(" WHERE ") +
                     ot::payment::orderId + in + QStringLiteral(" ORDER BY ") + ot::payment::id,
                 binds);
    readPayments(pays, entries, index);

    // In the order asked for.
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < entries.size(); ++i)
        at.insert(entries.at(i).transaction.value(ot::order::id).toLongLong(), i);
    QList<OrderEntry> ordered;
    ordered.reserve(entries.size());
    for (const qint64 id : ids) {
        const auto it = at.constFind(id);
        if (it != at.constEnd())
            ordered.append(entries.at(*it));
    }
    return ordered;
}

QList<OrderEntry> OrderStore::getOrderHistory()
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                 QStringLiteral(" WHERE ") + ot::order::notDeleted + QStringLiteral(" = 1"));
    const OrderIndex index = readHeaders(headers, entries, true);
    headers.finish();
    if (entries.isEmpty())
        return entries;

    const LineNotes notes = readLineNotes();
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("ORDER BY ") + ot::line::id);
    readLineGroups(lines, entries, index, notes);

    QSqlQuery pays = sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table +
                              QStringLiteral(" ORDER BY ") + ot::payment::id);
    readPayments(pays, entries, index);
    return entries;
}

std::optional<OrderEntry> OrderStore::getTransactionDetails(qint64 transactionId)
{
    QList<OrderEntry> entries;
    QSqlQuery headers = sql::run(QStringLiteral("SELECT * FROM ") + ot::order::table +
                                     QStringLiteral(" WHERE ") + ot::order::id + QStringLiteral(" = ?"),
                                 {transactionId});
    const OrderIndex index = readHeaders(headers, entries);
    headers.finish();
    if (entries.isEmpty())
        return std::nullopt;

    const LineNotes notes = readLineNotes(QStringLiteral(" = ?"), {transactionId});
    QSqlQuery lines = sql::run(linesSelect() + QStringLiteral("AND ") + ot::line::orderId +
                                   QStringLiteral(" = ? ORDER BY ") + ot::line::id,
                               {transactionId});
    readLineGroups(lines, entries, index, notes);

    QSqlQuery pays =
        sql::run(QStringLiteral("SELECT * FROM ") + ot::payment::table + QStringLiteral(" WHERE ") +
                     ot::payment::orderId + QStringLiteral(" = ? AND ") + ot::payment::notDeleted +
                     QStringLiteral(" = 1 ORDER BY ") + ot::payment::id,
                 {transactionId});
    readPayments(pays, entries, index);
    return entries.first();
}

bool OrderStore::codeExists(const QString &code)
{
    return sql::scalar(QStringLiteral("SELECT 1 FROM ") + ot::order::table + QStringLiteral(" WHERE ") +
                           ot::order::code + QStringLiteral(" = ? LIMIT 1"),
                       {code})
        .isValid();
}

std::optional<qint64> OrderStore::getLastTransactionId()
{
    const QVariant last = sql::scalar(QStringLiteral("SELECT MAX(") + ot::order::id +
                                      QStringLiteral(") as last_id FROM ") + ot::order::table);
    if (last.isNull())
        return std::nullopt;
    return last.toLongLong();
}

void OrderStore::voidOrder(qint64 transactionId)
{
    sql::run(
        sql::update(ot::order::table,
                    {ot::order::statusId, ot::order::notDeleted, ot::order::dateModified, ot::order::synced},
                    ot::order::id),
        {order_status::kVoid, 1, dates::nowIso(), 0, transactionId});
}

std::vector<qint64> OrderStore::pendingUploadIds()
{
    std::vector<qint64> pending;
    QSqlQuery q =
        sql::run(QStringLiteral("SELECT ") + ot::order::id + QStringLiteral(" FROM ") + ot::order::table +
                 QStringLiteral(" WHERE ") + ot::order::synced + QStringLiteral(" = 0"));
    while (q.next())
        pending.push_back(q.value(0).toLongLong());
    return pending;
}

std::map<qint64, std::string> OrderStore::uploadPayloads(const std::vector<qint64> &ids)
{
    // Read together: every statement that starts on its own takes and drops the file lock again, which
    // costs more than the request itself on a near server.
    Transaction read(Transaction::Mode::Deferred);
    std::map<qint64, std::string> payloads = payloadsOf(ids);
    read.commit();
    return payloads;
}

std::string OrderStore::uploadPayload(qint64 id)
{
    const std::map<qint64, std::string> payloads = payloadsOf({id});
    return payloads.empty() ? std::string() : payloads.begin()->second;
}

void OrderStore::markUploaded(const std::vector<Sent> &sent, const std::function<void(qint64)> &changed)
{
    std::vector<qint64> ids;
    ids.reserve(sent.size());
    for (const Sent &row : sent)
        ids.push_back(row.id);
    Transaction tx;
    const std::map<qint64, std::string> now = payloadsOf(ids);
    std::vector<qint64> unchanged;
    for (const Sent &row : sent) {
        const auto current = now.find(row.id);
        if (current != now.end() && current->second == row.payload)
            unchanged.push_back(row.id);
        else
            changed(row.id);
    }
    if (!unchanged.empty())
        sql::run(QStringLiteral("UPDATE ") + ot::order::table + QStringLiteral(" SET ") + ot::order::synced +
                     QStringLiteral(" = 1 WHERE ") + ot::order::id + sql::inList(qsizetype(unchanged.size())),
                 idBinds(unchanged));
    tx.commit();
}

} // namespace selvane
