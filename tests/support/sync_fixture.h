#pragma once

// The sync tests: a fresh store with the fake store server (the server fixture), request deadlines, and
// helpers to write transaction rows with plain SQL and to look at tables.

#include "services/sync/store_client.h"
#include "support/run_task.h"
#include "support/server_fixture.h"

#include <QSqlRecord>
#include <QStringList>
#include <QTest>

namespace selvane::test {

// The sync tests' world is the server fixture as it is.
using SyncEnv = ServerFixture;

// Every store-server request that names no deadline of its own gets this one while the guard lives.
class RequestDeadline
{
public:
    explicit RequestDeadline(std::chrono::milliseconds deadline)
    {
        StoreClient::setRequestDeadline(deadline);
    }
    ~RequestDeadline() { StoreClient::setRequestDeadline(StoreClient::kStandardDeadline); }
    RequestDeadline(const RequestDeadline &) = delete;
    RequestDeadline &operator=(const RequestDeadline &) = delete;
};

// Every row of a table as one text per row (columns in order, values with their kind), in storage order.
inline QStringList dumpTable(test::Db &db, const QString &table)
{
    QStringList rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : QString::fromLatin1(v.typeName()) + u':' + v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

inline QStringList dumpTables(test::Db &db, const QStringList &tables)
{
    QStringList all;
    for (const QString &t : tables)
        all << (t + u':') << dumpTable(db, t);
    return all;
}

// Transaction rows written with plain SQL, as a sale stores them.
struct TxRow {
    TxRow(QString code_, double total_ = 25000.0, int status_ = 4, QVariant note_ = {},
          QVariant customer_ = QStringLiteral("Budi"),
          QString date_ = QStringLiteral("2025-03-07T10:00:00.000"), int synced_ = 0)
        : code(std::move(code_)), total(total_), status(status_), note(std::move(note_)),
          customer(std::move(customer_)), date(std::move(date_)), synced(synced_)
    {}
    QString code;
    double total;
    int status;
    QVariant note;
    QVariant customer;
    QString date;
    int synced;
};

inline qint64 addTransaction(test::Db &db, const TxRow &t)
{
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, "
                    "transaction_admin_ID, "
                    "transaction_admin_name, transaction_DATE_CREATED, transaction_DATE_MODIFIED, "
                    "transaction_NOT_DELETED, transaction_VOID_FLAG, transaction_GRAND_TOTAL, "
                    "transaction_discount_percentage_ID, is_synced, transaction_NOTE, transaction_CODE, "
                    "transaction_status_ID) VALUES (?, ?, 1, 'Administrator', ?, ?, 1, 0, ?, 0, ?, ?, ?, ?)"),
                {t.customer, t.date, t.date, t.date, t.total, t.synced, t.note, t.code, t.status});
    return q.lastInsertId().toLongLong();
}

inline void addLine(test::Db &db, qint64 transactionId, int priceListId, double price, int notDeleted = 1)
{
    db.exec(
        QStringLiteral(
            "INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
            "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
            "transaction_menu_order_DATE_CREATED, transaction_menu_order_NOT_DELETED, "
            "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
            "transaction_menu_order_discount_ID) VALUES (?, ?, ?, '2025-03-07T10:00:00.000', ?, 1, 0, 0)"),
        {transactionId, priceListId, price, notDeleted});
}

inline void addPayment(test::Db &db, qint64 transactionId, int typeId, double nominal)
{
    db.exec(QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                           "transaction_payment_transaction_ID, transaction_payment_NOMINAL, "
                           "transaction_payment_DATE_CREATED, transaction_payment_NOT_DELETED, is_synced) "
                           "VALUES (?, ?, ?, '2025-03-07T10:00:00.000', 1, 0)"),
            {typeId, transactionId, nominal});
}

inline QVariant syncedFlag(test::Db &db, qint64 transactionId)
{
    return db.scalar(QStringLiteral("SELECT is_synced FROM cafe_transaction WHERE transaction_ID = ?"),
                     {transactionId});
}

} // namespace selvane::test
