#include "services/database/order_rows.h"

#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/variant_lookup.h"

#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace selvane::order_rows {

namespace ot = order_tables;

namespace {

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

std::shared_ptr<const Row::Layout> withExtraColumns(const RowSource &rows, const QStringList &extra)
{
    return std::make_shared<const Row::Layout>(rows.names() + extra);
}

QVariantList rowValues(const RowSource &rows, int columns, int extra)
{
    QVariantList values;
    values.reserve(columns + extra);
    for (int i = 0; i < columns; ++i)
        values << rows.value(i);
    return values;
}

bool hasTable(const QString &name)
{
    return sql::scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                       {name})
        .isValid();
}

// The names of payment types the store server no longer lists, by id; none when the file could not be
// given the table (read-only).
QHash<qint64, QVariantList> readKeptPaymentTypeNames()
{
    namespace k = ot::keptPaymentType;
    if (!hasTable(k::table))
        return {};
    QHash<qint64, QVariantList> byId;
    QSqlQuery q = sql::run(QStringLiteral("SELECT ") + k::typeId + QStringLiteral(", ") + k::name +
                           QStringLiteral(" FROM ") + k::table);
    while (q.next())
        byId.insert(q.value(0).toLongLong(), {q.value(1)});
    return byId;
}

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

} // namespace

QStringList QueryRows::names() const
{
    const QSqlRecord rec = m_q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

QStringList StatementRows::names() const
{
    QStringList names;
    const int n = sqlite3_column_count(m_s.get());
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_s.get(), i));
    return names;
}

References References::forHeaders()
{
    References refs;
    refs.discounts = firstByIntegerId(QStringLiteral("discounts"), QStringLiteral("name, percentage"));
    refs.statuses = firstByIntegerId(QStringLiteral("order_statuses"), QStringLiteral("name"));
    return refs;
}

References References::read()
{
    References refs = forHeaders();
    refs.paymentTypes = firstByIntegerId(QStringLiteral("payment_types"), QStringLiteral("name"));
    refs.keptPaymentTypeNames = readKeptPaymentTypeNames();
    refs.hasLineNotes = hasTable(ot::lineNote::table);
    refs.hasTenders = hasTable(ot::tender::table);
    refs.variants = &VariantLookup::current();
    return refs;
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

OrderIndex readHeaders(RowSource &q, QList<OrderEntry> &entries, const References &refs, bool newestFirst,
                       const RowPick &pick)
{
    const auto &discounts = refs.discounts;
    const auto &statuses = refs.statuses;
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

// The notes of the orders `where` selects ("" for all of them, else a condition on the note's order id
// with its binds). A file that could not be given the notes table (read-only) has none.
QString notesSelect()
{
    return QStringLiteral("SELECT ") + ot::lineNote::orderId + QStringLiteral(", ") + ot::lineNote::position +
           QStringLiteral(", ") + ot::lineNote::pricelistId + QStringLiteral(", ") + ot::lineNote::text +
           QStringLiteral(" FROM ") + ot::lineNote::table;
}

LineNotes readLineNotes(const References &refs, const QString &where, const QVariantList &binds)
{
    if (!refs.hasLineNotes)
        return {};
    QSqlQuery q = sql::run(notesSelect() + (where.isEmpty()
                                                ? QString()
                                                : QStringLiteral(" WHERE ") + ot::lineNote::orderId + where),
                           binds);
    QueryRows rows(q);
    return readLineNotes(rows);
}

LineNotes readLineNotes(RowSource &q)
{
    LineNotes notes;
    while (q.next())
        notes[q.value(0).toLongLong()].insert(q.value(1).toLongLong(), LineNote{q.value(2), q.value(3)});
    return notes;
}

namespace {

// The columns of a line group.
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
const auto &lineLayout()
{
    static const auto layout = std::make_shared<const Row::Layout>(QStringList{
        QStringLiteral("product_name"), QStringLiteral("price"), QStringLiteral("discount_amount"),
        QStringLiteral("discount_name"), QStringLiteral("discount_percentage"), QStringLiteral("discount_id"),
        QStringLiteral("quantity"), QStringLiteral("variants_json"), QStringLiteral("pricelist_id"),
        QStringLiteral("note")});
    return layout;
}

// The groups of each order from its line rows, their products not named yet.
void groupLines(RowSource &q, QList<OrderEntry> &entries, const OrderIndex &index, const LineNotes &notes)
{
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
            items.append(Row(lineLayout(), {kNull, price, q.value(3), kNull, kNull, discountId, qint64(1),
                                            kNull, pricelistId, note}));
        }
    }
}

// Names each group's product and discount.
void nameLines(QList<OrderEntry> &entries, const References &refs)
{
    const auto &discounts = refs.discounts;
    std::optional<QSqlQuery> productOf;
    const QString unknownItem = QStringLiteral("Unknown Item");
    auto productFor = [&](const QVariant &pricelistId) -> std::pair<QVariant, QVariant> {
        if (!productOf)
            productOf = sql::prepare(QStringLiteral("SELECT name, variants_json FROM products "
                                                    "WHERE variants_json LIKE '%\"id\":\"' || ? || '\"%' "
                                                    "ORDER BY rowid LIMIT 1"));
        productOf->bindValue(0, pricelistId);
        sql::exec(*productOf);
        std::pair<QVariant, QVariant> found{unknownItem, kNull};
        if (productOf->next())
            found = {productOf->value(0), productOf->value(1)};
        productOf->finish();
        return found;
    };
    // An integer variant id finds its product in the lookup; any other stored id asks LIKE itself, once per
    // kind and text.
    const VariantLookup &variants = *refs.variants;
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

} // namespace

// Line rows grouped per order by (variant id, unit price, discount id, note), NULL grouping only with NULL.
// A row's note is the one stored for its position among its order's rows read here (the live ones, in row
// order) when it names the row's variant. A group takes the values of its first row and stands where its
// first row stands (storage order). A line's product is the first product, in stored order, whose variant
// list matches the LIKE pattern: found in the variant lookup for an integer id, asked of SQLite once per
// distinct other id, bound exactly as stored.
void readLineGroups(RowSource &q, QList<OrderEntry> &entries, const OrderIndex &index, const LineNotes &notes,
                    const References &refs)
{
    groupLines(q, entries, index, notes);
    nameLines(entries, refs);
}

namespace {

// What each payment of the entries was tendered with, by order id and position: none when no sale has kept
// one yet (the table is made by the first).
QHash<qint64, QHash<qint64, std::pair<QVariant, QVariant>>> tenders(const QList<OrderEntry> &entries,
                                                                    const References &refs)
{
    namespace t = ot::tender;
    QHash<qint64, QHash<qint64, std::pair<QVariant, QVariant>>> byOrder;
    if (!refs.hasTenders)
        return byOrder;
    QString ids = QStringLiteral("[");
    for (const OrderEntry &entry : entries) {
        if (entry.payments.isEmpty())
            continue;
        if (ids.size() > 1)
            ids += u',';
        ids += QString::number(entry.payments.first().value(ot::payment::orderId).toLongLong());
    }
    ids += u']';
    QSqlQuery q = sql::run(QStringLiteral("SELECT ") + t::orderId + QStringLiteral(", ") + t::position +
                               QStringLiteral(", ") + t::typeId + QStringLiteral(", ") + t::amount +
                               QStringLiteral(" FROM ") + t::table + QStringLiteral(" WHERE ") + t::orderId +
                               QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                           {ids});
    while (q.next())
        byOrder[q.value(0).toLongLong()].insert(q.value(1).toLongLong(), {q.value(2), q.value(3)});
    return byOrder;
}

// Each payment's tendered amount into its last column, where the till kept one for the payment at that
// position with that type and the kept amount is not below the stored one.
void addTenders(QList<OrderEntry> &entries, int typeColumn, int nominalColumn, const References &refs)
{
    const auto byOrder = tenders(entries, refs);
    if (byOrder.isEmpty())
        return;
    for (OrderEntry &entry : entries) {
        if (entry.payments.isEmpty())
            continue;
        const auto ofOrder =
            byOrder.constFind(entry.payments.first().value(ot::payment::orderId).toLongLong());
        if (ofOrder == byOrder.constEnd())
            continue;
        for (qsizetype i = 0; i < entry.payments.size(); ++i) {
            QVariantList &v = entry.payments[i].values();
            const auto it = ofOrder->constFind(i);
            if (it != ofOrder->constEnd() && sameValue(it->first, v.at(typeColumn)) &&
                it->second.toDouble() >= v.at(nominalColumn).toDouble())
                v.last() = it->second;
        }
    }
}

} // namespace

void readPayments(RowSource &q, QList<OrderEntry> &entries, const OrderIndex &index, const References &refs)
{
    const auto &types = refs.paymentTypes;
    const auto &kept = refs.keptPaymentTypeNames;
    const auto layout =
        withExtraColumns(q, {QStringLiteral("method_name"), QStringLiteral("tendered_amount")});
    const int columns = int(layout->names.size()) - 2;
    const int orderColumn = layout->index.value(ot::payment::orderId);
    const int typeColumn = layout->index.value(ot::payment::typeId);
    while (q.next()) {
        const qsizetype entry = index.find(q.value(orderColumn));
        if (entry < 0)
            continue;
        QVariantList values = rowValues(q, columns, 2);
        const QVariant &typeId = values.at(typeColumn);
        const QVariantList *type = lookup(types, typeId);
        if (!type)
            type = lookup(kept, typeId);
        // A type whose name was never kept (gone before the till kept names) shows its stored id: the
        // payment and its amount stay.
        values << (type ? type->at(0) : QVariant(typeId.toString())) << kNull;
        entries[entry].payments.append(Row(layout, std::move(values)));
    }
    addTenders(entries, typeColumn, layout->index.value(ot::payment::nominal), refs);
}

QString linesSelect()
{
    return QStringLiteral("SELECT ") + ot::line::orderId + QStringLiteral(", ") + ot::line::pricelistId +
           QStringLiteral(", ") + ot::line::price + QStringLiteral(", ") + ot::line::discount +
           QStringLiteral(", ") + ot::line::discountId + QStringLiteral(" FROM ") + ot::line::table +
           QStringLiteral(" WHERE ") + ot::line::notDeleted + QStringLiteral(" = 1 ");
}

} // namespace selvane::order_rows
