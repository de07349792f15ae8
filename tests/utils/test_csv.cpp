// The CSV writer on its own, and the order export read back with an independent RFC 4180 reader.

#include "support/sales_fixture.h"
#include "support/compare.h"
#include "support/csv_reader.h"

#include "services/order_export.h"
#include "utils/csv.h"

#include <QHash>
#include <QTest>

using namespace selvane;

namespace {
// Names that a careless writer or a spreadsheet would spoil, each with the text a spreadsheet must show,
// written out by hand.
struct Awkward {
    // The raw text put into a cell or stored as a customer's name. ordersReadBack() also looks up
    // expected texts by it, so the names must stay distinct.
    QString name;
    // The cell after the reader has taken off the CSV quoting: outer and doubled quotes are gone,
    // an added leading apostrophe remains.
    QString shown;
};
const QList<Awkward> &awkwardNames()
{
    // An apostrophe is expected only in front of a leading =, +, -, @, tab or CR. Quotes, commas
    // and line breaks come back as they were, and the last name, which already starts with an
    // apostrophe, gets no second one.
    static const QList<Awkward> names{
        {QStringLiteral("Budi \"Si Kopi\" Santoso"), QStringLiteral("Budi \"Si Kopi\" Santoso")},
        {QStringLiteral("Rina, Dewi & Co"), QStringLiteral("Rina, Dewi & Co")},
        {QStringLiteral("Baris satu\r\nbaris dua"), QStringLiteral("Baris satu\r\nbaris dua")},
        {QStringLiteral("only\nLF"), QStringLiteral("only\nLF")},
        {QStringLiteral("Zoë Ñoño Café"), QStringLiteral("Zoë Ñoño Café")},
        {QStringLiteral("Tamu ☕🎉"), QStringLiteral("Tamu ☕🎉")},
        {QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("'=HYPERLINK(\"http://x\")")},
        {QStringLiteral("+62 812"), QStringLiteral("'+62 812")},
        {QStringLiteral("-diskon"), QStringLiteral("'-diskon")},
        {QStringLiteral("@admin"), QStringLiteral("'@admin")},
        {QStringLiteral("\t=1+1"), QStringLiteral("'\t=1+1")},
        {QStringLiteral("\r=1+1"), QStringLiteral("'\r=1+1")},
        {QStringLiteral("'quoted"), QStringLiteral("'quoted")}};
    return names;
}
} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Here the expected text is the raw cell as written, quoting included, unlike the read-back
    // texts of awkwardNames().
    void field_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QVariant(QStringLiteral("Sari")) << QStringLiteral("Sari");
        QTest::newRow("comma") << QVariant(QStringLiteral("a,b")) << QStringLiteral("\"a,b\"");
        QTest::newRow("quotes doubled")
            << QVariant(QStringLiteral("say \"hi\"")) << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("CR LF") << QVariant(QStringLiteral("a\r\nb")) << QStringLiteral("\"a\r\nb\"");
        QTest::newRow("lone CR") << QVariant(QStringLiteral("a\rb")) << QStringLiteral("\"a\rb\"");
        // The apostrophe by itself is no reason to quote the cell.
        QTest::newRow("formula") << QVariant(QStringLiteral("=1+1")) << QStringLiteral("'=1+1");
        // The apostrophe goes inside the quotes. In front of them, the cell would no longer start
        // with a quote and its comma would split it in two.
        QTest::newRow("formula with comma")
            << QVariant(QStringLiteral("=SUM(A1,B1)")) << QStringLiteral("\"'=SUM(A1,B1)\"");
        QTest::newRow("plus") << QVariant(QStringLiteral("+62")) << QStringLiteral("'+62");
        // The kind of the value decides, not its look: the text -5 gets the apostrophe, while the
        // double -500.25 below is written bare and stays a number.
        QTest::newRow("minus text") << QVariant(QStringLiteral("-5")) << QStringLiteral("'-5");
        QTest::newRow("at") << QVariant(QStringLiteral("@x")) << QStringLiteral("'@x");
        QTest::newRow("leading tab") << QVariant(QStringLiteral("\t=cmd")) << QStringLiteral("'\t=cmd");
        // A leading CR calls for both the apostrophe and the quotes; the leading tab above needs
        // the apostrophe alone.
        QTest::newRow("leading CR, quoted")
            << QVariant(QStringLiteral("\r=cmd")) << QStringLiteral("\"'\r=cmd\"");
        QTest::newRow("tab inside") << QVariant(QStringLiteral("a\tb")) << QStringLiteral("a\tb");
        QTest::newRow("leading LF, quoted only")
            << QVariant(QStringLiteral("\nx")) << QStringLiteral("\"\nx\"");
        QTest::newRow("equals inside") << QVariant(QStringLiteral("a=b")) << QStringLiteral("a=b");
        QTest::newRow("whole amount") << QVariant(32400.0) << QStringLiteral("32400");
        QTest::newRow("fraction") << QVariant(1234.5) << QStringLiteral("1234.5");
        // Qt's default format for a double, with six significant digits, would give 1.25e+08 here.
        QTest::newRow("large, no exponent") << QVariant(125000000.0) << QStringLiteral("125000000");
        QTest::newRow("negative amount") << QVariant(-500.25) << QStringLiteral("-500.25");
        QTest::newRow("integer") << QVariant(qint64(7)) << QStringLiteral("7");
        // A null variant and a null string both give a cell with nothing in it, not even a pair of
        // quotes.
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("empty") << QVariant(QString()) << QString();
    }
    void field()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, expected);
        QCOMPARE(csv::field(cell), expected);
    }

    void documentReadsBack()
    {
        QList<csv::Row> rows;
        QList<QStringList> expected;
        for (const Awkward &a : awkwardNames()) {
            // One cell each of text, number and nothing: the number must come back without
            // decimals, and the empty last cell must still count as a column.
            rows << csv::Row{a.name, 18000.0, QString()};
            expected << QStringList{a.shown, QStringLiteral("18000"), QString()};
        }
        const QByteArray bytes = csv::document(rows);
        // The byte-order mark lets a spreadsheet recognise the text as UTF-8. It is checked on the
        // raw bytes, as is the line end that must also close the last row.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const std::optional<test::CsvFile> file = test::readCsv(bytes);
        QVERIFY(file);
        QVERIFY(file->bom);
        // This must hold although one of the names carries a lone LF inside its cell.
        QVERIFY(file->crlfOnly);
        QCOMPARE(file->rows, expected);
    }

    // The export of stored orders read back: one row per order in the given order, every value as stored.
    void ordersReadBack()
    {
        test::SalesShop shop;
        int n = 0;
        // Maps each stored text to the text expected in the export, for names and notes alike. A
        // note starts with the name, so it gets the same apostrophe: "-diskon note" is shown as
        // "'-diskon note".
        QHash<QString, QString> shown;
        for (const Awkward &a : awkwardNames()) {
            const QString &name = a.name;
            shown.insert(name, a.shown);
            shown.insert(name + QStringLiteral(" note"), a.shown + QStringLiteral(" note"));
            CartService cart;
            cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
            // n is still the count before this order, so the first order has one line (18000), the
            // second two (18000 + 22000 = 40000), and so on in turn.
            if (n % 2)
                cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
            // Gives each order a time of its own. The rows are later matched by position with a
            // query sorted by date, and equal dates would leave that order open.
            shop.clock.advance(std::chrono::minutes(1));
            // The payments add up to 60000, more than either total. What is stored must be the
            // total alone, which the check of the paid sum below confirms.
            test::saveOrder(shop.db, QStringLiteral("HI0305%1").arg(++n), cart, name,
                            test::payments(QStringLiteral("QRIS Mandiri:10000|Cash:50000")),
                            name + QStringLiteral(" note"), QStringLiteral("4"));
        }
        const QList<OrderEntry> orders = shop.db.getOrderHistory();
        const std::optional<test::CsvFile> file = test::readCsv(ordersCsv(orders));
        QVERIFY(file);
        QVERIFY(file->bom && file->crlfOnly);
        QCOMPARE(file->rows.size(), awkwardNames().size() + 1);
        QCOMPARE(file->rows.first(),
                 (QStringList{QStringLiteral("Order Code"), QStringLiteral("Date"),
                              QStringLiteral("Customer"), QStringLiteral("Status"), QStringLiteral("Items"),
                              QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Payments"),
                              QStringLiteral("Note"), QStringLiteral("Uploaded")}));
        // A second way to the same data, straight from the tables, so that the export isn't
        // checked against the list it was made from. The subquery adds up each order's payments,
        // and the left join keeps an order whose status has no row.
        const QList<QVariantMap> stored = shop.db.select(
            QStringLiteral("SELECT t.transaction_CODE, t.transaction_DATE, t.transaction_CUSTOMER_NAME, "
                           "s.name AS status, t.transaction_GRAND_TOTAL, t.transaction_NOTE, "
                           "(SELECT SUM(transaction_payment_NOMINAL) FROM cafe_transaction_payment p WHERE "
                           "p.transaction_payment_transaction_ID = t.transaction_ID) AS paid "
                           "FROM cafe_transaction t LEFT JOIN order_statuses s ON s.id = "
                           "t.transaction_status_ID ORDER BY t.transaction_DATE DESC"));
        // Must come before the loop, which reads row i + 1 of the file for each stored order i;
        // row 0 is the header.
        QCOMPARE(stored.size(), file->rows.size() - 1);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const QVariantMap &s = stored.at(i);
            const QStringList &row = file->rows.at(i + 1);
            const QString name = s.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString();
            // Taken from the exported row itself, yet a lost croissant would not slip through:
            // 18000 would then be expected, and the stored paid sum of 40000 fails below.
            const bool two = row.at(4).contains(QStringLiteral("Croissant"));
            QCOMPARE(row, (QStringList{s.value(QStringLiteral("transaction_CODE")).toString(),
                                       s.value(QStringLiteral("transaction_DATE")).toString(),
                                       shown.value(name), s.value(QStringLiteral("status")).toString(),
                                       two ? QStringLiteral("Caffe Latte x1; Croissant x1")
                                           : QStringLiteral("Caffe Latte x1"),
                                       two ? QStringLiteral("40000") : QStringLiteral("18000"),
                                       two ? QStringLiteral("40000") : QStringLiteral("18000"),
                                       QStringLiteral("QRIS Mandiri; Cash"),
                                       shown.value(s.value(QStringLiteral("transaction_NOTE")).toString()),
                                       QStringLiteral("No")}));
            QCOMPARE(s.value(QStringLiteral("paid")).toDouble(), two ? 40000.0 : 18000.0);
            QVERIFY_CONTAINS(row.at(1), u'T'); // ISO date text
        }
    }
};

// Needs no widgets or windows, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestCsv)
#include "test_csv.moc"
