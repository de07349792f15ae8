/*
 * Checks the plain-text receipt against fixed texts and column rules, 32 characters wide on 58 mm
 * paper and 42 on 80 mm. A test fills a cart, makes a sale of it with test::saleOf and hands that
 * with a store profile to ReceiptService::generateTextReceipt; the text is then compared whole
 * with a fixture file, or split at line feeds and searched. The text holds the customer's copy, a
 * [SECTION_BREAK] marker and the staff copy, so a count over its lines takes in both. The clock
 * has to be fixed before the sale is made, because a sale given no date shows the clock's time.
 * Centring is also tested by itself, through padCenter.
 */
#include "support/sales_fixture.h"
#include "support/compare.h"

#include "services/receipt_service.h"

#include <QFile>
#include <QTest>

using namespace selvane;

namespace {
// Gives the expected text of a whole receipt. A file that cannot be opened yields a short message
// instead of an empty text, so the comparison fails and names the cause in its output.
QString fixture(const char *name)
{
    // SALES_FIXTURES has to be a string literal set by the build: it is joined to the slash at
    // compile time, inside QStringLiteral.
    QFile f(QStringLiteral(SALES_FIXTURES "/") + QLatin1String(name));
    // Opened without QIODevice::Text, so line ends arrive as stored. A fixture saved with Windows
    // line ends would differ from the receipt, whose lines end in a bare line feed.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing fixture");
    return QString::fromUtf8(f.readAll());
}

StoreProfileModel cornerCafe(qint64 paperSize = 58)
{
    StoreProfileModel p;
    p.storeName = QStringLiteral("Corner Cafe");
    p.storeAddress = QStringLiteral("12 Example Road");
    p.storePhone = QStringLiteral("555-0123");
    p.paperSize = paperSize;
    return p;
}

// The name doubles as the id, so two calls with the same name give separate objects that stand for
// the same product. longTextsAreCut needs this: its twelve products print as one line with
// quantity 12.
ProductRef product(const QString &name)
{
    auto p = std::make_shared<ProductModel>();
    p->id = name;
    p->name = name;
    return p;
}

// The id and name are the same whatever the percentage. A test that also needs an order discount
// builds that one itself, with another id and name.
DiscountRef discount(double percentage)
{
    return std::make_shared<DiscountModel>(
        DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), percentage});
}

// Empty parts are kept, so indexes into the result are true line numbers, and a text that ends in
// a line feed gives an empty last element.
QStringList linesOf(const QString &text) { return text.split(QLatin1Char('\n')); }
} // namespace

// Qt Test runs each slot that has a partner ending in _data once per row of that partner, and
// QFETCH reads the row's columns by name and exact type. That is why paper sizes are wrapped in
// qint64: a plain int in such a column would not match.
class TestReceipt : public QObject
{
    Q_OBJECT

    test::FixedClock m_clock{test::localTime(2025, 5, 3, 14, 7, 12, 345)};

    // Makes the receipt with a fixed order code, customer and cashier. Payments are written as
    // "method:amount", joined by "|". Tests that need other names, an empty cashier or another
    // clock call the service directly and must set up their own guard.
    QString receipt(const CartService &cart, const QString &payments, const StoreProfileModel &profile,
                    const std::optional<QString> &note = std::nullopt,
                    const std::optional<TimePoint> &date = std::nullopt)
    {
        // The guard has to outlive both the making of the sale and the printing, so it is a local
        // declared before the return statement.
        test::ClockGuard guard(m_clock);
        return ReceiptService::generateTextReceipt(test::saleOf(cart, QStringLiteral("HI0305481207"),
                                                                QStringLiteral("Budi"), note,
                                                                test::payments(payments), date),
                                                   profile, QStringLiteral("Admin"));
    }

private Q_SLOTS:
    void workedExample_data()
    {
        QTest::addColumn<double>("orderDiscount");
        QTest::addColumn<QString>("file");
        QTest::newRow("no order discount") << 0.0 << "receipt_worked_example.txt";
        QTest::newRow("5 % order discount") << 5.0 << "receipt_worked_example_discount5.txt";
    }
    void workedExample()
    {
        QFETCH(double, orderDiscount);
        QFETCH(QString, file);
        CartService cart;
        const auto member = discount(10);
        // The latte is added twice with a croissant between, both times with the same discount
        // object, so the fixture also settles how a repeated product is shown. The prices add up
        // to 58000 before any discount, so the 60000 in cash covers both rows.
        cart.addToCart(product(QStringLiteral("Caffe Latte")), 18000, QStringLiteral("REG"), member);
        cart.addToCart(product(QStringLiteral("Croissant")), 22000, QStringLiteral("CRS"));
        cart.addToCart(product(QStringLiteral("Caffe Latte")), 18000, QStringLiteral("REG"), member);
        // Without an order discount setDiscount is not called at all, so the first row tests a
        // cart that has none, not one with a discount of 0 %.
        if (orderDiscount > 0)
            cart.setDiscount(std::make_shared<DiscountModel>(
                DiscountModel{QStringLiteral("2"), QStringLiteral("Promo"), orderDiscount}));
        QCOMPARE(receipt(cart, QStringLiteral("Cash:60000"), cornerCafe()),
                 fixture(file.toUtf8().constData()));
    }

    // A reprint with every text long: the customer's name and the order note go on in the value's column,
    // item notes wrap with their indent, and the address, header and footer wrap at words.
    void longTexts_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<QString>("file");
        QTest::newRow("58 mm") << qint64(58) << "receipt_long_texts_58mm.txt";
        QTest::newRow("80 mm") << qint64(80) << "receipt_long_texts_80mm.txt";
    }
    void longTexts()
    {
        QFETCH(qint64, paperSize);
        QFETCH(QString, file);
        StoreProfileModel profile = cornerCafe(paperSize);
        profile.storeAddress = QStringLiteral("Jl. Raya Ubud No. 88, Gianyar, Bali 80571");
        profile.receiptHeader = QStringLiteral("Selamat datang, buka setiap hari pukul 07.00 sampai 22.00");
        profile.receiptFooter =
            QStringLiteral("Terima kasih. Barang yang sudah dibeli tidak dapat ditukar atau dikembalikan.");
        CartService cart;
        cart.addToCart(product(QStringLiteral("Caffe Latte")), 18000, QStringLiteral("REG"), discount(10),
                       QStringLiteral("less sugar, extra hot, oat milk instead of the regular milk please"));
        cart.addToCart(product(QStringLiteral("Croissant")), 22000, QStringLiteral("CRS"));
        // The date lies before the fixed clock's time, which makes this a reprint;
        // printedDateOnReprints shows what that adds.
        const QString text = receipt(cart, QStringLiteral("Cash:50000"), profile,
                                     QStringLiteral("Antar ke meja 12 di teras belakang, dekat kolam ikan"),
                                     test::localTime(2025, 5, 2, 9, 30));
        QCOMPARE(text, fixture(file.toUtf8().constData()));
    }

    // Whatever the texts, no line of either copy is wider than the paper, and no word of them is lost.
    void noLineWiderThanThePaper_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<QString>("longText");
        const QString words =
            QStringLiteral("Pesanan untuk rombongan kantor lantai tiga, tolong dibungkus terpisah "
                           "per orang dan diberi label nama masing-masing");
        // Longer than either paper width and without a blank, so wrapping cannot wait for a word's
        // end and has to break inside the word.
        const QString unbroken = QString(50, u'x');
        // 38 characters but 39 UTF-16 units, since the cake lies outside the basic plane and takes
        // two. It is too wide for 58 mm paper and fits on 80 mm.
        const QString emoji = QStringLiteral("\U0001F370 kue ulang tahun ") + QString(20, QChar(0x263A));
        for (qint64 paper : {58, 80}) {
            const QByteArray size = QByteArray::number(paper) + " mm, ";
            QTest::newRow(QByteArray(size + "words").constData()) << paper << words;
            QTest::newRow(QByteArray(size + "one long word").constData()) << paper << unbroken;
            QTest::newRow(QByteArray(size + "emoji").constData()) << paper << emoji;
        }
    }
    void noLineWiderThanThePaper()
    {
        QFETCH(qint64, paperSize);
        QFETCH(QString, longText);
        StoreProfileModel profile = cornerCafe(paperSize);
        profile.storeName = longText;
        profile.storeAddress = longText;
        profile.storePhone = longText;
        profile.receiptHeader = longText;
        profile.receiptFooter = longText;
        CartService cart;
        cart.addToCart(product(longText), 1250000, longText, discount(12.5), longText);
        for (int i = 0; i < 9999; ++i)
            cart.addToCart(product(QStringLiteral("Es Teh")), 9999000, QStringLiteral("JUMBO"),
                           discount(33.3));
        // The receipt helper is not used here because the order code, customer, cashier and
        // payment method have to be the long text too.
        test::ClockGuard guard(m_clock);
        const QString text = ReceiptService::generateTextReceipt(
            test::saleOf(cart, longText, longText, longText,
                         test::payments(longText + QStringLiteral(":99999999999")),
                         test::localTime(2025, 5, 2, 9, 30)),
            profile, longText);
        const int width = paperSize == 80 ? 42 : 32;
        // Width is counted in code points through toUcs4(); QString::size() would count an emoji
        // twice and fail lines that fit.
        for (const QString &line : linesOf(text))
            QVERIFY2(line.toUcs4().size() <= width, qPrintable(line));
        // The texts that wrap keep all their words: the footer is the last text before the staff copy.
        const QString customerCopy = text.section(QStringLiteral("[SECTION_BREAK]"), 0, 0);
        QString footer;
        const QStringList lines = linesOf(customerCopy);
        // Collects the footer from the bottom up, leaving out the last two elements and stopping
        // at the separator above it; prepending restores the reading order. A separator is known
        // by its leading hyphen alone, so a test text that wraps to a line starting with "-" would
        // end the walk too early.
        for (qsizetype i = lines.size() - 3; i > 0 && !lines.at(i).startsWith(u'-'); --i)
            footer.prepend(lines.at(i));
        QString joined = longText;
        // Blanks are removed from both sides because centring adds some and wrapping moves or
        // drops others; what remains must match letter for letter. remove() edits in place, hence
        // the copy in joined.
        QCOMPARE(footer.remove(u' '), joined.remove(u' '));
    }

    void paperWidth_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("storeLine"); // the store's name centred, the odd blank on the right
        const QString name = QStringLiteral("Corner Cafe");
        const QString narrow = QString(10, u' ') + name + QString(11, u' ');
        // The name has 11 characters: 42 − 11 leaves 31 blanks, split 15 and 16, and 32 − 11
        // leaves 21, split 10 and 11.
        QTest::newRow("80 mm") << qint64(80) << 42 << QString(15, u' ') + name + QString(16, u' ');
        QTest::newRow("58 mm") << qint64(58) << 32 << narrow;
        // Of the sizes tested, 80 alone gives the wide layout; an unset size of 0 and an unknown
        // one such as 110 fall back to 32 columns.
        QTest::newRow("0") << qint64(0) << 32 << narrow;
        QTest::newRow("other") << qint64(110) << 32 << narrow;
    }
    void paperWidth()
    {
        QFETCH(qint64, paperSize);
        QFETCH(int, width);
        QFETCH(QString, storeLine);
        CartService cart;
        cart.addToCart(product(QStringLiteral("Croissant")), 22000, QStringLiteral("CRS"));
        const QStringList lines = linesOf(receipt(cart, QStringLiteral("Cash:22000"), cornerCafe(paperSize)));
        const QString sep(width, QLatin1Char('-'));
        QCOMPARE(lines.at(4), sep);
        QCOMPARE(lines.at(1), storeLine);
        QCOMPARE(lines.at(1).size(), width);
        QVERIFY_CONTAINS(lines, QStringLiteral("Item").leftJustified(width));
        // The item heading comes in two forms, one plain and one with a quantity column. That
        // column is the last four characters, which leaves width − 4 for the name.
        QVERIFY_CONTAINS(lines, QStringLiteral("Item").leftJustified(width - 4) + QStringLiteral(" Qty"));
        // "TOTAL:" takes six characters, so the amount is right-aligned in the remaining width − 6
        // and ends at the paper's edge.
        QVERIFY(
            lines.contains(QStringLiteral("TOTAL:") + QStringLiteral("22.000").rightJustified(width - 6)));
        // Counts the separators of both copies together. Adding or removing a section in either
        // copy changes this number.
        QCOMPARE(lines.filter(sep).size(), 11);
    }

    void longTextsAreCut()
    {
        StoreProfileModel profile = cornerCafe();
        profile.storeName = QStringLiteral("The Very Long Named Neighbourhood Cafe!"); // 39 characters
        CartService cart;
        const QString name = QStringLiteral("Iced Caramel Macchiato Oat Milk Extra Shot");
        // A new product object per turn, all with equal id, price and variant code, has to end up
        // as a single line of 12.
        for (int i = 0; i < 12; ++i)
            cart.addToCart(product(name), 30000, QStringLiteral("LRG"));
        const QStringList lines = linesOf(receipt(cart, QStringLiteral("QRIS:360000"), profile));
        // Unlike the address, header and footer, which wrap, the store's name is cut at 32
        // characters, both as typed and in capitals.
        QCOMPARE(lines.at(1), QStringLiteral("The Very Long Named Neighbourhoo"));
        QVERIFY_CONTAINS(lines, QStringLiteral("THE VERY LONG NAMED NEIGHBOURHOO"));
        // The same name is cut in two places: at 32 characters where it has the line to itself, so
        // the blank after "Milk" is the last one kept, and at 28 where "  12" takes the last four
        // columns.
        QVERIFY_CONTAINS(lines, QStringLiteral("Iced Caramel Macchiato Oat Milk "));
        QVERIFY_CONTAINS(lines, QStringLiteral("Iced Caramel Macchiato Oat M  12"));
        QVERIFY_CONTAINS(lines, QStringLiteral("12 X 30.000 = 360.000").rightJustified(32));
    }

    void returnLine_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("returnLine");
        // The two rows share a nominal change of 0.01 but fall on either side of it as doubles,
        // which pins the smallest change that prints. Formatting with two decimals gives
        // "18000.01", which reads back as the same double.
        const double paidJustOver18000 = 18000.01; // 18000.01 − 18000 is just below 0.01
        const double paidJustOver50000 = 50000.01; // 50000.01 − 50000 is just above 0.01
        QTest::newRow("exact") << 18000.0 << "Cash:18000"
                               << "";
        QTest::newRow("18000.01 against 18000")
            << 18000.0 << QStringLiteral("Cash:%1").arg(paidJustOver18000, 0, 'f', 2) << "";
        QTest::newRow("50000.01 against 50000")
            << 50000.0 << QStringLiteral("Cash:%1").arg(paidJustOver50000, 0, 'f', 2)
            << "RETURN:                     0,01";
        QTest::newRow("underpaid") << 18000.0 << "Cash:10000"
                                   << "";
        // Only cash is handed back: a card overpayment gives no change.
        QTest::newRow("non-cash overpayment gives no change") << 18000.0 << "EDC:20000"
                                                              << "";
        // The change is the smaller of what was overpaid and what was paid in cash. Here 20000 −
        // 18000 = 2000, within the 10000 in cash. In the next row 60000 − 50000 = 10000, within
        // 30000. In the last 57000 − 50000 = 7000, but the cash was 2000, so 2000 goes back.
        QTest::newRow("all methods together") << 18000.0 << "QRIS:10000|Cash:10000"
                                              << "RETURN:                    2.000";
        QTest::newRow("change limited to the cash paid") << 50000.0 << "QRIS:30000|Cash:30000"
                                                         << "RETURN:                   10.000";
        QTest::newRow("change limited to a small cash part") << 50000.0 << "EDC:55000|Cash:2000"
                                                             << "RETURN:                    2.000";
    }
    void returnLine()
    {
        QFETCH(double, price);
        QFETCH(QString, payments);
        QFETCH(QString, returnLine);
        CartService cart;
        cart.addToCart(product(QStringLiteral("Kopi")), price);
        const QStringList found =
            linesOf(receipt(cart, payments, cornerCafe())).filter(QStringLiteral("RETURN:"));
        // Joining the matches checks text and count at once: a RETURN line in both copies would
        // give two parts and fail, and no line at all gives the empty string the other rows
        // expect.
        QCOMPARE(found.join(QLatin1Char('|')), returnLine);
    }

    void printedDateOnReprints_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<qint64>("offsetMinutes");
        QTest::addColumn<int>("printedLines");
        QTest::addColumn<QString>("dateShown");
        QTest::newRow("new sale") << false << qint64(0) << 0 << "03-05-2025 14:07";
        // 90 minutes before 14:07 is 12:37. The receipt shows that as its date and adds the print
        // time twice.
        QTest::newRow("reprint of an earlier sale") << true << qint64(-90) << 2 << "03-05-2025 12:37";
        // Differs from the new sale only in that a date is given. A given date does not by itself
        // make a reprint; it has to differ from the print time.
        QTest::newRow("date equal to the print time") << true << qint64(0) << 0 << "03-05-2025 14:07";
    }
    void printedDateOnReprints()
    {
        QFETCH(bool, given);
        QFETCH(qint64, offsetMinutes);
        QFETCH(int, printedLines);
        QFETCH(QString, dateShown);
        CartService cart;
        cart.addToCart(product(QStringLiteral("Kopi")), 5000);
        const std::optional<TimePoint> date =
            given ? std::optional<TimePoint>(m_clock.now() + std::chrono::minutes(offsetMinutes))
                  : std::nullopt;
        const QStringList lines =
            linesOf(receipt(cart, QStringLiteral("Cash:5000"), cornerCafe(), std::nullopt, date));
        QCOMPARE(lines.filter(QStringLiteral("Printed Date : 03-05-2025 14:07")).size(), printedLines);
        // The date label is padded to two different widths on the receipt, and both lines have to
        // show the sale's date, not the time of printing.
        QVERIFY_CONTAINS(lines, QStringLiteral("Date         : ") + dateShown);
        QVERIFY_CONTAINS(lines, QStringLiteral("Date     : ") + dateShown);
    }

    void optionalLines()
    {
        // The paper size stays at the model's default, which the 32-column lines below depend on.
        StoreProfileModel profile;
        profile.storeName = QString();
        profile.receiptHeader = QStringLiteral("Terima Kasih");
        profile.receiptFooter = QStringLiteral("Sampai jumpa");
        CartService cart;
        // An empty variant code is not the same as none: it prints as "Teh ()", while the products
        // in emojiKeepsColumns, added without a code, print no parentheses. The discount of 0 %
        // must leave no Discount line.
        cart.addToCart(product(QStringLiteral("Teh")), 5000, QStringLiteral(""), discount(0),
                       QStringLiteral("no ice"));
        test::ClockGuard guard(m_clock);
        const QString text = ReceiptService::generateTextReceipt(
            test::saleOf(cart, QStringLiteral("HI1"), QStringLiteral("Ani"), QStringLiteral("table 4"),
                         test::payments(QStringLiteral("Cash:5000"))),
            profile, QStringLiteral(""));
        QVERIFY(text.endsWith(QStringLiteral("--------------------------------\n")));
        const QStringList lines = linesOf(text);
        QCOMPARE(lines.at(0), QString());
        QCOMPARE(lines.at(1), QString(32, QLatin1Char(' ')));
        QCOMPARE(lines.at(2), QStringLiteral("          Terima Kasih          "));
        QCOMPARE(lines.at(3), QString(32, QLatin1Char('-')));
        QVERIFY_CONTAINS(lines, QStringLiteral("Note         : table 4"));
        QVERIFY_CONTAINS(lines, QStringLiteral("Note     : table 4"));
        QVERIFY(lines.filter(QStringLiteral("Cashier")).isEmpty());
        QVERIFY(lines.filter(QStringLiteral("Discount")).isEmpty());
        QVERIFY_CONTAINS(lines, QStringLiteral("Teh ()"));
        QVERIFY_CONTAINS(lines, QStringLiteral("Teh ()").leftJustified(28) + QStringLiteral("   1"));
        // The item's note appears once in each copy, indented by four blanks.
        QCOMPARE(lines.filter(QStringLiteral("    Note: no ice")).size(), 2);
        QVERIFY_CONTAINS(lines, QStringLiteral("          Sampai jumpa          "));
        QVERIFY_CONTAINS(lines, QStringLiteral("          - STAFF COPY          "));
    }

    // An address typed over several lines: each line centred on its own, blank lines dropped, in both
    // paper widths; the staff copy still has no address.
    void multiLineAddress_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("header");
        const QStringList header58{QStringLiteral("          Corner Cafe           "),
                                   QStringLiteral("        12 Example Road         "),
                                   QStringLiteral("        Blok C, Lantai 2        "),
                                   QStringLiteral("            555-0123            ")};
        QTest::newRow("58 mm") << qint64(58) << QStringLiteral("12 Example Road\nBlok C, Lantai 2")
                               << header58;
        // Has the same expected header as the plain row: carriage returns, the blank line and the
        // blanks around a line must leave no trace, or the centring would shift.
        QTest::newRow("Windows line ends, a blank line, blanks around a line")
            << qint64(58) << QStringLiteral("12 Example Road\r\n\r\n  Blok C, Lantai 2 ") << header58;
        QTest::newRow("80 mm") << qint64(80) << QStringLiteral("12 Example Road\nBlok C, Lantai 2")
                               << QStringList{QStringLiteral("               Corner Cafe                "),
                                              QStringLiteral("             12 Example Road              "),
                                              QStringLiteral("             Blok C, Lantai 2             "),
                                              QStringLiteral("                 555-0123                 ")};
    }
    void multiLineAddress()
    {
        QFETCH(qint64, paperSize);
        QFETCH(QString, address);
        QFETCH(QStringList, header);
        StoreProfileModel profile = cornerCafe(paperSize);
        profile.storeAddress = address;
        CartService cart;
        cart.addToCart(product(QStringLiteral("Croissant")), 22000, QStringLiteral("CRS"));
        const QString text = receipt(cart, QStringLiteral("Cash:22000"), profile);
        const QStringList lines = linesOf(text);
        QCOMPARE(lines.mid(1, 4), header);
        // The separator directly after the four header lines shows that no blank address line was
        // kept. Its length comes from the expected header, so one check serves both widths.
        QCOMPARE(lines.at(5), QString(header.first().size(), u'-'));
        QVERIFY_EXCLUDES(text, u'\r');
        // One match over both copies means that the staff copy leaves the address out.
        QCOMPARE(lines.filter(QStringLiteral("Blok C")).size(), 1);
    }

    void padCenter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("even gap") << "ab" << 6 << "  ab  ";
        QTest::newRow("odd gap puts the extra blank right") << "abc" << 6 << " abc  ";
        QTest::newRow("exact") << "abcdef" << 6 << "abcdef";
        QTest::newRow("cut") << "abcdefgh" << 6 << "abcdef";
        QTest::newRow("empty") << "" << 3 << "   ";
        // Characters, not UTF-16 units: an emoji is one column and is never cut in half.
        const QString cake = QStringLiteral("\U0001F370");
        // One character leaves 31 blanks, 15 left and 16 right. Counted as two UTF-16 units it
        // would leave 30 and come out one column short on the right.
        QTest::newRow("emoji counts once") << cake << 32 << QString(15, u' ') + cake + QString(16, u' ');
        // 33 characters are cut to 32, keeping one whole cake. A cut at 32 UTF-16 units would keep
        // just the first half of it.
        QTest::newRow("cut after a whole emoji")
            << QString(31, u'a') + cake + cake << 32 << QString(31, u'a') + cake;
        QTest::newRow("cut before an emoji") << "abc\U0001F370" << 3 << "abc";
    }
    void padCenter()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(ReceiptService::padCenter(text, width), padded);
    }

    // Names with emoji keep every column: the quantity stays in the last four columns, payment amounts
    // end at the last column, and long names are cut after whole characters.
    void emojiKeepsColumns()
    {
        StoreProfileModel profile = cornerCafe();
        // 33 characters in all, so the last cake has to go and the two before it stay whole.
        profile.storeName = QString(30, u'S') + QStringLiteral("\U0001F370\U0001F370\U0001F370");
        CartService cart;
        cart.addToCart(product(QStringLiteral("\U0001F375 Teh")), 5000);
        cart.addToCart(product(QString(26, u'K') + QStringLiteral("\U0001F370\U0001F370\U0001F370")), 7000);
        test::FixedClock clock{test::localTime(2025, 5, 3, 14, 7)};
        test::ClockGuard guard(clock);
        const QStringList lines = linesOf(ReceiptService::generateTextReceipt(
            test::saleOf(cart, QStringLiteral("HI1"), QStringLiteral("Budi"), std::nullopt,
                         test::payments(QStringLiteral("\U0001F4B3 Kartu:12000"))),
            profile));
        QCOMPARE(lines.at(1), QString(30, u'S') + QStringLiteral("\U0001F370\U0001F370"));
        // leftJustified counts UTF-16 units, so the 29 here makes 28 columns: the cup is two units
        // but one character. With the four of the quantity that gives 32.
        QVERIFY_CONTAINS(lines, QStringLiteral("\U0001F375 Teh").leftJustified(29) + QStringLiteral("   1"));
        const QString cake = QStringLiteral("\U0001F370");
        // 26 letters and two cakes fill the 28 columns beside the quantity; the line below, with
        // no quantity, has room for all 29 characters.
        QVERIFY_CONTAINS(lines, QString(26, u'K') + cake + cake + QStringLiteral("   1"));
        QVERIFY_CONTAINS(lines, QString(26, u'K') + cake + cake + cake);
        const QString card = QStringLiteral("\U0001F4B3 Kartu"); // 7 characters, 8 UTF-16 units
        // 7 characters, 19 blanks and the 6 of "12.000" make exactly 32 columns.
        QVERIFY_CONTAINS(lines, card + QString(19, u' ') + QStringLiteral("12.000"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included after the class, because a Q_OBJECT class defined in a .cpp file has no header for its
// generated code to include.
QTEST_GUILESS_MAIN(TestReceipt)
#include "test_receipt.moc"
