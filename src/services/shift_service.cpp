/*
 * Runs the life of a cashier's shift: opening it, recording orders in it, reporting on it and
 * closing it with a Z. The data work is left to ShiftStore, while this code adds the user's name,
 * the till number and the backup that follows a Z. The CSV exports first collect order ids, by
 * shift or by day, then load those orders and format them. reportText() turns a report into
 * fixed-width lines and uses ReceiptService for the line width and the centring, so reports and
 * receipts share one layout width.
 */
#include "services/shift_service.h"

#include "services/auth_service.h"
#include "services/backup_status.h"
#include "services/database/order_store.h"
#include "services/database/report_queries.h"
#include "services/database/shift_store.h"
#include "services/order_export.h"
#include "services/receipt_service.h"
#include "utils/app_config.h"
#include "utils/error.h"
#include "utils/formatters.h"
#include "utils/log.h"

namespace selvane {

namespace {

// A given name wins, even an empty one; otherwise the signed-in user's name is used, or an empty
// text when nobody is signed in.
QString userName(const std::optional<QString> &given)
{
    if (given)
        return *given;
    const std::optional<UserModel> user = AuthService::currentUser();
    return user ? user->name : QString();
}

// A stored time as the report shows it: "2025-05-03 14:07".
QString shownTime(const QString &iso)
{
    // Works on a copy, as replace() changes the text in place. Sixteen characters reach to the
    // minute: "2025-05-03T14:07:22" loses its ":22". A shorter or empty text comes back without
    // being padded.
    return QString(iso).replace(QLatin1Char('T'), QLatin1Char(' ')).left(16);
}

// Fills the middle with blanks so that the value ends at the last column: at width 32, a label of
// 5 and a value of 6 characters get 21 blanks. When both are too long for the line, one blank
// still parts them and the line runs over the width; nothing is cut or wrapped.
QString line(const QString &label, const QString &value, int width)
{
    const int gap = width - int(label.size()) - int(value.size());
    return label + QString(std::max(gap, 1), QLatin1Char(' ')) + value + QLatin1Char('\n');
}

QString money(double amount) { return Formatters::formatPrice(amount); }

// A discount is held as a positive amount and shown as a deduction; zero gets no sign, so no "-0"
// appears.
QString minus(double amount) { return amount > 0 ? QLatin1Char('-') + money(amount) : money(amount); }

} // namespace

std::optional<ShiftService::Open> ShiftService::current()
{
    const std::optional<ShiftRecord> shift = ShiftStore().current();
    if (!shift)
        return std::nullopt;
    return Open{shift->id, shift->openedAt, shift->openedBy, shift->openingCash};
}

qint64 ShiftService::open(double openingCash, const std::optional<QString> &user)
{
    const std::optional<int> till = AppConfig::tillNumber();
    // A till without a number opens its shift with no till, and reportText() then leaves the
    // "Till" line out.
    return ShiftStore().open(openingCash, userName(user),
                             till ? std::optional<QString>(QString::number(*till)) : std::nullopt);
}

bool ShiftService::record(ShiftEvent event, qint64 transactionId)
{
    // The result must be checked: on false, Sales::store() only logs and keeps the order, while
    // Sales::voidOrder() throws to stop the void.
    return ShiftStore().record(event, transactionId);
}

std::optional<ShiftReport> ShiftService::xReport() { return ShiftStore().snapshot(); }

ShiftReport ShiftService::closeZ(double countedCash, const std::optional<QString> &user)
{
    ShiftReport report = ShiftStore().closeZ(countedCash, userName(user));
    // A Z's figures are always in a backup: one is written into the backups folder right after the close.
    // The Z stands when it fails; the failure is logged and recorded for the administrator to see.
    BackupStatus::backupAfterZ(report.zNumber.value_or(0));
    return report;
}

QCoro::Task<ShiftReport> ShiftService::closeZAsync(double countedCash, std::optional<QString> user)
{
    // The close itself involves no wait; only the backup is awaited, so the caller receives the
    // report once the backup attempt has ended.
    ShiftReport report = ShiftStore().closeZ(countedCash, userName(user));
    // As closeZ: the Z stands when its backup fails; the failure is logged and recorded.
    co_await BackupStatus::backupAfterZAsync(report.zNumber.value_or(0));
    co_return report;
}

QList<ShiftReport> ShiftService::pastZReports() { return ShiftStore().pastZReports(); }

QByteArray ShiftService::salesLinesCsv(qint64 shiftId)
{
    // The namespace is needed: inside this member the bare name would find the member itself, not
    // the free function that builds the CSV.
    return selvane::salesLinesCsv(OrderStore().getOrderContents(ShiftStore().saleIds(shiftId)));
}

QByteArray ShiftService::daySalesLinesCsv(const QDate &day)
{
    // Chosen by day alone, with no shift given.
    return selvane::salesLinesCsv(OrderStore().getOrderContents(ReportQueries().finishedOrderIdsOn(day)));
}

QString ShiftService::reportText(const ShiftReport &r, const StoreProfileModel &profile)
{
    const int width = ReceiptService::lineWidth(profile);
    const QString rule = QString(width, QLatin1Char('-')) + QLatin1Char('\n');
    // Text longer than the line is cut by padCenter(), so a heading always takes one line. "X
    // REPORT" on 32 columns gets 12 blanks on each side.
    const auto centre = [width](const QString &text) -> QString {
        return ReceiptService::padCenter(text, width) + QLatin1Char('\n');
    };

    QString text;
    text += centre(profile.storeName);
    // The Z number alone decides between the two kinds of report, here and for the closing or
    // "Taken" lines below.
    text += centre(r.zNumber ? QStringLiteral("Z REPORT #") + QString::number(*r.zNumber)
                             : QStringLiteral("X REPORT"));
    text += rule;
    if (r.tillNumber)
        text += line(QStringLiteral("Till"), *r.tillNumber, width);
    text += line(QStringLiteral("Opened"), shownTime(r.openedAt), width);
    text += line(QStringLiteral("Opened by"), r.openedBy, width);
    if (r.zNumber) {
        text += line(QStringLiteral("Closed"), shownTime(r.closedAt), width);
        text += line(QStringLiteral("Closed by"), r.closedBy, width);
    } else {
        text += line(QStringLiteral("Taken"), shownTime(r.takenAt), width);
    }
    // A report without orders has empty codes; the dash keeps the line from looking unfinished.
    text +=
        line(QStringLiteral("First order"), r.firstCode.isEmpty() ? QStringLiteral("-") : r.firstCode, width);
    text +=
        line(QStringLiteral("Last order"), r.lastCode.isEmpty() ? QStringLiteral("-") : r.lastCode, width);
    text += rule;
    text += line(QStringLiteral("Sales"), QString::number(r.salesCount), width);
    text += line(QStringLiteral("Gross"), money(r.gross), width);
    text += line(QStringLiteral("Item discounts"), minus(r.itemDiscounts), width);
    text += line(QStringLiteral("Order discounts"), minus(r.orderDiscounts), width);
    text += line(QStringLiteral("Net"), money(r.net), width);
    text += rule;
    text += QStringLiteral("Payments\n");
    if (r.payments.isEmpty())
        text += QStringLiteral("  -\n");
    // The number of payments is part of the label, so the amounts still end in one column: "Cash"
    // with 3 payments gives the label "  Cash (3)".
    for (const ShiftPaymentTotal &p : r.payments)
        text += line(QStringLiteral("  ") + p.method + QStringLiteral(" (") + QString::number(p.count) +
                         QLatin1Char(')'),
                     money(p.amount), width);
    text += rule;
    text += line(QStringLiteral("Opening cash"), money(r.openingCash), width);
    text += line(QStringLiteral("Cash sales"), money(r.cashSales), width);
    text += line(QStringLiteral("Cash expected"), money(r.cashExpected), width);
    // Depends on the count being there, not on the Z number; without a count, neither it nor a
    // difference is printed.
    if (r.cashCounted) {
        text += line(QStringLiteral("Cash counted"), money(*r.cashCounted), width);
        // The word follows the sign, and the amount keeps its sign as well: -5 is "Short" and is
        // passed on as -5. Only exactly zero gives "Difference".
        const QString verdict = r.cashDifference > 0   ? QStringLiteral("Over")
                                : r.cashDifference < 0 ? QStringLiteral("Short")
                                                       : QStringLiteral("Difference");
        text += line(verdict, money(r.cashDifference), width);
    }
    text += rule;
    text += line(QStringLiteral("Voided orders (") + QString::number(r.voidCount) + QLatin1Char(')'),
                 money(r.voidAmount), width);
    text += line(QStringLiteral("Held orders open (") + QString::number(r.heldOpenCount) + QLatin1Char(')'),
                 money(r.heldOpenAmount), width);
    text += QString(width, QLatin1Char('=')) + QLatin1Char('\n');
    return text;
}

} // namespace selvane
