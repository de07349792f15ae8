#pragma once

#include "models/shift_report.h"
#include "models/store_profile_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace selvane {

// The till's shifts: one is opened with the cash in the drawer, every sale, hold, settle and void is
// recorded against it, an X report reads its figures at any time, and a Z report closes it under the next
// number for good. A settle belongs to the shift in which it was paid. Instances hold nothing.
class ShiftService
{
public:
    struct Open {
        qint64 id = 0;
        QString openedAt;
        QString openedBy;
        double openingCash = 0;
    };

    // The open shift, if any.
    std::optional<Open> current();
    bool isOpen() { return current().has_value(); }
    // Opens a shift for `user` (the signed-in user's name when none is given) on this till; throws when
    // one is open already.
    qint64 open(double openingCash, const std::optional<QString> &user = std::nullopt);
    // Records what happened to an order against the open shift; false when no shift is open. Inside the
    // transaction that stores the order (Sales does so), so that both are stored or neither.
    bool record(ShiftEvent event, qint64 transactionId);
    // The open shift's figures now; none when no shift is open.
    std::optional<ShiftReport> xReport();
    // Closes the open shift with the next Z number and then writes a backup into the backups folder (as the
    // daily one, same rotation; a failed backup is logged and recorded in BackupStatus, and leaves the Z as
    // it is). Throws when no shift is open.
    ShiftReport closeZ(double countedCash, const std::optional<QString> &user = std::nullopt);
    // closeZ with the backup after it copied on a worker thread: the event loop turns meanwhile.
    QCoro::Task<ShiftReport> closeZAsync(double countedCash, std::optional<QString> user = std::nullopt);
    // Closed shifts, newest first.
    QList<ShiftReport> pastZReports();
    // The sales lines of a shift (ShiftReport::shiftId, or Open::id) as a CSV file (services/order_export.h):
    // the lines of its finished sales (sold in it, or held earlier and paid in it).
    QByteArray salesLinesCsv(qint64 shiftId);
    // The same for the finished sales of a calendar day, by their stored date as the dashboard counts them.
    static QByteArray daySalesLinesCsv(const QDate &day);

    // The report as receipt text, 32 characters wide or 42 on 80 mm paper, every line ending in "\n": an X
    // report for a shift still open, a Z report for a closed one.
    static QString reportText(const ShiftReport &report, const StoreProfileModel &profile);
};

} // namespace selvane
