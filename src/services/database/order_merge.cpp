#include "services/database/order_merge.h"

#include "services/database/connection.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "services/database/sqlite_statement.h"
#include "utils/error.h"

#include <QCoreApplication>

#include <sqlite3.h>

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

namespace {

// A column as QVariant::toLongLong() reads the value the Qt driver gives for it.
qint64 integerAt(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: return qRound64(sqlite3_column_double(statement, column));
    case SQLITE_NULL: return 0;
    default: break;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column)).toLongLong();
}

} // namespace

OrderMerge::OrderMerge() : m_db(sqlite::handleOf(Connection::database())) {}

OrderMerge::~OrderMerge() { finalize(); }

void OrderMerge::finalize()
{
    for (sqlite3_stmt *&statement : m_statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

void OrderMerge::fail(const char *driverText)
{
    // The text the Qt driver gives: the database's message, then its own.
    throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)) + u' ' +
                QCoreApplication::translate("QSQLiteResult", driverText));
}

sqlite3_stmt *OrderMerge::statement(Statement which)
{
    sqlite3_stmt *&slot = m_statements[size_t(which)];
    if (!slot) {
        const QByteArray text = statementText(which).toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &slot, nullptr) != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            fail("Unable to execute statement");
        }
    }
    return slot;
}

void OrderMerge::bind(sqlite3_stmt *statement, int position, const PulledValue &value)
{
    int rc = SQLITE_OK;
    switch (value.kind) {
    case PulledValue::Kind::Null: rc = sqlite3_bind_null(statement, position + 1); break;
    case PulledValue::Kind::Integer: rc = sqlite3_bind_int64(statement, position + 1, value.integer); break;
    case PulledValue::Kind::Real: rc = sqlite3_bind_double(statement, position + 1, value.real); break;
    case PulledValue::Kind::Text:
        // Not copied: every value bound lives until the statement has run.
        rc = sqlite3_bind_text64(statement, position + 1, value.text.data(), value.text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK)
        fail("Unable to bind parameters");
}

void OrderMerge::run(sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(statement);
        fail("Unable to fetch row");
    }
    sqlite3_reset(statement);
}

std::optional<OrderMerge::Match> OrderMerge::firstMatch(sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(statement);
        fail("Unable to fetch row");
    }
    std::optional<Match> match;
    if (rc == SQLITE_ROW)
        match = Match{integerAt(statement, 0), integerAt(statement, 1) == 0};
    sqlite3_reset(statement);
    return match;
}

std::optional<OrderMerge::Match> OrderMerge::findLocal(const PulledOrder &order)
{
    if (!order.codeText.isEmpty()) {
        sqlite3_stmt *q = statement(ByCode);
        const PulledValue code(order.codeText); // bound as it stands: it must outlive the step
        bind(q, 0, code);
        if (auto m = firstMatch(q))
            return m;
    }
    if (!order.date.isNull() && !order.grandTotalAsSent.isNull() && !order.customerName.isNull()) {
        sqlite3_stmt *q = statement(ByDateTotalName);
        bind(q, 0, order.date);
        bind(q, 1, order.grandTotalAsSent);
        bind(q, 2, order.customerName);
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
    sqlite3_stmt *q = statement(ByStoredValues);
    bind(q, 0, order.code);
    bind(q, 1, order.date);
    bind(q, 2, order.dateCreated);
    bind(q, 3, order.customerName);
    bind(q, 4, PulledValue(order.grandTotal));
    return firstMatch(q);
}

qint64 OrderMerge::insertOrder(const PulledOrder &order)
{
    // In the column order of ot::order::written(); no user name travels with a pulled order.
    sqlite3_stmt *q = statement(InsertOrder);
    bind(q, 0, order.customerName);
    bind(q, 1, order.date);
    bind(q, 2, order.adminId);
    bind(q, 3, PulledValue());
    bind(q, 4, order.dateCreated);
    bind(q, 5, order.dateModified);
    bind(q, 6, PulledValue(order.notDeleted));
    bind(q, 7, PulledValue(order.voidFlag));
    bind(q, 8, PulledValue(order.grandTotal));
    bind(q, 9, order.discountId);
    bind(q, 10, PulledValue(qint64(1)));
    bind(q, 11, order.note);
    bind(q, 12, order.code);
    bind(q, 13, PulledValue(order.status));
    run(q);
    return sqlite3_last_insert_rowid(m_db);
}

void OrderMerge::replaceOrder(qint64 id, const PulledOrder &order)
{
    sqlite3_stmt *update = statement(UpdateOrder);
    bind(update, 0, order.customerName);
    bind(update, 1, order.note);
    bind(update, 2, order.dateModified);
    bind(update, 3, PulledValue(order.grandTotal));
    bind(update, 4, PulledValue(order.notDeleted));
    bind(update, 5, PulledValue(order.voidFlag));
    bind(update, 6, PulledValue(order.status));
    const PulledValue none;
    bind(update, 7, order.codeText.isEmpty() ? none : order.code);
    bind(update, 8, PulledValue(id));
    run(update);
    for (const Statement which : {DeleteLines, DeletePayments}) {
        sqlite3_stmt *q = statement(which);
        bind(q, 0, PulledValue(id));
        run(q);
    }
}

void OrderMerge::insertLine(qint64 orderId, const PulledLine &line)
{
    // In the column order of ot::line::written().
    sqlite3_stmt *q = statement(InsertLine);
    bind(q, 0, PulledValue(orderId));
    bind(q, 1, line.pricelistId);
    bind(q, 2, line.price);
    bind(q, 3, line.dateCreated);
    bind(q, 4, line.notDeleted);
    bind(q, 5, line.adminId);
    bind(q, 6, line.discount);
    bind(q, 7, line.discountId);
    run(q);
}

void OrderMerge::insertPayment(qint64 orderId, const PulledPayment &payment)
{
    // In the column order of ot::payment::written().
    sqlite3_stmt *q = statement(InsertPayment);
    bind(q, 0, payment.typeId);
    bind(q, 1, PulledValue(orderId));
    bind(q, 2, payment.nominal);
    bind(q, 3, payment.dateCreated);
    bind(q, 4, payment.notDeleted);
    bind(q, 5, PulledValue(qint64(1)));
    run(q);
}

void OrderMerge::commit()
{
    // The statements go first: the commit then finds none of them still running.
    finalize();
    m_transaction.commit();
}

} // namespace selvane
