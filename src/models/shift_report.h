#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace selvane {

// What happened to an order during a shift, as recorded beside the order.
enum class ShiftEvent { Sale, Hold, Settle, Void };

struct ShiftPaymentTotal {
    QString method;
    qint64 count = 0;
    double amount = 0;
};

// A shift's figures: a snapshot for an X report, the frozen record of its Z report once closed.
struct ShiftReport {
    qint64 shiftId = 0;
    std::optional<QString> tillNumber;
    std::optional<qint64> zNumber; // only once closed
    QString openedBy;
    QString openedAt;
    QString closedBy;
    QString closedAt; // empty while open; the time of the snapshot is `takenAt`
    QString takenAt;
    QString firstCode;
    QString lastCode;
    qint64 salesCount = 0;
    double gross = 0;
    double itemDiscounts = 0;
    double orderDiscounts = 0;
    double net = 0;
    QList<ShiftPaymentTotal> payments;
    double openingCash = 0;
    double cashSales = 0; // cash kept from sales: stored cash payments, change already taken off
    double cashExpected = 0;
    std::optional<double> cashCounted;
    double cashDifference = 0; // counted − expected: over when positive, short when negative
    qint64 voidCount = 0;
    double voidAmount = 0;
    qint64 heldOpenCount = 0;
    double heldOpenAmount = 0;

    QString toJson() const;
    static ShiftReport fromJson(const QString &text);
};

} // namespace selvane
