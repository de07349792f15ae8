// The real print service: the print dialog, and the PDF's pages rendered onto a printer as one job.

#include "pdf_tools.h"
#include "printing/haru_pdf_builder.h"
#include "printing/qt_print_service.h"
#include "services/receipt_service.h"
#include "utils/error.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace selvane;

namespace {

// How many pixels of the page are dark: text drawn, not an empty sheet.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

class TestPrintService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersEveryPageAsOneJob()
    {
        HaruPdfBuilder builder;
        const QByteArray source = builder.textPages({QStringLiteral("Corner Cafe\n---\nLatte 2 X 18.000"),
                                                     QStringLiteral("STAFF COPY\n\nLatte   2\n\n\n\nEnd")},
                                                    ReceiptService::pageFormat());
        const test::PdfFile sourcePdf(source);

        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setDocName(QStringLiteral("receipt.pdf"));
            QtPrintService::renderPdf(printer, source);
        }
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray printed = file.readAll();
        const test::PdfFile printedPdf(printed);

        QCOMPARE(printedPdf.pages(), 2);
        QVERIFY2(printedPdf.info().contains(QLatin1String("receipt.pdf")), qPrintable(printedPdf.info()));
        for (int page = 1; page <= 2; ++page) {
            // Each sheet is the size of its page: 80 mm wide, as long as the receipt copy.
            const QSizeF want = sourcePdf.pageSize(page);
            const QSizeF got = printedPdf.pageSize(page);
            QVERIFY2(qAbs(got.width() - want.width()) < 1 && qAbs(got.height() - want.height()) < 1,
                     qPrintable(printedPdf.info()));
        }
        QVERIFY(sourcePdf.pageSize(2).height() > sourcePdf.pageSize(1).height());

        // The pages carry the drawn text, in the same places as in the source.
        QPdfDocument a;
        QPdfDocument b;
        QTemporaryDir tmp;
        for (auto [doc, bytes, name] : {std::tuple{&a, source, "a.pdf"}, std::tuple{&b, printed, "b.pdf"}}) {
            QFile f(tmp.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            QCOMPARE(doc->load(f.fileName()), QPdfDocument::Error::None);
        }
        for (int page = 0; page < 2; ++page) {
            const QSize size = (a.pagePointSize(page) * 2).toSize();
            const int want = darkPixels(a.render(page, size));
            const int got = darkPixels(b.render(page, size));
            QVERIFY(want > 100);
            QVERIFY2(qAbs(got - want) < want / 5, qPrintable(QStringLiteral("%1 vs %2").arg(got).arg(want)));
        }
    }

    void unreadablePdfIsAnError()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("x.pdf")));
        try {
            QtPrintService::renderPdf(printer, QByteArray("%PDF-1.4 not really"));
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("The receipt PDF could not be read"));
        }
    }

    void cancellingTheDialogIsNotAnError()
    {
        QtPrintService service;
        bool done = false;
        bool printed = true;
        QString error;
        auto run = [](QtPrintService &s, bool &finished, bool &result, QString &err) -> QCoro::Task<> {
            try {
                const QString job = QStringLiteral("receipt.pdf");
                const QByteArray pdf("%PDF");
                result = co_await s.printPdf(job, pdf);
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
