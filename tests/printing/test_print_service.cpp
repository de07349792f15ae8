// The real print service: the print dialog, and the receipt pages drawn with QPainter onto a printer as one
// job, read back from the PDF that a PDF printer writes.

#include "support/pdf_tools.h"
#include "printing/qt_print_service.h"
#include "ui/print_dialog.h"
#include "services/printing/receipt_pages.h"
#include "utils/error.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace selvane;

namespace {

// The lines that hold something, each with its runs of blanks made one (pdftotext places words by their
// positions, not always with the very number of blanks between them).
QStringList simplifiedLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            out << line.simplified();
    return out;
}

// A receipt's two copies laid out for the paper: full-width separators, centred and right-aligned lines,
// and one line longer than the paper is wide.
QString receiptOf(int width)
{
    const QString sep(width, u'-');
    const auto right = [width](const QString &label, const QString &value) -> QString {
        return label + QString(width - label.size() - value.size(), u' ') + value;
    };
    QStringList lines{QString(),
                      QStringLiteral("Corner Cafe").leftJustified(width),
                      sep,
                      QStringLiteral("Customer         : Budi Santoso dari Kantor Sebelah"),
                      sep,
                      QStringLiteral("Iced Caramel Macchiato Oat Milk Extra Shot").left(width),
                      QStringLiteral("1 X 32.000 = 32.000").rightJustified(width),
                      right(QStringLiteral("TOTAL:"), QStringLiteral("32.000")),
                      sep,
                      QStringLiteral("[SECTION_BREAK]"),
                      QStringLiteral("STAFF COPY"),
                      sep,
                      right(QStringLiteral("Iced Caramel"), QStringLiteral("1")),
                      sep};
    return lines.join(u'\n') + u'\n';
}

} // namespace

class TestPrintService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsEveryPageAsOneJob_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("pagePoints");
        QTest::newRow("58 mm") << qint64(58) << 32 << 164.41;
        QTest::newRow("80 mm") << qint64(80) << 42 << 226.77;
    }
    void drawsEveryPageAsOneJob()
    {
        SELVANE_NEEDS_LINUX_TOOLS();
        QFETCH(qint64, paperSize);
        QFETCH(int, width);
        QFETCH(double, pagePoints);
        const QString text = receiptOf(width);
        const ReceiptPages pages = ReceiptPages::fromText(text, paperSize);

        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setDocName(QStringLiteral("receipt.pdf"));
            QtPrintService::drawPages(printer, pages);
        }
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const test::PdfFile printed(file.readAll());

        QCOMPARE(printed.pages(), 2);
        QVERIFY2(printed.info().contains(QLatin1String("receipt.pdf")), qPrintable(printed.info()));
        const QStringList sections = text.split(QStringLiteral("[SECTION_BREAK]"));
        for (int page = 1; page <= 2; ++page) {
            // Each sheet is as wide as the paper and as long as its copy (the PDF printer keeps whole
            // points).
            const QSizeF size = printed.pageSize(page);
            QVERIFY2(qAbs(size.width() - pagePoints) < 1, qPrintable(printed.info()));
            QVERIFY2(qAbs(size.height() - pages.pageHeight(page - 1)) < 1, qPrintable(printed.info()));

            // Every line of the paper's width stands whole on its line; the longer one goes on at W.
            QStringList expected;
            for (const QString &line : sections.at(page - 1).trimmed().split(u'\n'))
                for (qsizetype from = 0; from < line.size() || from == 0; from += width)
                    expected << line.mid(from, width);
            QCOMPARE(simplifiedLines(printed.text(page).split(u'\n')), simplifiedLines(expected));
        }
        QVERIFY(printed.pageSize(1).height() > printed.pageSize(2).height());
    }

    // The characters of a full line fill the space between the margins: the right-aligned total ends at the
    // right margin, the line's first character starts at the left one.
    void aFullLineFillsTheWidth()
    {
        const ReceiptPages pages(ReceiptPages::format(58), {{QString(32, u'M')}});
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("full.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            QtPrintService::drawPages(printer, pages);
        }
        // pdftotext's bounding boxes give each word's left and right edge in points.
        SELVANE_NEEDS_LINUX_TOOLS();
        QProcess box;
        box.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), out, QStringLiteral("-")});
        QVERIFY(box.waitForFinished(30000));
        const QString xml = QString::fromUtf8(box.readAllStandardOutput());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""))
                .match(xml);
        QVERIFY2(m.hasMatch(), qPrintable(xml));
        const double margin = 5 * 72 / 25.4;
        QVERIFY2(qAbs(m.captured(1).toDouble() - margin) < 1.5, qPrintable(m.captured(0)));
        QVERIFY2(qAbs(m.captured(2).toDouble() - (164.41 - margin)) < 1.5, qPrintable(m.captured(0)));
    }

    void cancellingTheDialogIsNotAnError()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows shows its own print dialog, not a widget that a test can answer");
#endif
        QtPrintService service(choosePrinter);
        bool done = false;
        bool printed = true;
        QString error;
        auto run = [](QtPrintService &s, bool &finished, bool &result, QString &err) -> QCoro::Task<> {
            try {
                const QString job = QStringLiteral("receipt.pdf");
                const ReceiptPages pages = ReceiptPages::fromText(QStringLiteral("A"), 58);
                result = co_await s.printPages(job, pages);
            } catch (const std::exception &e) {
                err = errorText(e);
            }
            finished = true;
        };
        auto task = run(service, done, printed, error);
        QPrintDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("receipt.pdf"));
        dialog->reject();
        QTRY_VERIFY(done);
        QCOMPARE(printed, false);
        QCOMPARE(error, QString());
    }
};

QTEST_MAIN(TestPrintService)
#include "test_print_service.moc"
