#include "printing/qt_print_service.h"

#include "utils/error.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <memory>

namespace selvane {

namespace {

// A Courier-like face that Windows and Linux both have, or the closest fixed-pitch one there is.
QFont fixedPitchFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Nimbus Mono PS"), QStringLiteral("Courier"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

// How wide a full receipt line of this font is on the device.
double lineAdvance(const QFont &font, QPaintDevice *device, int characters)
{
    return QFontMetricsF(font, device).horizontalAdvance(QString(characters, QLatin1Char('0')));
}

void setSheet(QPrinter &printer, const PageFormat &format, double height)
{
    const QPageSize size(QSizeF(format.width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
}

} // namespace

QtPrintService::QtPrintService(PrinterChooser chooser) : m_chooser(std::move(chooser)) {}

QCoro::Task<bool> QtPrintService::printPages(QString jobName, ReceiptPages pages)
{
    // The frame owns the printer, so it outlives the wait for the person's choice.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    if (!m_chooser)
        throw Error(QCoreApplication::translate("PrintService", "No printer can be chosen here"));
    if (!co_await m_chooser(*printer))
        co_return false;
    drawPages(*printer, pages);
    co_return true;
}

void QtPrintService::drawPages(QPrinter &printer, const ReceiptPages &pages)
{
    if (pages.pages().isEmpty())
        return;
    const PageFormat &format = pages.format();
    printer.setFullPage(true);
    setSheet(printer, format, pages.pageHeight(0));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QCoreApplication::translate("PrintService", "The printer could not be started"));

    // Device pixels per point; the page model speaks in points.
    const double scale = printer.resolution() / 72.0;
    QFont font = fixedPitchFont();
    font.setPointSizeF(format.fontSize);
    const double wanted = format.textWidth() * scale;
    font.setPointSizeF(format.fontSize * wanted / lineAdvance(font, &printer, format.charactersPerLine));
    // Sizes come in steps on some devices: what is left over is taken up by a horizontal stretch, so that
    // the last column still ends at the right margin.
    const double stretch = wanted / lineAdvance(font, &printer, format.charactersPerLine);
    painter.setFont(font);
    painter.setPen(Qt::black);

    for (qsizetype p = 0; p < pages.pages().size(); ++p) {
        if (p > 0) {
            setSheet(printer, format, pages.pageHeight(p));
            if (!printer.newPage()) {
                painter.end();
                throw Error(
                    QCoreApplication::translate("PrintService", "The printer could not start another page"));
            }
        }
        painter.resetTransform();
        painter.scale(stretch, 1);
        const QStringList &lines = pages.pages().at(p);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            painter.drawText(QPointF(format.margin * scale / stretch, pages.baseline(i) * scale),
                             lines.at(i));
        }
    }
    painter.end();
}

} // namespace selvane
