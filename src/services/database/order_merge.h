#pragma once

#include "models/order_status.h"
#include "services/database/transaction.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace selvane {

// A value as the pull binds it, in the kinds SQLite stores: NULL (a member the server left out), an
// integer, a real or UTF-8 text.
struct PulledValue {
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0.0;
    std::string text;

    PulledValue() = default;
    PulledValue(qint64 value) : kind(Kind::Integer), integer(value) {}
    PulledValue(double value) : kind(Kind::Real), real(value) {}
    PulledValue(std::string value) : kind(Kind::Text), text(std::move(value)) {}
    PulledValue(const QString &value) : PulledValue(value.toStdString()) {}
    bool isNull() const { return kind == Kind::Null; }
};

// An order header from the store server as the pull stores it. The values are bound as they are; a null
// value stands for a member the server left out (stored as NULL).
struct PulledOrder {
    PulledValue customerName;
    PulledValue date;
    PulledValue adminId;
    PulledValue dateCreated;
    PulledValue dateModified;
    PulledValue grandTotalAsSent; // the member itself; grandTotal is what is stored
    PulledValue discountId;
    PulledValue note;
    PulledValue code;
    QString codeText; // the code as text; empty when there is none
    qint64 notDeleted = 1;
    qint64 voidFlag = 0;
    double grandTotal = 0.0;
    qint64 status = order_status::kFinished;
};

struct PulledLine {
    PulledValue pricelistId;
    PulledValue price;
    PulledValue dateCreated;
    PulledValue notDeleted{qint64(1)};
    PulledValue adminId;
    PulledValue discount{qint64(0)};
    PulledValue discountId;
};

struct PulledPayment {
    PulledValue typeId;
    PulledValue nominal;
    PulledValue dateCreated;
    PulledValue notDeleted{qint64(1)};
};

// The writes of one pull: one database transaction (rolled back unless commit() runs), its statements
// prepared once for all the orders it stores, on SQLite's own interface so that a value is bound as the
// bytes it came in. Everything it writes is marked as uploaded. A failing statement throws selvane::Error
// with the text the Qt driver gives for it.
class OrderMerge
{
public:
    OrderMerge();
    ~OrderMerge();
    OrderMerge(const OrderMerge &) = delete;
    OrderMerge &operator=(const OrderMerge &) = delete;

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
    sqlite3_stmt *statement(Statement which);
    void bind(sqlite3_stmt *statement, int position, const PulledValue &value);
    // Runs a statement to its end (or its first row) and readies it for the next binding.
    void run(sqlite3_stmt *statement);
    std::optional<Match> firstMatch(sqlite3_stmt *statement);
    [[noreturn]] void fail(const char *driverText);
    void finalize();

    Transaction m_transaction;
    sqlite3 *m_db = nullptr;
    std::array<sqlite3_stmt *, StatementCount> m_statements{};
};

} // namespace selvane
