#include "services/database/order_merge.h"

#include "services/database/order_tables.h"
#include "services/database/sql.h"

namespace selvane {

namespace {
namespace ot = order_tables;

QString findStatement(const QString &where)
{
    return QStringLiteral("SELECT ") + ot::order::id + QStringLiteral(", ") + ot::order::synced +
           QStringLiteral(" FROM ") + ot::order::table + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" ORDER BY ") + ot::order::id + QStringLiteral(" LIMIT 1");
}
} // namespace

QString OrderMerge::statementText(Statement which)
{
    const auto is = [](QLatin1String column) -> QString { return column + QStringLiteral(" IS ?"); };
    const auto equals = [](QLatin1String column) -> QString { return column + QStringLiteral(" = ?"); };
    const QString andText = QStringLiteral(" AND ");
    switch (which) {
    case ByCode: return findStatement(equals(ot::order::code));
    case ByDateTotalName:
        return findStatement(equals(ot::order::date) + andText + equals(ot::order::grandTotal) + andText +
                             equals(ot::order::customerName));
    case ByStoredValues:
        return findStatement(is(ot::order::code) + andText + is(ot::order::date) + andText +
                             is(ot::order::dateCreated) + andText + is(ot::order::customerName) + andText +
                             equals(ot::order::grandTotal));
    case InsertOrder: return sql::insert(ot::order::table, ot::order::written());
    case UpdateOrder:
        return QStringLiteral("UPDATE ") + ot::order::table + QStringLiteral(" SET ") +
               equals(ot::order::customerName) + QStringLiteral(", ") + equals(ot::order::note) +
               QStringLiteral(", ") + equals(ot::order::dateModified) + QStringLiteral(", ") +
               equals(ot::order::grandTotal) + QStringLiteral(", ") + equals(ot::order::notDeleted) +
               QStringLiteral(", ") + equals(ot::order::voidFlag) + QStringLiteral(", ") +
               equals(ot::order::statusId) + QStringLiteral(", ") + ot::order::code +
               QStringLiteral(" = COALESCE(?, ") + ot::order::code + QStringLiteral("), ") +
               ot::order::synced + QStringLiteral(" = 1 WHERE ") + equals(ot::order::id);
    case DeleteLines: return sql::deleteWhere(ot::line::table, ot::line::orderId);
    case DeletePayments: return sql::deleteWhere(ot::payment::table, ot::payment::orderId);
    case InsertLine: return sql::insert(ot::line::table, ot::line::written());
    case InsertPayment:
    case StatementCount: break;
    }
    return sql::insert(ot::payment::table, ot::payment::written());
}

OrderMerge::OrderMerge() = default;

QSqlQuery &OrderMerge::statement(Statement which)
{
    std::optional<QSqlQuery> &slot = m_statements[size_t(which)];
    if (!slot)
        slot = sql::prepare(statementText(which));
    return *slot;
}

std::optional<OrderMerge::Match> OrderMerge::firstMatch(QSqlQuery &q)
{
    sql::exec(q);
    std::optional<Match> match;
    if (q.next())
        match = Match{q.value(0).toLongLong(), q.value(1).toLongLong() == 0};
    q.finish();
    return match;
}

std::optional<OrderMerge::Match> OrderMerge::findLocal(const PulledOrder &order)
{
    if (!order.codeText.isEmpty()) {
        QSqlQuery &q = statement(ByCode);
        q.bindValue(0, order.codeText);
        if (auto m = firstMatch(q))
            return m;
    }
    if (order.date.isValid() && order.grandTotalAsSent.isValid() && order.customerName.isValid()) {
        QSqlQuery &q = statement(ByDateTotalName);
        q.bindValue(0, order.date);
        q.bindValue(1, order.grandTotalAsSent);
        q.bindValue(2, order.customerName);
        return firstMatch(q);
    }
    if (!order.codeText.isEmpty())
        return std::nullopt;
    // A header without a code that lacks its date, total or customer name: recognise the row an earlier
    // pull stored from it, by the values that pull stored. A member the header lacks matches only a
    // column that is NULL too (the total only the 0 that stands for a missing total), and the row must
    // have no code either (NULL, or "" when the header sends an empty code), so a local sale never
    // matches. The creation date joins the key, so that two code-less headers differing only there stay
    // two orders.
    QSqlQuery &q = statement(ByStoredValues);
    q.bindValue(0, order.code);
    q.bindValue(1, order.date);
    q.bindValue(2, order.dateCreated);
    q.bindValue(3, order.customerName);
    q.bindValue(4, order.grandTotal);
    return firstMatch(q);
}

qint64 OrderMerge::insertOrder(const PulledOrder &order)
{
    // In the column order of ot::order::written(); no user name travels with a pulled order.
    QSqlQuery &q = statement(InsertOrder);
    q.bindValue(0, order.customerName);
    q.bindValue(1, order.date);
    q.bindValue(2, order.adminId);
    q.bindValue(3, QVariant());
    q.bindValue(4, order.dateCreated);
    q.bindValue(5, order.dateModified);
    q.bindValue(6, order.notDeleted);
    q.bindValue(7, order.voidFlag);
    q.bindValue(8, order.grandTotal);
    q.bindValue(9, order.discountId);
    q.bindValue(10, 1);
    q.bindValue(11, order.note);
    q.bindValue(12, order.code);
    q.bindValue(13, order.status);
    sql::exec(q);
    return q.lastInsertId().toLongLong();
}

void OrderMerge::replaceOrder(qint64 id, const PulledOrder &order)
{
    QSqlQuery &update = statement(UpdateOrder);
    update.bindValue(0, order.customerName);
    update.bindValue(1, order.note);
    update.bindValue(2, order.dateModified);
    update.bindValue(3, order.grandTotal);
    update.bindValue(4, order.notDeleted);
    update.bindValue(5, order.voidFlag);
    update.bindValue(6, order.status);
    update.bindValue(7, order.codeText.isEmpty() ? QVariant() : order.code);
    update.bindValue(8, id);
    sql::exec(update);
    sql::exec(statement(DeleteLines), {id});
    sql::exec(statement(DeletePayments), {id});
}

void OrderMerge::insertLine(qint64 orderId, const PulledLine &line)
{
    // In the column order of ot::line::written().
    QSqlQuery &q = statement(InsertLine);
    q.bindValue(0, orderId);
    q.bindValue(1, line.pricelistId);
    q.bindValue(2, line.price);
    q.bindValue(3, line.dateCreated);
    q.bindValue(4, line.notDeleted);
    q.bindValue(5, line.adminId);
    q.bindValue(6, line.discount);
    q.bindValue(7, line.discountId);
    sql::exec(q);
}

void OrderMerge::insertPayment(qint64 orderId, const PulledPayment &payment)
{
    // In the column order of ot::payment::written().
    QSqlQuery &q = statement(InsertPayment);
    q.bindValue(0, payment.typeId);
    q.bindValue(1, orderId);
    q.bindValue(2, payment.nominal);
    q.bindValue(3, payment.dateCreated);
    q.bindValue(4, payment.notDeleted);
    q.bindValue(5, 1);
    sql::exec(q);
}

void OrderMerge::commit()
{
    // The statements go first: the commit then finds none of them still running.
    for (std::optional<QSqlQuery> &slot : m_statements)
        slot.reset();
    m_transaction.commit();
}

} // namespace selvane
