#include "printing/qt_print_service.h"

#include "ui/show_dialog.h"
#include "utils/error.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#ifdef SELVANE_HAVE_QT_PDF
#include <QPdfDocument>
#endif
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace selvane {

namespace {
// Receipt printers work at about 200 dots per inch; more only makes the page images larger.
constexpr int kMaxRenderDpi = 300;
} // namespace

QCoro::Task<bool> QtPrintService::printPdf(QString jobName, QByteArray pdf)
{
    // The printer and the dialog outlive the wait: the frame owns the printer, and the dialog hangs
    // from the application's active window (or from nothing), not from a page that may go away.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    auto *dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("printDialog"));
    QPointer<QPrintDialog> guard(dialog);
    const int result = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    renderPdf(*printer, pdf);
    co_return true;
}

void QtPrintService::renderPdf(QPrinter &printer, const QByteArray &pdf)
{
#ifndef SELVANE_HAVE_QT_PDF
    Q_UNUSED(printer);
    Q_UNUSED(pdf);
    throw Error(QStringLiteral("The receipt PDF could not be read"));
#else
    // Loading from a file is complete when load() returns; loading from a device is not, and rendering a
    // document that is still loading gives empty pages.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw Error(QStringLiteral("The receipt could not be prepared for printing: ") + file.errorString());
    QPdfDocument document;
    const QPdfDocument::Error loadError = document.load(file.fileName());
    if (loadError != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready ||
        document.pageCount() < 1)
        throw Error(QStringLiteral("The receipt PDF could not be read"));

    printer.setFullPage(true);
    const int dpi = std::min(printer.resolution(), kMaxRenderDpi);
    QPainter painter;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        if (i == 0) {
            if (!painter.begin(&printer))
                throw Error(QStringLiteral("The printer could not be started"));
        } else if (!printer.newPage()) {
            painter.end();
            throw Error(QStringLiteral("The printer could not start another page"));
        }
        const QImage image = document.render(
            i, QSize(qRound(points.width() / 72.0 * dpi), qRound(points.height() / 72.0 * dpi)));
        if (image.isNull()) {
            painter.end();
            throw Error(QStringLiteral("The receipt PDF could not be rendered"));
        }
        painter.drawImage(printer.paperRect(QPrinter::DevicePixel), image);
    }
    painter.end();
#endif
}

} // namespace selvane
