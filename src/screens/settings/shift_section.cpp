/*
 * Draws the settings card for the shift and runs its actions as coroutines started from button
 * clicks. load() reads the current shift and the past Z reports into the card, and refresh()
 * enables buttons from m_open, m_busy and the selected row. Opening a shift or taking a Z report
 * sets m_busy first and clears it with a reload at the end. Dialogs and exports suspend the
 * coroutine, so a QPointer to the card is tested after such a wait before members are used again.
 * Reports reach the screen through showReport(), which hands the shared printer to the dialog.
 */
#include "screens/settings/shift_section.h"

#include "services/backup_status.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/shift_service.h"
#include "ui/backup_health.h"
#include "ui/csv_file_export.h"
#include "ui/flow_layout.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/formatters.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"
#include "widgets/cash_entry_dialog.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

namespace {

// Cuts an ISO time to the minute: "2024-05-01T09:30:15" becomes "2024-05-01 09:30", which is 16
// characters. The date stays in the first 10, which exportOpenShift() relies on for its file name.
QString shownTime(const QString &iso)
{
    return QString(iso).replace(QLatin1Char('T'), QLatin1Char(' ')).left(16);
}

QPushButton *outlined(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A dynamic property that a style sheet can select on, as with "card" and "role" below.
    button->setProperty("kind", QStringLiteral("outlined"));
    return button;
}

} // namespace

// Without a printer from the caller the card makes a PlatformReceiptPrinter, so m_printer is set
// in either case.
ShiftSection::ShiftSection(std::shared_ptr<ReceiptPrinter> printer, QWidget *parent)
    : QFrame(parent), m_printer(printer ? std::move(printer) : std::make_shared<PlatformReceiptPrinter>())
{
    setObjectName(QStringLiteral("shiftCard"));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("Shift"), this);
    heading->setProperty("role", QStringLiteral("sectionHeading"));
    layout->addWidget(heading);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("shiftStatus"));
    m_status->setWordWrap(true);
    m_status->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_status);

    // The buttons wrap onto further rows in a narrow window.
    auto *buttons = new FlowLayout;
    m_openShift = outlined(tr("Open Shift"), "openShiftButton", this);
    m_xReport = outlined(tr("X Report"), "xReportButton", this);
    m_zReport = outlined(tr("Z Report"), "zReportButton", this);
    m_exportShift = outlined(tr("Export CSV"), "exportShiftCsvButton", this);
    for (QPushButton *b : {m_openShift, m_xReport, m_zReport, m_exportShift})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(tr("Past Z reports"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("zReportList"));
    m_list->setMinimumHeight(100);
    m_list->setMaximumHeight(160);
    layout->addWidget(m_list);
    auto *listButtons = new QHBoxLayout;
    m_reprint = outlined(tr("Show / Reprint"), "reprintZButton", this);
    m_exportZ = outlined(tr("Export CSV"), "exportZCsvButton", this);
    listButtons->addWidget(m_reprint);
    listButtons->addWidget(m_exportZ);
    listButtons->addStretch(1);
    layout->addLayout(listButtons);

    // A clicked slot cannot await, so each coroutine is handed to fireAndForget with a text naming
    // the action.
    connect(m_openShift, &QPushButton::clicked, this,
            [this] { fireAndForget(openShift(), QStringLiteral("Open a shift")); });
    connect(m_xReport, &QPushButton::clicked, this,
            [this] { fireAndForget(showXReport(), QStringLiteral("X report")); });
    connect(m_zReport, &QPushButton::clicked, this,
            [this] { fireAndForget(takeZReport(), QStringLiteral("Z report")); });
    connect(m_reprint, &QPushButton::clicked, this,
            [this] { fireAndForget(reprintSelected(), QStringLiteral("Z report reprint")); });
    connect(m_exportShift, &QPushButton::clicked, this,
            [this] { fireAndForget(exportOpenShift(), QStringLiteral("Shift CSV export")); });
    connect(m_exportZ, &QPushButton::clicked, this,
            [this] { fireAndForget(exportSelected(), QStringLiteral("Z report CSV export")); });
    // The reprint and export buttons below the list depend on the current row, so a change of
    // selection works them out again.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ShiftSection::refresh);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this] { fireAndForget(reprintSelected(), QStringLiteral("Z report reprint")); });
    // Must stay last: load() and the refresh() it ends with use the labels, list and buttons
    // created above.
    load();
}

// Rebuilds the card from the stored shifts. The list is emptied first, so a repeated call does not
// double the rows, and a read error replaces the status text instead of leaving the function.
void ShiftSection::load()
{
    m_list->clear();
    try {
        ShiftService shifts;
        const std::optional<ShiftService::Open> open = shifts.current();
        m_open = open.has_value();
        // 0 stands for no open shift; exportOpenShift() tests m_open before it uses the id.
        m_openId = open ? open->id : 0;
        m_status->setText(open ? tr("Shift open since %1 by %2, opening cash %3.")
                                     .arg(shownTime(open->openedAt), open->openedBy,
                                          Formatters::formatPrice(open->openingCash))
                               : tr("No shift is open."));
        for (const ShiftReport &z : shifts.pastZReports()) {
            auto *item =
                new QListWidgetItem(tr("Z #%1  ·  %2  ·  %3  ·  %4")
                                        .arg(QString::number(z.zNumber.value_or(0)), shownTime(z.closedAt),
                                             z.closedBy, Formatters::formatPrice(z.net)),
                                    m_list);
            // The row carries two keys: the Z number, by which reprintSelected() finds the report,
            // and the shift id, by which exportSelected() fetches the sales lines.
            item->setData(Qt::UserRole, z.zNumber.value_or(0));
            item->setData(Qt::UserRole + 1, z.shiftId);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Shifts could not be read: ") + errorText(e));
        m_status->setText(tr("Shifts could not be read: ") + errorText(e));
    }
    refresh();
}

// While m_busy is set all six buttons are off. Otherwise opening needs no shift to be open, the X
// report, Z report and shift export need one, and the two list buttons need a current row.
void ShiftSection::refresh()
{
    m_openShift->setEnabled(!m_busy && !m_open);
    m_xReport->setEnabled(!m_busy && m_open);
    m_zReport->setEnabled(!m_busy && m_open);
    m_reprint->setEnabled(!m_busy && m_list->currentItem() != nullptr);
    m_exportShift->setEnabled(!m_busy && m_open);
    m_exportZ->setEnabled(!m_busy && m_list->currentItem() != nullptr);
}

// Text and title are taken by value, so they live in the coroutine's own frame while the dialog is
// open.
QCoro::Task<> ShiftSection::showReport(QString text, QString title)
{
    QPointer<ShiftSection> self(this);
    // The width used when the store profile cannot be read; the report is then still shown and the
    // error only logged.
    qint64 paperSize = 58;
    try {
        paperSize = DatabaseService().getStoreProfile().paperSize;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Store profile could not be read: ") + errorText(e));
    }
    auto *dialog = new ReceiptDialog(text, paperSize, m_printer, this, this);
    dialog->setObjectName(QStringLiteral("shiftReportDialog"));
    dialog->setReportTitle(title);
    QPointer<ReceiptDialog> guard(dialog);
    co_await showDialog(dialog);
    // The dialog is a child of this card and may have been destroyed with it during the wait,
    // which leaves the guard null.
    if (guard)
        guard->deleteLater();
    Q_UNUSED(self);
}

QCoro::Task<> ShiftSection::openShift()
{
    QPointer<ShiftSection> self(this);
    m_busy = true;
    refresh();
    // The outcome is not looked at here; the load() below reads from the service whether a shift
    // is now open.
    co_await ensureOpenShift(this);
    if (!self)
        co_return;
    m_busy = false;
    load();
    Q_EMIT actionFinished();
}

QCoro::Task<> ShiftSection::showXReport()
{
    QPointer<ShiftSection> self(this);
    QString text;
    try {
        const std::optional<ShiftReport> report = ShiftService().xReport();
        // Text stays empty both when no shift is open and when the report fails, and an empty text
        // skips the dialog below.
        if (report)
            text = ShiftService::reportText(*report, DatabaseService().getStoreProfile());
    } catch (const std::exception &e) {
        Notice::show(this, tr("The X report could not be made: ") + errorText(e), Notice::Kind::Error);
    }
    if (!text.isEmpty())
        co_await showReport(text, tr("X REPORT"));
    if (!self)
        co_return;
    load();
    Q_EMIT actionFinished();
}

QCoro::Task<> ShiftSection::takeZReport()
{
    QPointer<ShiftSection> self(this);
    m_busy = true;
    refresh();
    // Captures the bare this pointer, so after a wait it may be called only once self has been
    // tested.
    const auto finish = [this] {
        m_busy = false;
        load();
        Q_EMIT actionFinished();
    };
    // Stays empty if no shift is open or the read throws; only the second shows a notice. The
    // figures are read once, before the dialogs, and serve both the held orders warning and the
    // expected cash.
    std::optional<ShiftReport> now;
    try {
        now = ShiftService().xReport();
    } catch (const std::exception &e) {
        Notice::show(this, tr("The Z report could not be made: ") + errorText(e), Notice::Kind::Error);
    }
    if (!now) {
        finish();
        co_return;
    }
    if (now->heldOpenCount > 0) {
        QDialog *box = kit::confirmDialog(
            this, tr("Held Orders Open"),
            tr("%1 held order(s) worth %2 are still open. They are not in this shift's sales until they are "
               "paid. Close the shift anyway?")
                .arg(now->heldOpenCount)
                .arg(Formatters::formatPrice(now->heldOpenAmount)),
            QStringLiteral("heldOrdersWarningDialog"), tr("Cancel"), tr("Continue"));
        QPointer<QDialog> guard(box);
        // A box destroyed during the wait counts as a refusal, because the guard is then null.
        const bool go = co_await showDialog(box) == QDialog::Accepted && guard;
        if (guard)
            guard->deleteLater();
        if (!self)
            co_return;
        if (!go) {
            finish();
            co_return;
        }
    }
    auto *ask = new CashEntryDialog(QStringLiteral("countedCashDialog"), tr("Close Shift"),
                                    tr("Count the cash in the drawer and enter it. Expected: %1.")
                                        .arg(Formatters::formatPrice(now->cashExpected)),
                                    tr("Close Shift"), this);
    QPointer<CashEntryDialog> askGuard(ask);
    co_await showDialog(ask);
    if (!self || !askGuard)
        co_return;
    const std::optional<double> counted = ask->amount();
    ask->deleteLater();
    // This tests whether an amount was given, not its size: a counted 0 goes on to close the
    // shift, while no amount ends the action with the shift still open.
    if (!counted) {
        finish();
        co_return;
    }
    QString text;
    QString title;
    bool closed = false;
    try {
        // The temporary service lives until the whole awaited expression has ended, so it outlasts
        // the suspension.
        const ShiftReport z = co_await ShiftService().closeZAsync(*counted);
        if (!self)
            co_return;
        closed = true;
        text = ShiftService::reportText(z, DatabaseService().getStoreProfile());
        title = tr("Z REPORT #%1").arg(z.zNumber.value_or(0));
    } catch (const std::exception &e) {
        Notice::show(this, tr("The shift could not be closed: ") + errorText(e), Notice::Kind::Error);
    }
    // Done before zClosed is emitted and the report opens, so listeners and the card behind the
    // dialog already see the reloaded state.
    m_busy = false;
    load();
    if (!closed) {
        finish();
        co_return;
    }
    Q_EMIT zClosed();
    // Said again once the report is closed: a notice behind the report could go unseen.
    const bool backupFailed = showFailedBackup();
    if (!text.isEmpty())
        co_await showReport(text, title);
    if (!self)
        co_return;
    // The backup status is read anew here, so the second notice reflects the state after the
    // report was closed.
    if (backupFailed)
        showFailedBackup();
    finish();
}

// The return value lets takeZReport() know whether the notice has to be repeated.
bool ShiftSection::showFailedBackup()
{
    const AutomaticBackupState backups = BackupStatus::current();
    if (!backups.lastFailed)
        return false;
    Notice::show(this, backup_health::failureNotice(backups, dates::toLocalDateTime(Clock::instance().now())),
                 Notice::Kind::Error);
    return true;
}

QCoro::Task<> ShiftSection::reprintSelected()
{
    QPointer<ShiftSection> self(this);
    QListWidgetItem *item = m_list->currentItem();
    QString text;
    QString title;
    if (item) {
        const qint64 number = item->data(Qt::UserRole).toLongLong();
        try {
            // The report is looked up again by number and its text built with the store profile as
            // it is now. A row without a Z number holds 0, which an empty zNumber does not equal,
            // so such a report is not matched and no dialog opens.
            for (const ShiftReport &z : ShiftService().pastZReports())
                if (z.zNumber == number)
                    text = ShiftService::reportText(z, DatabaseService().getStoreProfile());
            title = tr("Z REPORT #%1").arg(number);
        } catch (const std::exception &e) {
            Notice::show(this, tr("The Z report could not be read: ") + errorText(e), Notice::Kind::Error);
        }
    }
    if (!text.isEmpty())
        co_await showReport(text, title);
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> ShiftSection::exportOpenShift()
{
    QPointer<ShiftSection> self(this);
    // Copied before the wait and captured by value below, so the export keeps its shift even if
    // load() changes m_openId meanwhile.
    const qint64 shift = m_openId;
    if (m_open) {
        // Only the date part names the file: a shift opened on 2024-05-01 gives
        // "shift-2024-05-01-open.csv".
        const QString day =
            shownTime(ShiftService().current().value_or(ShiftService::Open{}).openedAt).left(10);
        co_await CsvFileExport::run(this, QStringLiteral("shift-%1-open.csv").arg(day),
                                    tr("the open shift's sales lines"),
                                    [shift] { return ShiftService().salesLinesCsv(shift); });
    }
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> ShiftSection::exportSelected()
{
    QPointer<ShiftSection> self(this);
    if (QListWidgetItem *item = m_list->currentItem()) {
        const qint64 number = item->data(Qt::UserRole).toLongLong();
        // The lines are fetched by shift id, while the Z number serves just the file name and
        // description, as in "shift-z12.csv".
        const qint64 shift = item->data(Qt::UserRole + 1).toLongLong();
        co_await CsvFileExport::run(this, QStringLiteral("shift-z%1.csv").arg(number),
                                    tr("the sales lines of Z #%1").arg(number),
                                    [shift] { return ShiftService().salesLinesCsv(shift); });
    }
    if (self)
        Q_EMIT actionFinished();
}

} // namespace selvane
