// The receipt going out: pages through the print service and as a PDF, and lines on the Bluetooth printer.

#include "support/pdf_tools.h"
#include "support/compare.h"
#include "support/saved_orders.h"
#include "printing/haru_pdf_builder.h"
#include "services/printing/receipt_pages.h"
#include "services/cart_service.h"
#include "services/receipt_service.h"
#include "support/fake_printing.h"
#include "support/test_env.h"
#include "utils/error.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace selvane;
using namespace std::chrono_literals;

namespace {

// Runs a task to its end on the event loop, as the application would, and returns what it threw.
template <typename T> std::optional<QString> run(QCoro::Task<T> task, T *result = nullptr)
{
    bool done = false;
    std::optional<QString> error;
    auto wrapper = [](QCoro::Task<T> t, bool &finished, std::optional<QString> &err,
                      T *out) -> QCoro::Task<> {
        try {
            if (out)
                *out = co_await std::move(t);
            else
                co_await std::move(t);
        } catch (const std::exception &e) {
            err = errorText(e);
        }
        finished = true;
    };
    auto running = wrapper(std::move(task), done, error, result);
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("timed out");
    return error;
}

std::optional<QString> run(QCoro::Task<> task)
{
    bool done = false;
    std::optional<QString> error;
    auto wrapper = [](QCoro::Task<> t, bool &finished, std::optional<QString> &err) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            err = errorText(e);
        }
        finished = true;
    };
    auto running = wrapper(std::move(task), done, error);
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("timed out");
    return error;
}

ProductRef product(const QString &name)
{
    auto p = std::make_shared<ProductModel>();
    p->id = name;
    p->name = name;
    return p;
}

QString receiptText(const QString &storeName, const QString &productName, qint64 paperSize,
                    const QString &customer = QStringLiteral("Budi"),
                    const std::optional<QString> &note = std::nullopt)
{
    StoreProfileModel profile;
    profile.storeName = storeName;
    profile.storeAddress = QStringLiteral("Jl. Melati 7");
    profile.storePhone = QStringLiteral("0812-555");
    profile.paperSize = paperSize;
    CartService cart;
    cart.addToCart(
        product(productName), 18000, QStringLiteral("REG"),
        std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 10}));
    cart.addToCart(product(QStringLiteral("Croissant")), 22000);
    return ReceiptService::generateTextReceipt(test::saleOf(cart, QStringLiteral("HI0305481207"), customer,
                                                            note, {Payment{QStringLiteral("Cash"), 50000.0}}),
                                               profile, QStringLiteral("Admin"));
}

// The lines that hold something, each with its runs of blanks made one: pdftotext's layout places words
// by their positions on the page, but not always with the very number of blanks between them.
QStringList simplifiedLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            out << line.simplified();
    return out;
}

// A line of `n` characters, counting an emoji as one.
int chars(const QString &text) { return int(text.toUcs4().size()); }

} // namespace

class TestReceiptPrinting : public QObject
{
    Q_OBJECT

    test::FakeThermalPrinter *m_printer = nullptr;
    test::FakePrintService *m_service = nullptr;
    HaruPdfBuilder m_pdf;

    ReceiptService service() { return ReceiptService(*m_printer, *m_service, m_pdf); }

    // printBluetooth with the status texts written into the printer's log, so that both show in order.
    std::optional<QString> printBluetooth(const QString &text)
    {
        test::FakeThermalPrinter *printer = m_printer;
        return run(service().printBluetooth(
            text, [printer](const QString &status) { printer->log << QStringLiteral("status ") + status; }));
    }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(ReceiptService::sectionPause(), 5000ms); }

    void init()
    {
        m_printer = new test::FakeThermalPrinter;
        m_service = new test::FakePrintService;
        ReceiptService::setSectionPause(0ms);
    }
    void cleanup()
    {
        delete m_printer;
        delete m_service;
        ReceiptService::setSectionPause(5000ms);
    }

    // --- Bluetooth ---

    void bluetoothPrintsBothCopiesInOrder()
    {
        ReceiptService::setSectionPause(300ms);
        QElapsedTimer clock;
        QList<qint64> at; // when each log entry was written
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        int ticksAtCut = -1;
        int ticksAtStaff = -1;
        test::FakeThermalPrinter *printer = m_printer;
        clock.start();
        const auto error = run(service().printBluetooth(
            QStringLiteral(
                "\n      Corner Cafe       \n  Jl. Melati  \n------\n\nLatte   2\n\n[SECTION_BREAK]\n"
                "  STAFF COPY  \n\n\nLatte   2\n"),
            [&](const QString &status) {
                printer->log << QStringLiteral("status ") + status;
                if (status.startsWith(QLatin1String("Please cut"))) {
                    ticksAtCut = ticks;
                    at << clock.elapsed();
                }
                if (status == QLatin1String("Printing Staff Copy...")) {
                    ticksAtStaff = ticks;
                    at << clock.elapsed();
                }
            }));
        QCOMPARE(error, std::nullopt);
        const QStringList expected{
            QStringLiteral("connected?"),
            QStringLiteral("status Printing Customer Copy..."),
            // The section is trimmed, so its first centred line loses the blanks before it (and keeps
            // those after it); later centred lines keep theirs, and blank lines become line feeds.
            // The store name keeps the blanks that centre it, on the first line as on every other.
            QStringLiteral("line 0 0 |      Corner Cafe       |"),
            QStringLiteral("line 0 0 |  Jl. Melati  |"),
            QStringLiteral("line 0 0 |------|"),
            QStringLiteral("feed"),
            QStringLiteral("line 0 0 |Latte   2|"),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
            QStringLiteral("status Please cut/tear paper..."),
            QStringLiteral("status Printing Staff Copy..."),
            QStringLiteral("line 0 0 |  STAFF COPY  |"),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
            QStringLiteral("line 0 0 |Latte   2|"),
            QStringLiteral("status Finishing..."),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
            QStringLiteral("feed"),
        };
        QCOMPARE(m_printer->log, expected);
        // The pause between the copies lasts its whole length and is a wait on the event loop (other
        // timers keep firing), not a blocked thread.
        QCOMPARE(at.size(), 2);
        QVERIFY2(at.at(1) - at.at(0) >= 300, qPrintable(QString::number(at.at(1) - at.at(0))));
        QVERIFY2(ticksAtStaff - ticksAtCut >= 2, qPrintable(QString::number(ticksAtStaff - ticksAtCut)));
    }

    void bluetoothEdgeCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("no section break: one customer copy, no pause")
            << QStringLiteral("\nA\n B\n") << true
            << QStringList{QStringLiteral("connected?"),
                           QStringLiteral("status Printing Customer Copy..."),
                           QStringLiteral("line 0 0 |A|"),
                           QStringLiteral("line 0 0 | B|"),
                           QStringLiteral("status Finishing..."),
                           QStringLiteral("feed"),
                           QStringLiteral("feed"),
                           QStringLiteral("feed")};
        QTest::newRow("a line of blanks is a line feed")
            << QStringLiteral("A\n   \nB") << true
            << QStringList{QStringLiteral("connected?"),   QStringLiteral("status Printing Customer Copy..."),
                           QStringLiteral("line 0 0 |A|"), QStringLiteral("feed"),
                           QStringLiteral("line 0 0 |B|"), QStringLiteral("status Finishing..."),
                           QStringLiteral("feed"),         QStringLiteral("feed"),
                           QStringLiteral("feed")};
        QTest::newRow("printer not connected: nothing printed, nothing reported")
            << QStringLiteral("A[SECTION_BREAK]B") << false << QStringList{QStringLiteral("connected?")};
    }
    void bluetoothEdgeCases()
    {
        QFETCH(QString, text);
        QFETCH(bool, connected);
        QFETCH(QStringList, log);
        m_printer->connected = connected;
        QCOMPARE(printBluetooth(text), std::nullopt);
        QCOMPARE(m_printer->log, log);
    }

    void bluetoothErrorStopsPrinting()
    {
        m_printer->failOn = QStringLiteral("line 0 0 |B|");
        QCOMPARE(printBluetooth(QStringLiteral("A\nB\nC")),
                 QStringLiteral("Exception: Printer out of paper"));
        QCOMPARE(m_printer->log.last(), QStringLiteral("line 0 0 |B|"));
        QVERIFY(m_printer->entries(QStringLiteral("|C|")).isEmpty());
    }

    void connectToDevice_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("connectSucceeds");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("an open connection is kept")
            << true << false << true << QStringList{QStringLiteral("connected?")};
        QTest::newRow("connects") << false << true << true
                                  << QStringList{QStringLiteral("connected?"),
                                                 QStringLiteral("connect 00:11")};
        QTest::newRow("refused") << false << false << false
                                 << QStringList{QStringLiteral("connected?"),
                                                QStringLiteral("connect 00:11")};
    }
    void connectToDevice()
    {
        QFETCH(bool, connected);
        QFETCH(bool, connectSucceeds);
        QFETCH(bool, result);
        QFETCH(QStringList, log);
        m_printer->connected = connected;
        m_printer->connectSucceeds = connectSucceeds;
        bool answer = !result;
        QCOMPARE(run(service().connectToDevice(PairedDevice{QStringLiteral("TM"), QStringLiteral("00:11")}),
                     &answer),
                 std::nullopt);
        QCOMPARE(answer, result);
        QCOMPARE(m_printer->log, log);
    }

    void bluetoothDevicesAreListedAsPaired()
    {
        m_printer->devices = {PairedDevice{std::nullopt, QStringLiteral("00:11"), 3, true},
                              PairedDevice{QStringLiteral("TM-58"), std::nullopt, 0, false}};
        QList<PairedDevice> devices;
        QCOMPARE(run(service().getBluetoothDevices(), &devices), std::nullopt);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.at(0).name, std::nullopt);
        QCOMPARE(devices.at(0).address, QStringLiteral("00:11"));
        QCOMPARE(devices.at(1).name, QStringLiteral("TM-58"));
        QCOMPARE(devices.at(1).address, std::nullopt);
        for (const PairedDevice &d : devices) {
            QCOMPARE(d.type, 0);
            QCOMPARE(d.connected, false);
        }
    }

    // --- Pages and PDF ---

    void pageFormat_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<double>("fontSize");
        // Courier glyphs are 0.6 em wide: 48 mm of 58 mm paper hold 32 of them at 7.087 points, 70 mm of
        // 80 mm paper 42 at 7.874 points.
        QTest::newRow("58 mm") << qint64(58) << 164.409 << 32 << 7.0866;
        QTest::newRow("80 mm") << qint64(80) << 226.772 << 42 << 7.8740;
        QTest::newRow("0 is 58 mm") << qint64(0) << 164.409 << 32 << 7.0866;
    }
    void pageFormat()
    {
        QFETCH(qint64, paperSize);
        QFETCH(double, width);
        QFETCH(int, perLine);
        QFETCH(double, fontSize);
        const PageFormat format = ReceiptPages::format(paperSize);
        QVERIFY2(qAbs(format.width - width) < 0.001, qPrintable(QString::number(format.width)));
        QVERIFY(qAbs(format.margin - 14.173) < 0.001);
        QCOMPARE(format.charactersPerLine, perLine);
        QVERIFY2(qAbs(format.fontSize - fontSize) < 0.0001, qPrintable(QString::number(format.fontSize)));
    }

    // A realistic receipt, with lines that grew past the width (a long customer name and note), goes to
    // the print service as the job "receipt.pdf", one page per copy; its PDF reads back with every line of
    // up to W characters whole on one line and the longer ones cut at W, on pages as wide as the paper.
    void receiptLinesStandWholeInThePdf_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("pagePoints");
        QTest::newRow("58 mm") << qint64(58) << 32 << 164.41;
        QTest::newRow("80 mm") << qint64(80) << 42 << 226.77;
    }
    void receiptLinesStandWholeInThePdf()
    {
        SELVANE_NEEDS_LINUX_TOOLS();
        QFETCH(qint64, paperSize);
        QFETCH(int, width);
        QFETCH(double, pagePoints);
        const QString text = receiptText(QStringLiteral("Corner Cafe"),
                                         QStringLiteral("Iced Caramel Macchiato Oat Milk Extra Shot"),
                                         paperSize, QStringLiteral("Budi Santoso dari Kantor Sebelah"),
                                         QStringLiteral("Tanpa gula, es sedikit saja ya"));
        QCOMPARE(run(service().printReceipt(text, paperSize)), std::nullopt);
        QCOMPARE(m_service->jobs.size(), 1);
        QCOMPARE(m_service->jobs.at(0).name, QStringLiteral("receipt.pdf"));
        const ReceiptPages &pages = m_service->jobs.at(0).pages;
        QCOMPARE(pages.format().charactersPerLine, width);

        const test::PdfFile pdf(m_pdf.document(pages));
        QCOMPARE(pdf.pages(), 2);
        QVERIFY2(pdf.fonts().contains(QLatin1String("Courier")), qPrintable(pdf.fonts()));
        const QStringList sections = text.split(QStringLiteral("[SECTION_BREAK]"));
        int longLines = 0;
        for (int page = 1; page <= 2; ++page) {
            // What a thermal printer of this width prints: each line whole, or cut every W characters.
            QStringList expected;
            for (const QString &line : sections.at(page - 1).trimmed().split(u'\n')) {
                if (line.size() > width)
                    ++longLines;
                for (qsizetype from = 0; from < line.size() || from == 0; from += width)
                    expected << line.mid(from, width);
            }
            QCOMPARE(simplifiedLines(pdf.text(page).split(u'\n')), simplifiedLines(expected));
            const QSizeF size = pdf.pageSize(page);
            QVERIFY2(qAbs(size.width() - pagePoints) < 0.01, qPrintable(pdf.info()));
            const double fontSize = (pagePoints - 2 * 14.173) / (0.6 * width);
            QVERIFY2(qAbs(size.height() - (2 * 14.173 + fontSize * expected.size())) < 0.1,
                     qPrintable(QStringLiteral("%1 for %2 lines").arg(size.height()).arg(expected.size())));
        }
        // The long name, customer and note are laid out within the width: no line of the receipt is cut.
        QCOMPARE(longLines, 0);
        // A full-width line stands whole: the separators and the padded store name.
        QVERIFY_CONTAINS(pdf.text(1), QString(width, u'-'));
        QVERIFY(pdf.text(1).trimmed().startsWith(QLatin1String("Corner Cafe")));
        // ... centred, as on the thermal printer: the first line keeps its leading blanks.
        const QString first = pdf.text(1).split(QLatin1Char('\n')).first();
        QVERIFY2(first.startsWith(QLatin1String("   ")) && first.trimmed() == QLatin1String("Corner Cafe"),
                 qPrintable(first));
        QCOMPARE(m_service->jobs.at(0).pages.pages().size(), 2);
        // The document the service builds itself is the same.
        QCOMPARE(test::PdfFile(service().receiptPdf(text, paperSize)).text(), pdf.text());
    }

    void pagesOfText()
    {
        const QString line50 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn");
        const ReceiptPages pages = ReceiptPages::fromText(
            QStringLiteral("\n  Top  \n") + line50 + QStringLiteral("\n\nEnd\n[SECTION_BREAK]\nStaff\n"), 58);
        // Blank lines around a section go; the blanks that centre its first line stay.
        QCOMPARE(pages.pages(), (QList<QStringList>{{QStringLiteral("  Top  "), line50.left(32),
                                                     line50.mid(32), QString(), QStringLiteral("End")},
                                                    {QStringLiteral("Staff")}}));
        QVERIFY(qAbs(pages.pageHeight(0) - (2 * 14.173 + 5 * 7.0866)) < 0.01);
        QVERIFY(qAbs(pages.pageHeight(1) - (2 * 14.173 + 7.0866)) < 0.01);
    }

    void wrapRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << QStringLiteral("abc") << QStringList{QStringLiteral("abc")};
        QTest::newRow("exactly the width") << QStringLiteral("abcd") << QStringList{QStringLiteral("abcd")};
        QTest::newRow("cut every 4, blanks kept")
            << QStringLiteral("ab  cdefghi")
            << QStringList{QStringLiteral("ab  "), QStringLiteral("cdef"), QStringLiteral("ghi")};
        QTest::newRow("empty lines stay")
            << QStringLiteral("a\n\nb") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("an emoji is one character and stays whole")
            << QStringLiteral("abc\U0001F370de")
            << QStringList{QStringLiteral("abc\U0001F370"), QStringLiteral("de")};
    }
    void wrapRule()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(ReceiptPages::wrap(text, 4), lines);
    }

    void fontEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("accents and euro are in the font's encoding")
            << QStringLiteral("Caf\u00e9 \u20ac") << QByteArray("Caf\xe9 \x80");
        QTest::newRow("emoji and CJK become one visible stand-in each")
            << QStringLiteral("\U0001F370 \u4e2d") << QByteArray("? ?");
        QTest::newRow("control characters too") << QStringLiteral("a\tb\u007f") << QByteArray("a?b?");
    }
    void fontEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HaruPdfBuilder::encode(text), bytes);
    }

    void emojiReceiptKeepsItsColumnsAndReadsBack_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << qint64(58) << 32;
        QTest::newRow("80 mm") << qint64(80) << 42;
    }
    void emojiReceiptKeepsItsColumnsAndReadsBack()
    {
        SELVANE_NEEDS_LINUX_TOOLS();
        QFETCH(qint64, paperSize);
        QFETCH(int, width);
        const QString text = receiptText(QStringLiteral("Kedai \U0001F370 Caf\u00e9"),
                                         QStringLiteral("Kue \U0001F370 Coklat"), paperSize);

        // Every line that the layout pads is exactly `width` characters, an emoji counting as one.
        // Lines that are not padded: the header values, the customer copy's item names, the payments title.
        const QStringList grown{QStringLiteral("Order ID"),
                                QStringLiteral("Date"),
                                QStringLiteral("Customer"),
                                QStringLiteral("Cashier"),
                                QStringLiteral("PAYMENT DETAILS:"),
                                QStringLiteral("[SECTION_BREAK]"),
                                QStringLiteral("Kue "),
                                QStringLiteral("Croissant")};
        int checked = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            const bool staffItem = line.endsWith(QLatin1String("   1")); // padded, then the quantity
            const bool isGrown = std::any_of(grown.begin(), grown.end(),
                                             [&](const QString &prefix) { return line.startsWith(prefix); });
            if (line.isEmpty() || (isGrown && !staffItem))
                continue;
            QVERIFY2(chars(line) == width, qPrintable(QStringLiteral("line %1: |%2|").arg(i).arg(line)));
            ++checked;
        }
        QVERIFY(checked >= 20);
        QVERIFY(
            lines.contains(ReceiptService::padCenter(QStringLiteral("Kedai \U0001F370 Caf\u00e9"), width)));
        QVERIFY_CONTAINS(lines, QStringLiteral("Kue \U0001F370 Coklat (REG)"));

        // The PDF reads back as the receipt, the emoji drawn as its stand-in and "é" as itself.
        const test::PdfFile pdf(service().receiptPdf(text, paperSize));
        QString expected = text;
        expected.replace(QStringLiteral("[SECTION_BREAK]"), QString());
        expected.replace(QStringLiteral("\U0001F370"), QStringLiteral("?"));
        QCOMPARE(test::withoutSpace(pdf.text()), test::withoutSpace(expected));
    }

    void printServiceFailureEndsThePrint()
    {
        m_service->failure = QStringLiteral("Printer offline");
        QCOMPARE(run(service().printReceipt(QStringLiteral("A[SECTION_BREAK]B"), 58)),
                 QStringLiteral("Exception: Printer offline"));
        QCOMPARE(m_service->jobs.size(), 1);
    }

    void libharuErrorsBecomeErrors()
    {
        // libharu refuses a page narrower than 3 points; its error comes back as an exception here.
        PageFormat tooNarrow = ReceiptPages::format(58);
        tooNarrow.width = 1;
        tooNarrow.margin = 0;
        try {
            m_pdf.document(ReceiptPages(tooNarrow, {{QStringLiteral("A")}}));
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("libharu error")), qPrintable(e.message()));
        }
        // The builder still works afterwards.
        SELVANE_NEEDS_LINUX_TOOLS();
        QCOMPARE(test::PdfFile(m_pdf.document(ReceiptPages::fromText(QStringLiteral("A"), 58))).pages(), 1);
    }

    void noPlatformPrintingFailsClearly()
    {
        ReceiptService none; // the process-wide defaults: nothing installed in this test
        const auto error = run(none.getBluetoothDevices(), static_cast<QList<PairedDevice> *>(nullptr));
        QCOMPARE(error, QStringLiteral("Exception: Bluetooth printing is not available on this system"));
        QVERIFY(run(none.printReceipt(QStringLiteral("A"), 58)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestReceiptPrinting)
#include "test_receipt_printing.moc"
