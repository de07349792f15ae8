#include "services/database/order_store.h"

#include "services/database/catalogue_store.h"
#include "services/database/order_tables.h"
#include "services/database/schema.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "models/value_checks.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QCoreApplication>

// Saving an order at the checkout.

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
        throw Error(
            QCoreApplication::translate("OrderStore", "A product in the cart has no variant: ") +
            (line.product ? line.product->name : QCoreApplication::translate("OrderStore", "(none)")));
    const QList<ProductVariant> &variants = line.product->variants;
    if (line.size) {
        for (const ProductVariant &v : variants) {
            if (v.code == *line.size)
                return v;
        }
    }
    return variants.first();
}

} // namespace

namespace {

// The values of the header row a save writes, worked out before its transaction.
struct HeaderValues {
    QString now;
    QVariant userId;
    QVariant userName;
    QVariant orderDiscountId;
};

// Writes the header: a new row, or over the row of the order's id (whose lines and payments go, to be
// written again). Returns the order's id.
qint64 writeHeader(const Order &order, const HeaderValues &h)
{
    const QVariant status(order.status);
    const double total = order.grandTotal;
    if (!order.id) {
        // In the column order of ot::order::written().
        QSqlQuery q = sql::run(sql::insert(ot::order::table, ot::order::written()),
                               {checks::storedText(order.customerName), h.now, h.userId, h.userName, h.now,
                                h.now, 1, 0, total, h.orderDiscountId, 0, optionalText(order.note),
                                checks::storedText(order.code), status});
        return q.lastInsertId().toLongLong();
    }
    const qint64 orderId = *order.id;
    QSqlQuery q = sql::run(
        sql::update(ot::order::table,
                    {ot::order::customerName, ot::order::dateModified, ot::order::adminName,
                     ot::order::notDeleted, ot::order::voidFlag, ot::order::grandTotal, ot::order::discountId,
                     ot::order::synced, ot::order::note, ot::order::code, ot::order::statusId},
                    ot::order::id),
        {checks::storedText(order.customerName), h.now, h.userName, 1, 0, total, h.orderDiscountId, 0,
         optionalText(order.note), checks::storedText(order.code), status, orderId});
    // Lines or payments without their order must never be left behind.
    if (q.numRowsAffected() < 1)
        throw Error(QCoreApplication::translate("OrderStore", "The order to update no longer exists"));
    sql::run(sql::deleteWhere(ot::line::table, ot::line::orderId), {orderId});
    sql::run(sql::deleteWhere(ot::payment::table, ot::payment::orderId), {orderId});
    return orderId;
}

// One line row per unit, each unit's note beside it by its position among the order's rows.
void writeLines(qint64 orderId, const Order &order, const HeaderValues &h)
{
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
            lineInsert.bindValue(3, h.now);
            lineInsert.bindValue(4, 1);
            lineInsert.bindValue(5, h.userId);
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
}

// The payments, change taken off "Cash" payments, and beside them what each was tendered with.
void writePayments(qint64 orderId, const Order &order, const QList<QVariantMap> &paymentTypes,
                   const QString &now)
{
    double paid = 0.0;
    for (const Payment &payment : order.payments)
        paid += payment.amount;
    double change = paid - order.grandTotal;

    sql::run(schema::createTenderTableStatement());
    sql::run(sql::deleteWhere(ot::tender::table, ot::tender::orderId), {orderId});
    // In the column order of ot::payment::written() and ot::tender::written().
    QSqlQuery paymentInsert = sql::prepare(sql::insert(ot::payment::table, ot::payment::written()));
    QSqlQuery tenderInsert = sql::prepare(sql::insert(ot::tender::table, ot::tender::written()));
    qint64 position = 0;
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
        const qint64 typeId = mapPaymentMethodToId(paymentTypes, method);
        paymentInsert.bindValue(0, typeId);
        paymentInsert.bindValue(1, orderId);
        paymentInsert.bindValue(2, stored);
        paymentInsert.bindValue(3, now);
        paymentInsert.bindValue(4, 1);
        paymentInsert.bindValue(5, 0);
        sql::exec(paymentInsert);
        sql::exec(tenderInsert, {orderId, position++, typeId, amount});
    }
}

} // namespace

qint64 OrderStore::saveOrder(const Order &order, const std::function<void(qint64)> &alsoWrite)
{
    const std::optional<UserModel> &user = order.cashier;
    HeaderValues header;
    header.now = dates::nowIso();
    header.userId = integerOrNull(user ? user->id : QStringLiteral("0"));
    header.userName = checks::storedText(user ? user->name : QStringLiteral(""));
    header.orderDiscountId =
        integerOrNull(order.orderDiscount ? order.orderDiscount->id : QStringLiteral("0"));
    // Read before the transaction, every stored type included, so that types no longer offered still map.
    const QList<QVariantMap> paymentTypes = CatalogueStore().getAllPaymentTypes();

    Transaction tx;
    const qint64 orderId = writeHeader(order, header);
    writeLines(orderId, order, header);
    writePayments(orderId, order, paymentTypes, header.now);
    if (alsoWrite)
        alsoWrite(orderId);
    tx.commit();
    return orderId;
}

} // namespace selvane
