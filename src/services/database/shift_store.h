#pragma once

#include "models/shift_report.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace selvane {

struct ShiftRecord {
    qint64 id = 0;
    std::optional<QString> tillNumber;
    QString openedAt;
    QString openedBy;
    double openingCash = 0;
};

// The till's shifts and the orders recorded in them (tables till_shift and till_shift_order).
class ShiftStore
{
public:
    // Opens a shift; throws when one is open already.
    qint64 open(double openingCash, const QString &user, const std::optional<QString> &tillNumber);
    std::optional<ShiftRecord> current();
    // Records the event against the open shift; false (nothing recorded) when no shift is open.
    bool record(ShiftEvent event, qint64 transactionId);
    // The open shift's figures now; none when no shift is open.
    std::optional<ShiftReport> snapshot();
    // Closes the open shift with the next Z number and freezes its report. Throws when no shift is open
    // (a second close of the same shift finds none).
    ShiftReport closeZ(double countedCash, const QString &user);
    // Closed shifts' Z reports, newest first.
    QList<ShiftReport> pastZReports();
    std::optional<ShiftReport> zReport(qint64 zNumber);
    // The finished sales of a shift (sold in it, or held earlier and paid in it), in the order they were
    // recorded.
    QList<qint64> saleIds(qint64 shiftId);

    // Records, in one transaction on `db`, the orders this till stored whose shift record is missing (a
    // file written while a sale and its record were two writes, cut off between them): each in the shift
    // whose span holds the time it was last stored, with the event its status stands for. Orders pulled
    // from the store server are never the till's own and stay out. Returns how many were recorded.
    static qint64 recordUnrecorded(const QSqlDatabase &db);

private:
    ShiftReport figures(const ShiftRecord &shift, const QString &takenAt);
};

} // namespace selvane
