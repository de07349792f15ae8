/*
 * Stores a cart as one order header row, one row per sold unit and one row per payment, and reads
 * orders back as OrderEntry values. Writing happens between opening a transaction and committing
 * it, and replaces the old lines and payments when an existing order is saved again. Reading runs
 * three queries in a fixed order: headers first, which fill the list and an index from order id to
 * list position, then line groups and payments, which find their entry through that index. Equal
 * unit rows are counted back into quantities by the line query, so the two sides must agree on
 * what a unit row holds.
 */
#include "services/auth_service.h"
#include "services/cart_service.h"
#include "services/database_service.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace selvane {

namespace {

// A decimal integer, or NULL when the text is not one.
QVariant integerOrNull(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // "12" gives 12, while "" and "4.5" give NULL. A QVariant made from a type alone is null, so
    // it binds as SQL NULL and not as 0.
    return ok ? QVariant(value) : QVariant(QMetaType::fromType<qint64>());
}

// Text bound as text: a null QString would be stored as NULL.
QVariant textValue(const QString &text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }

// Keeps "no text" apart from "empty text": a missing optional is stored as NULL, a present but
// null or empty string as ''.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? textValue(*text) : QVariant(QMetaType::fromType<QString>());
}

bool isText(const QVariant &value) { return !value.isNull() && value.typeId() == QMetaType::QString; }

// The payment type id of a method name: the first stored type of exactly that name, 1 when none matches or
// its id is not a number.
qint64 mapPaymentMethodToId(const QList<QVariantMap> &paymentTypes, const QString &method)
{
    for (const QVariantMap &type : paymentTypes) {
        const QVariant name = type.value(QStringLiteral("name"));
        if (!isText(name) || name.toString() != method)
            continue;
        bool ok = false;
        // Going through toString() lets the id parse whether the column holds text or an integer.
        const qint64 id = type.value(QStringLiteral("id")).toString().toLongLong(&ok, 10);
        // The search ends at the first row of that name even when its id does not parse; a later
        // row of the same name is not tried.
        return ok ? id : 1;
    }
    return 1;
}

// The variant whose code equals the item's size, or the first variant when there is no size or no
// code matches it. Throws when there is no variant to choose. The result refers into the item's
// product, so it must not outlive that product.
const ProductVariant &chosenVariant(const CartItem &item)
{
    if (!item.product() || item.product()->variants.isEmpty())
        throw Error(QStringLiteral("A product in the cart has no variant: ")
                    + (item.product() ? item.product()->name : QStringLiteral("(none)")));
    const QList<ProductVariant> &variants = item.product()->variants;
    if (item.size()) {
        for (const ProductVariant &v : variants) {
            if (v.code == *item.size())
                return v;
        }
    }
    return variants.first();
}

// QSqlQuery reports failure through its return value; this turns it into an Error, so that a
// failing statement leaves saveOrder before its commit.
void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        throw Error(q.lastError().text());
}

void execOrThrow(QSqlQuery &q)
{
    if (!q.exec())
        throw Error(q.lastError().text());
}

// Each stored row is read once: where a joined reference table holds several rows for one id (ids are text
// there, compared by their integer value), the first of them in stored order names it.
const QString kHeaderSql = QStringLiteral(
    "WITH dm AS (SELECT CAST(id AS INTEGER) AS k, MIN(rowid) AS r FROM discounts GROUP BY 1), "
    "sm AS (SELECT CAST(id AS INTEGER) AS k, MIN(rowid) AS r FROM order_statuses GROUP BY 1) "
    "SELECT t.*, d.name AS discount_name, d.percentage AS discount_percentage, s.name AS status_name "
    "FROM cafe_transaction t "
    "LEFT JOIN dm ON dm.k = t.transaction_discount_percentage_ID LEFT JOIN discounts d ON d.rowid = dm.r "
    "LEFT JOIN sm ON sm.k = t.transaction_status_ID LEFT JOIN order_statuses s ON s.rowid = sm.r ");

// Line rows grouped by (variant id, unit price, discount id) per order, NULL grouping only with NULL; each
// group carries the values of its first row and appears where its first row is. A line's product is the
// first product, in stored order, whose variant list the LIKE pattern matches: that match is worked out once
// per distinct variant id instead of once per line row.
QString lineGroupsSql(const QString &filter)
{
    // The filter lands inside the WHERE clause, so it must be empty or start with AND. Three rows
    // of variant 7 at 4.50 with the same discount id become one group with quantity 3.
    // discount_amount is not grouped: SQLite takes such a column from the row that supplied MIN(),
    // which holds only while that is the single MIN or MAX in the query. A NULL pid makes a NULL
    // pattern, which matches no product, so the group survives the left joins without one.
    // readLineGroups reads the result by position, so the column order here is fixed.
    return QStringLiteral(
               "WITH g AS MATERIALIZED ("
               "SELECT m.transaction_menu_order_transaction_ID AS tid, MIN(m.transaction_menu_order_ID) AS first_row, "
               "COUNT(*) AS quantity, m.transaction_menu_order_pricelist_ID AS pid, "
               "m.transaction_menu_order_PRICE AS price, m.transaction_menu_order_DISCOUNT AS discount_amount, "
               "m.transaction_menu_order_discount_ID AS did "
               "FROM cafe_transaction_menu_order m WHERE m.transaction_menu_order_NOT_DELETED = 1 ")
           + filter
           + QStringLiteral(
               " GROUP BY tid, pid, price, did), "
               "keys AS (SELECT DISTINCT '\"id\":\"' || pid || '\"' AS k FROM g), "
               "pm AS (SELECT k, (SELECT p.rowid FROM products p WHERE p.variants_json LIKE '%' || k || '%' "
               "ORDER BY p.rowid LIMIT 1) AS prow FROM keys), "
               "dm AS (SELECT CAST(id AS INTEGER) AS k, MIN(rowid) AS r FROM discounts GROUP BY 1) "
               "SELECT g.tid, g.quantity, g.pid, g.price, g.discount_amount, g.did, p.rowid AS product_row, "
               "p.name AS product_name, p.variants_json, d.name AS discount_name, d.percentage AS discount_percentage "
               "FROM g LEFT JOIN pm ON pm.k = '\"id\":\"' || g.pid || '\"' LEFT JOIN products p ON p.rowid = pm.prow "
               "LEFT JOIN dm ON dm.k = g.did LEFT JOIN discounts d ON d.rowid = dm.r "
               "ORDER BY g.tid, g.first_row");
}

// The filter follows the joins, so here it must be empty or start with WHERE, unlike the one of
// lineGroupsSql. The joins are inner: a payment whose type id has no row in payment_types is left
// out. Taking one rowid per type id keeps duplicate types from doubling a payment.
QString paymentsSql(const QString &filter)
{
    return QStringLiteral(
               "WITH ptm AS (SELECT CAST(id AS INTEGER) AS k, MIN(rowid) AS r FROM payment_types GROUP BY 1) "
               "SELECT p.*, pt.name AS method_name FROM cafe_transaction_payment p "
               "JOIN ptm ON ptm.k = p.transaction_payment_payment_type_ID "
               "JOIN payment_types pt ON pt.rowid = ptm.r ")
           + filter + QStringLiteral(" ORDER BY p.transaction_payment_transaction_ID, p.transaction_payment_ID");
}

QStringList fieldNames(const QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

// The names must come from fieldNames on the same query, since position i pairs name and value. If
// two columns share a name, the later one wins.
QVariantMap rowMap(const QSqlQuery &q, const QStringList &names)
{
    QVariantMap row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names.at(i), q.value(i));
    return row;
}

// Reads headers into entries; returns the index of each order id.
QHash<qint64, qsizetype> readHeaders(QSqlQuery &q, QList<OrderEntry> &entries)
{
    QHash<qint64, qsizetype> index;
    const QStringList names = fieldNames(q);
    // SELECT t.* puts the columns in table order, so the id is found by name and not by a fixed
    // position.
    const int idColumn = int(names.indexOf(QStringLiteral("transaction_ID")));
    while (q.next()) {
        // Before the append, the list's size is the position the new entry will get. Positions are
        // kept instead of pointers because a growing list may move its elements.
        index.insert(q.value(idColumn).toLongLong(), entries.size());
        entries.append(OrderEntry{rowMap(q, names), {}, {}});
    }
    return index;
}

// Attaches each group to its order's entry. Values are taken by their position in the SELECT list
// of lineGroupsSql, from 0 for the order id to 10 for the discount percentage; a change to that
// list must be made here too.
void readLineGroups(QSqlQuery &q, QList<OrderEntry> &entries, const QHash<qint64, qsizetype> &index)
{
    const QString unknownItem = QStringLiteral("Unknown Item");
    const QString kProductName = QStringLiteral("product_name"), kPrice = QStringLiteral("price"),
                  kDiscountAmount = QStringLiteral("discount_amount"), kDiscountName = QStringLiteral("discount_name"),
                  kDiscountPercentage = QStringLiteral("discount_percentage"), kDiscountId = QStringLiteral("discount_id"),
                  kQuantity = QStringLiteral("quantity"), kVariantsJson = QStringLiteral("variants_json"),
                  kPricelistId = QStringLiteral("pricelist_id");
    while (q.next()) {
        const auto it = index.constFind(q.value(0).toLongLong());
        // Without a filter the line query covers every order, including those whose header was not
        // loaded because it is marked deleted; their lines are skipped.
        if (it == index.constEnd())
            continue;
        QVariantMap line;
        // Column 6 is the matched product's rowid, so it tells "no product found" from "product
        // found whose name is NULL"; only the former gets the substitute name.
        line.insert(kProductName, q.value(6).isNull() ? QVariant(unknownItem) : q.value(7));
        line.insert(kPrice, q.value(3));
        line.insert(kDiscountAmount, q.value(4));
        line.insert(kDiscountName, q.value(9));
        line.insert(kDiscountPercentage, q.value(10));
        line.insert(kDiscountId, q.value(5));
        line.insert(kQuantity, q.value(1));
        line.insert(kVariantsJson, q.value(8));
        line.insert(kPricelistId, q.value(2));
        entries[*it].items.append(std::move(line));
    }
}

// Keeps the whole payment row, with the joined method_name, under its column names. As with the
// lines, payments of orders absent from the index are dropped.
void readPayments(QSqlQuery &q, QList<OrderEntry> &entries, const QHash<qint64, qsizetype> &index)
{
    const QStringList names = fieldNames(q);
    const int orderColumn = int(names.indexOf(QStringLiteral("transaction_payment_transaction_ID")));
    while (q.next()) {
        const auto it = index.constFind(q.value(orderColumn).toLongLong());
        if (it != index.constEnd())
            entries[*it].payments.append(rowMap(q, names));
    }
}

} // namespace

// Without a transactionId a new order is inserted; with one, that order's header is updated and
// its lines and payments are written anew from the cart. Any Error thrown on the way leaves before
// the commit at the end.
void DatabaseService::saveOrder(const QString &code, const CartService &cart, const QString &customerName,
                                const QList<QVariantMap> &payments, const std::optional<QString> &note,
                                const QString &statusId, std::optional<qint64> transactionId)
{
    QSqlDatabase db = database();
    // Taken once, so the header, its lines and its payments carry the same time.
    const QString now = dates::nowIso();
    const std::optional<UserModel> user = AuthService::currentUser();
    // With nobody signed in the order gets user id 0 and an empty name; a user id that is not a
    // number is stored as NULL.
    const QVariant userId = integerOrNull(user ? user->id : QStringLiteral("0"));
    const QVariant userName = textValue(user ? user->name : QStringLiteral(""));
    // Read before the transaction, every stored type included, so that types no longer offered still map.
    const QList<QVariantMap> paymentTypes = select(QStringLiteral("SELECT * FROM payment_types"));

    const QVariant orderDiscountId =
        integerOrNull(cart.orderDiscount ? cart.orderDiscount->id : QStringLiteral("0"));
    const QVariant status = integerOrNull(statusId);
    // Read once, so that the stored grand total and the change worked out below rest on the same
    // figure.
    const double total = cart.total();

    Transaction tx(*this);
    qint64 orderId = 0;
    if (!transactionId) {
        QSqlQuery q = exec(
            QStringLiteral("INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, "
                           "transaction_admin_ID, transaction_admin_name, transaction_DATE_CREATED, "
                           "transaction_DATE_MODIFIED, transaction_NOT_DELETED, transaction_VOID_FLAG, "
                           "transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, transaction_NOTE, "
                           "transaction_CODE, transaction_status_ID) VALUES (?, ?, ?, ?, ?, ?, 1, 0, ?, ?, 0, ?, ?, ?)"),
            {textValue(customerName), now, userId, userName, now, now, total, orderDiscountId, optionalText(note),
             textValue(code), status});
        // Must be read before the line inserts: SQLite keeps one last insert id per connection,
        // and the next insert replaces it.
        orderId = q.lastInsertId().toLongLong();
    } else {
        orderId = *transactionId;
        // transaction_DATE is left alone, so an order saved again keeps its place in the history,
        // which sorts by it. The flags are reset, so saving also brings back an order marked
        // deleted or void, and is_synced returns to 0. SQLite counts a matched row as affected
        // even if its values stay the same, so a count of zero means that no row has this id.
        QSqlQuery q = exec(
            QStringLiteral("UPDATE cafe_transaction SET transaction_CUSTOMER_NAME = ?, transaction_DATE_MODIFIED = ?, "
                           "transaction_admin_name = ?, transaction_NOT_DELETED = 1, transaction_VOID_FLAG = 0, "
                           "transaction_GRAND_TOTAL = ?, transaction_discount_percentage_ID = ?, is_synced = 0, "
                           "transaction_NOTE = ?, transaction_CODE = ?, transaction_status_ID = ? "
                           "WHERE transaction_ID = ?"),
            {textValue(customerName), now, userName, total, orderDiscountId, optionalText(note), textValue(code),
             status, orderId});
        // Lines or payments without their order must never be left behind.
        if (q.numRowsAffected() < 1)
            throw Error(QStringLiteral("The order to update no longer exists"));
        // Old lines and payments are removed outright instead of compared with the cart, so an
        // item taken out of the cart leaves no row behind.
        exec(QStringLiteral("DELETE FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID = ?"),
             {orderId});
        exec(QStringLiteral("DELETE FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID = ?"),
             {orderId});
    }

    QSqlQuery lineInsert(db);
    prepareOrThrow(lineInsert,
                   QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                                  "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                                  "transaction_menu_order_DATE_CREATED, transaction_menu_order_NOT_DELETED, "
                                  "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                                  "transaction_menu_order_discount_ID) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"));
    for (const CartLine &line : cart.cartItems()) {
        const CartItem &item = line.first;
        const ProductVariant &variant = chosenVariant(item);
        // The discount of a single unit in money: a price of 20 at 15 percent gives 3. The price
        // column gets item.price() itself, without this amount taken off.
        const double unitDiscount = (item.price() * item.discountPercentage()) / 100;
        const QVariant discountId = integerOrNull(item.discount() ? item.discount()->id : QStringLiteral("0"));
        const QVariant pricelistId = integerOrNull(variant.id);
        // One row per unit, with no quantity column: a line of 3 writes three equal rows, which
        // lineGroupsSql counts back into a quantity of 3.
        for (qint64 unit = 0; unit < line.second; ++unit) {
            lineInsert.bindValue(0, orderId);
            lineInsert.bindValue(1, pricelistId);
            lineInsert.bindValue(2, item.price());
            lineInsert.bindValue(3, now);
            lineInsert.bindValue(4, userId);
            lineInsert.bindValue(5, unitDiscount);
            lineInsert.bindValue(6, discountId);
            execOrThrow(lineInsert);
        }
    }

    double paid = 0.0;
    for (const QVariantMap &payment : payments)
        paid += payment.value(QStringLiteral("amount")).toDouble();
    // Negative when the payments do not reach the total; then no payment is reduced.
    double change = paid - total;

    QSqlQuery paymentInsert(db);
    prepareOrThrow(paymentInsert,
                   QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                                  "transaction_payment_transaction_ID, transaction_payment_NOMINAL, "
                                  "transaction_payment_DATE_CREATED, transaction_payment_NOT_DELETED) "
                                  "VALUES (?, ?, ?, ?, 1)"));
    for (const QVariantMap &payment : payments) {
        const double amount = payment.value(QStringLiteral("amount")).toDouble();
        const QString method = payment.value(QStringLiteral("method")).toString();
        double stored = amount;
        // Change is given in cash only: an overpayment by any other method is kept in full.
        if (change > 0 && method == QLatin1String("Cash")) {
            // Each cash payment gives back at most its own amount, and the rest of the change
            // moves on to the next one. With a total of 80 and two cash payments of 50, change is
            // 20: the first is stored as 30, the second as 50. With a total of 10, a card payment
            // of 20 and 5 in cash, change is 15: the cash row is stored as 0 and the card row as
            // 20.
            const double taken = change > amount ? amount : change;
            stored = amount - taken;
            change -= taken;
        }
        paymentInsert.bindValue(0, mapPaymentMethodToId(paymentTypes, method));
        paymentInsert.bindValue(1, orderId);
        paymentInsert.bindValue(2, stored);
        paymentInsert.bindValue(3, now);
        execOrThrow(paymentInsert);
    }

    tx.commit();
}

// Loads all orders not marked deleted, latest transaction_DATE first. Three queries serve the
// whole list, however many orders there are, instead of two more for each order.
QList<OrderEntry> DatabaseService::getOrderHistory()
{
    QList<OrderEntry> entries;
    QSqlQuery headers =
        exec(kHeaderSql + QStringLiteral("WHERE t.transaction_NOT_DELETED = 1 ORDER BY t.transaction_DATE DESC"));
    const QHash<qint64, qsizetype> index = readHeaders(headers, entries);
    // Ends the read cursor before the next query starts; the rows are already copied into entries.
    headers.finish();
    if (entries.isEmpty())
        return entries;

    QSqlQuery lines = exec(lineGroupsSql(QString()));
    readLineGroups(lines, entries, index);
    lines.finish();

    QSqlQuery pays = exec(paymentsSql(QString()));
    readPayments(pays, entries, index);
    return entries;
}

// Looks the header up by id alone, so an order marked deleted is found too; nullopt means that no
// row has the id.
std::optional<OrderEntry> DatabaseService::getTransactionDetails(qint64 transactionId)
{
    QList<OrderEntry> entries;
    QSqlQuery headers = exec(kHeaderSql + QStringLiteral("WHERE t.transaction_ID = ?"), {transactionId});
    const QHash<qint64, qsizetype> index = readHeaders(headers, entries);
    headers.finish();
    if (entries.isEmpty())
        return std::nullopt;

    QSqlQuery lines =
        exec(lineGroupsSql(QStringLiteral("AND m.transaction_menu_order_transaction_ID = ?")), {transactionId});
    readLineGroups(lines, entries, index);
    lines.finish();

    QSqlQuery pays = exec(paymentsSql(QStringLiteral("WHERE p.transaction_payment_transaction_ID = ? "
                                                     "AND p.transaction_payment_NOT_DELETED = 1")),
                          {transactionId});
    readPayments(pays, entries, index);
    // The header joins give one reference row per id, so they cannot multiply the order; the
    // single entry is the result.
    return entries.first();
}

std::optional<qint64> DatabaseService::getLastTransactionId()
{
    const QVariant last = scalar(QStringLiteral("SELECT MAX(transaction_ID) as last_id FROM cafe_transaction"));
    // MAX over an empty table yields NULL, which would otherwise turn into order id 0.
    if (last.isNull())
        return std::nullopt;
    return last.toLongLong();
}

// Sets the fixed status 5 and clears the deleted mark, so the order shows in getOrderHistory.
// Resetting is_synced and the modification time marks the row as changed, as saveOrder does. An id
// without a row changes nothing.
void DatabaseService::updateTransactionStatus(qint64 transactionId)
{
    exec(QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 5, transaction_NOT_DELETED = 1, "
                        "transaction_DATE_MODIFIED = ?, is_synced = 0 WHERE transaction_ID = ?"),
         {dates::nowIso(), transactionId});
}

} // namespace selvane
