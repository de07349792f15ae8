#pragma once

#include "models/order_status.h"
#include "services/database/transaction.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace selvane {

// An order header from the store server as the pull stores it. The values are bound as they are; an
// invalid QVariant stands for a member the server left out (stored as NULL).
struct PulledOrder {
    QVariant customerName;
    QVariant date;
    QVariant adminId;
    QVariant dateCreated;
    QVariant dateModified;
    QVariant grandTotalAsSent; // the member itself; grandTotal is what is stored
    QVariant discountId;
    QVariant note;
    QVariant code;
    QString codeText; // the code as text; empty when there is none
    qint64 notDeleted = 1;
    qint64 voidFlag = 0;
    double grandTotal = 0.0;
    qint64 status = order_status::kFinished;
};

struct PulledLine {
    QVariant pricelistId;
    QVariant price;
    QVariant dateCreated;
    QVariant notDeleted{1};
    QVariant adminId;
    QVariant discount{0};
    QVariant discountId;
};

struct PulledPayment {
    QVariant typeId;
    QVariant nominal;
    QVariant dateCreated;
    QVariant notDeleted{1};
};

// The writes of one pull: one database transaction (rolled back unless commit() runs), its statements
// prepared once for all the orders it stores. Everything it writes is marked as uploaded.
class OrderMerge
{
public:
    OrderMerge();

    struct Match {
        qint64 id = 0;
        bool pending = false; // is_synced 0: a local change not sent yet
    };
    // The local order a server header stands for: by its code; else by date, total and customer name
    // when the header has all three; else (a header without a code) the row an earlier pull stored from
    // the same header, by the values that pull stored.
    std::optional<Match> findLocal(const PulledOrder &order);
    qint64 insertOrder(const PulledOrder &order);
    // The header takes the server's values; the order's lines and payments are removed (the server's
    // follow).
    void replaceOrder(qint64 id, const PulledOrder &order);
    void insertLine(qint64 orderId, const PulledLine &line);
    void insertPayment(qint64 orderId, const PulledPayment &payment);
    void commit();

private:
    enum Statement {
        ByCode,
        ByDateTotalName,
        ByStoredValues,
        InsertOrder,
        UpdateOrder,
        DeleteLines,
        DeletePayments,
        InsertLine,
        InsertPayment,
        StatementCount
    };
    static QString statementText(Statement which);
    QSqlQuery &statement(Statement which);
    std::optional<Match> firstMatch(QSqlQuery &q);

    Transaction m_transaction;
    std::array<std::optional<QSqlQuery>, StatementCount> m_statements;
};

} // namespace selvane
