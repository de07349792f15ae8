/*
 * Runs one CSV export from the choice of a file to the notice of its outcome, as a coroutine that
 * is suspended while the dialog is open. The parent and the dialog may be gone when it resumes, so
 * both are checked before use. The bytes are made only after that, and a failure in making or
 * writing them ends in the same log line and notice.
 */
#include "ui/csv_file_export.h"

#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace selvane {

QCoro::Task<> CsvFileExport::run(QWidget *parent, QString suggestedName, QString what,
                                 std::function<QByteArray()> make)
{
    // Guarded pointers turn null when their widget is destroyed. The dialog is a child of the
    // parent and goes with it.
    QPointer<QWidget> host(parent);
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QCoreApplication::translate("CsvFileExport", "Export CSV"));
    dialog->setObjectName(QStringLiteral("exportCsvFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(suggestedName);
    const int result = co_await showDialog(dialog);
    if (!dialog)
        co_return;
    // A cancelled dialog and an empty selection both give an empty target, so one test below ends
    // either case.
    const QString target = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    if (!host || target.isEmpty())
        co_return;
    try {
        const QByteArray bytes = make();
        QSaveFile file(target);
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // short write leaves an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw Error(file.errorString());
        Notice::show(host,
                     QCoreApplication::translate("CsvFileExport", "Exported %1 to %2")
                         .arg(what, QDir::toNativeSeparators(target)),
                     Notice::Kind::Success);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("CSV export failed: ") + errorText(e));
        Notice::show(host,
                     QCoreApplication::translate("CsvFileExport", "Export failed: %1").arg(errorText(e)),
                     Notice::Kind::Error);
    }
}

} // namespace selvane
