/*
 * Writes a list of orders to a CSV file the user picks, without blocking the event loop. run()
 * awaits the chosen path, then alternates between fetching a time-limited slice of rows and
 * yielding, and commits the file at the end. Failures after the choice are thrown as exceptions
 * and end in one handler, which logs them and shows a notice.
 */
#include "screens/history/csv_export.h"

#include "services/order_history_service.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/clock.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <QCoroTimer>

#include <chrono>

namespace selvane {

namespace {
// How long one turn of the event loop may spend on the file: a keystroke meanwhile waits no longer.
constexpr std::chrono::milliseconds kTurn{10};

QCoro::Task<QString> saveFileDialog(QWidget *parent, QString suggested)
{
    // Tracked, because the parent may delete the dialog while it is awaited; the result is then
    // the empty text, as for a cancel.
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QCoreApplication::translate("HistoryCsvExport", "Export Orders"));
    dialog->setObjectName(QStringLiteral("exportCsvFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QCoreApplication::translate("HistoryCsvExport", "CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setDirectory(QFileInfo(suggested).path());
    dialog->selectFile(QFileInfo(suggested).fileName());
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return QString();
    const QString chosen = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    co_return chosen;
}

HistoryCsvExport::FileChooser &chooser()
{
    static HistoryCsvExport::FileChooser c;
    return c;
}
} // namespace

void HistoryCsvExport::setFileChooser(FileChooser c) { chooser() = std::move(c); }

QCoro::Task<> HistoryCsvExport::run(QWidget *parent, QList<qint64> ids)
{
    QPointer<QWidget> host(parent);
    const QString day =
        dates::toLocalDateTime(Clock::instance().now()).toString(QStringLiteral("yyyy-MM-dd"));
    const QString suggested = QDir::home().filePath(QStringLiteral("orders-%1.csv").arg(day));
    // A copy kept for the whole wait: setFileChooser() may replace the shared one meanwhile.
    const FileChooser choose = chooser() ? chooser() : FileChooser(saveFileDialog);
    const QString target = co_await choose(parent, suggested);
    if (!host || target.isEmpty())
        co_return;
    try {
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
        // early return or an exception leaves an existing file as it was.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            throw Error(file.errorString());
        const auto write = [&file](const QByteArray &bytes) {
            // A short write counts as a failure too, not only the -1 of an error.
            if (file.write(bytes) != bytes.size())
                throw Error(file.errorString());
        };
        write(OrderHistoryService::csvHead());
        // A slice of orders per turn of the event loop: years of orders never freeze the till meanwhile.
        qsizetype next = 0;
        while (next < ids.size()) {
            QByteArray part;
            // Returns the index to go on from. With no ids the loop is skipped and the file holds
            // only the head.
            next = OrderHistoryService().csvRows(ids, next, QDeadlineTimer(kTurn), part);
            write(part);
            if (next < ids.size()) {
                // The widget can be destroyed during this pause, hence the check after it.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                if (!host)
                    co_return; // the file is left unwritten
            }
        }
        if (!file.commit())
            throw Error(file.errorString());
        Notice::show(host,
                     QCoreApplication::translate("HistoryCsvExport", "Exported %1 orders to %2")
                         .arg(QString::number(ids.size()), QDir::toNativeSeparators(target)),
                     Notice::Kind::Success);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Order export failed: ") + errorText(e));
        Notice::show(host,
                     QCoreApplication::translate("HistoryCsvExport", "Export failed: %1").arg(errorText(e)),
                     Notice::Kind::Error);
    }
}

} // namespace selvane
