/*
 * Checks the day's sales summary, the sales by payment method and the lookup from variant id to
 * products against a store filled with known orders. Most of the tests build a Trade, whose
 * constructor saves orders through carts and test::saveOrder, alters some by plain SQL and moves
 * the fixture's clock, which decides what counts as today. The expected figures all follow from
 * those orders, so a change to Trade changes the numbers in several tests. Small helpers flatten a
 * report into one text, so that a single comparison covers names, quantities and amounts.
 */
#include "support/sales_fixture.h"
#include "support/compare.h"

#include "services/database/variant_lookup.h"
#include "utils/error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace selvane;
using test::real;

namespace {
// Gives "name:quantity:revenue" per product, such as "Croissant:2:32000.0", joined by commas in
// the order of the summary. It does not sort, so a caller for whom the order of equal sellers is
// open must split and sort the text itself.
QString productRows(const SalesSummary &s)
{
    QStringList rows;
    for (const ProductSales &p : s.popularProducts)
        rows << p.name + QLatin1Char(':') + QString::number(p.quantity) + QLatin1Char(':') +
                    json::formatRealText(p.totalRevenue);
    return rows.join(QLatin1Char(','));
}

// The payment map with its entries sorted: the store returns them in no fixed order.
QString methodRows(const PaymentMethodTotals &totals)
{
    QStringList rows;
    for (const auto &[name, amount] : totals)
        rows << name + QLatin1Char(':') + json::formatRealText(amount);
    rows.sort();
    return rows.join(QLatin1Char(','));
}

// Noon is the default hour, which keeps a plain day(4) well inside its date; the tests pass 0 or
// 23 where they want to show that the hour does not matter.
QDateTime day(int d, int h = 12) { return QDateTime(QDate(2025, 5, d), QTime(h, 0), Qt::LocalTime); }
} // namespace

// QtTest runs each private slot as a test and calls a slot ending in _data first, to fill the rows
// for the test of the same name. Trade is declared outside the slots section, so it is not taken
// for a test.
class TestReports : public QObject
{
    Q_OBJECT

    // A day of trade with every kind of order the reports must tell apart; "today" is 4 May 2025.
    struct Trade : test::SalesShop {
        // The SalesShop base is complete before this body runs, so db, clock, latte, croissant and
        // member can be used at once. The steps depend on their order: each save takes its date
        // from the clock as last set, and getLastTransactionId() refers to the save just before
        // it.
        Trade()
        {
            // Shares variant id 11 with the shop's latte, so a sold line with id 11 matches two
            // products of different names.
            db.insertProduct(*test::makeProduct(
                QStringLiteral("p-twin"), QStringLiteral("Latte Twin"),
                {{QStringLiteral("11"), QStringLiteral("R"), 18000, QStringLiteral("TWN")}}));
            // A second product named Croissant with a variant id of its own, which lets the
            // summary show that it adds up by name and not by product.
            db.insertProduct(*test::makeProduct(
                QStringLiteral("p-crs2"), QStringLiteral("Croissant"),
                {{QStringLiteral("555"), QStringLiteral("Mini"), 10000, QStringLiteral("MINI")}}));

            // Held yesterday, settled this morning.
            clock.set(test::localTime(2025, 5, 3, 14, 7));
            // The same cart serves for the hold and for the settlement, so both saves carry two
            // lattes, 36000 in all.
            CartService two;
            two.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            two.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            test::saveOrder(db, QStringLiteral("HOLD0305"), two, QStringLiteral("A"), {}, std::nullopt,
                            QStringLiteral("2"));
            // Must be read before the next save. Passing it to that save makes the settlement
            // overwrite the held order instead of adding a second one.
            const qint64 held = *db.getLastTransactionId();
            clock.set(test::localTime(2025, 5, 4, 9, 0));
            test::saveOrder(db, QStringLiteral("HI0305"), two, QStringLiteral("A"),
                            test::payments(QStringLiteral("Cash:36000")), std::nullopt, QStringLiteral("4"),
                            held);

            // Today's one finished sale, with lines that match no product.
            clock.set(test::localTime(2025, 5, 4, 10, 15, 30, 5, 9));
            // The total is 22000 for the croissant, 16200 for the latte after the member's 10
            // percent, and 10000 for the mini croissant: 48200, exactly what is paid below. The
            // clock stays at this moment for the rest of the orders.
            CartService sale;
            sale.addToCart(croissant, 22000, QStringLiteral("CRS"));
            sale.addToCart(latte, 18000, QStringLiteral("LAT-REG"), member);
            // No variant code is given here, so the line takes the product's first variant, 555.
            sale.addToCart(test::makeProduct(QStringLiteral("p-crs2"), QStringLiteral("Croissant"),
                                             {{QStringLiteral("555"), QStringLiteral("Mini"), 10000,
                                               QStringLiteral("MINI")}}),
                           10000);
            test::saveOrder(db, QStringLiteral("HI-B"), sale, QStringLiteral("B"),
                            test::payments(QStringLiteral("QRIS Mandiri:48200")), std::nullopt,
                            QStringLiteral("4"));
            const qint64 b = *db.getLastTransactionId();
            // These two lines are dated today and belong to a finished order, so the failing
            // product match is the one thing that keeps them out of the popular products. Their
            // 1000 each does not reach the day's total either, which comes from the order's own
            // grand total.
            const QString raw = QStringLiteral(
                "INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                "transaction_menu_order_DISCOUNT, "
                "transaction_menu_order_DATE_CREATED) VALUES (?, ?, 1000, 0, '2025-05-04T10:15:30')");
            db.exec(raw, {b, 12});
            // A QVariant that has a type but no value is bound as SQL NULL.
            db.exec(raw, {b, QVariant(QMetaType::fromType<qint64>())});

            CartService one;
            one.addToCart(latte, 18000, QStringLiteral("LAT-REG"));
            // Held today.
            test::saveOrder(db, QStringLiteral("HOLD-C"), one, QStringLiteral("C"), {}, std::nullopt,
                            QStringLiteral("2"));
            // Voided on the server.
            test::saveOrder(db, QStringLiteral("HI-D"), one, QStringLiteral("D"),
                            test::payments(QStringLiteral("EDC:18000")), std::nullopt, QStringLiteral("4"));
            db.exec(QStringLiteral(
                        "UPDATE cafe_transaction SET transaction_VOID_FLAG = 1 WHERE transaction_ID = ?"),
                    {*db.getLastTransactionId()});
            // Cancelled here.
            test::saveOrder(db, QStringLiteral("HI-E"), one, QStringLiteral("E"),
                            test::payments(QStringLiteral("Cash:18000")), std::nullopt, QStringLiteral("4"));
            db.voidOrder(*db.getLastTransactionId());
            // Deleted.
            test::saveOrder(db, QStringLiteral("HI-F"), one, QStringLiteral("F"),
                            test::payments(QStringLiteral("Cash:18000")), std::nullopt, QStringLiteral("4"));
            db.exec(QStringLiteral(
                        "UPDATE cafe_transaction SET transaction_NOT_DELETED = 0 WHERE transaction_ID = ?"),
                    {*db.getLastTransactionId()});
            // A finished order stored without fractional seconds, late in the day.
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_DATE, transaction_GRAND_TOTAL, "
                                   "transaction_status_ID) VALUES ('2025-05-04T23:59:59', 1000, 4)"));
            // A date SQLite cannot read.
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_DATE, transaction_GRAND_TOTAL, "
                                   "transaction_status_ID) VALUES ('04/05/2025', 999, 4)"));
            // Drops what the setup logged, so that a test can compare the whole log with the lines
            // its own calls cause.
            env.clearLog();
        }
    };

private Q_SLOTS:
    // Runs the summary twice on the same store, with the clock first on 4 May and then on 3 May,
    // to show that orders are counted by their own date and products by the date of their lines.
    void todaysSummary()
    {
        Trade trade;
        const SalesSummary today = trade.db.getTodaysSalesSummary();
        // The two are HI-B with 48200 and the order stored at 23:59:59 with 1000. The held,
        // voided, cancelled and deleted orders drop out, as does the one with the unreadable date.
        QCOMPARE(today.transactionCount, 2);
        QCOMPARE(json::formatRealText(today.totalSales), QStringLiteral("49200.0"));
        // The settled order's lines are dated today; a variant id in two products counts under both names;
        // two products of one name are one row; ids 12 and NULL match nothing.
        QCOMPARE(today.popularProducts.size(), 3);
        // Latte and twin tie at 3 units and 52200, so only the last place is certain; the rows are
        // sorted below for the same reason. Their 52200 is 36000 from the settled order plus 16200
        // from HI-B.
        QCOMPARE(today.popularProducts.last().name, QStringLiteral("Croissant"));
        QStringList rows = productRows(today).split(QLatin1Char(','));
        rows.sort();
        QCOMPARE(rows,
                 QStringList({QStringLiteral("Caffe Latte:3:52200.0"), QStringLiteral("Croissant:2:32000.0"),
                              QStringLiteral("Latte Twin:3:52200.0")}));

        const QStringList log = trade.env.logLines();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0), QStringLiteral("salse data: [{transaction_count: 2, total_sales: 49200.0}]"));
        QVERIFY2(log.at(1).startsWith(QStringLiteral("popular products: [{name: ")), qPrintable(log.at(1)));
        QVERIFY(
            log.at(1).endsWith(QStringLiteral("{name: Croissant, quantity: 2, total_revenue: 32000.0}]")));

        // Yesterday: the settled order counts by its first date; its lines moved to today.
        trade.clock.set(test::localTime(2025, 5, 3, 23, 59, 59, 999));
        const SalesSummary yesterday = trade.db.getTodaysSalesSummary();
        QCOMPARE(yesterday.transactionCount, 1);
        QCOMPARE(json::formatRealText(yesterday.totalSales), QStringLiteral("36000.0"));
        QVERIFY(yesterday.popularProducts.isEmpty());
    }

    // The variant lookup that the summary and the order history use finds, for every id, exactly the
    // products that LIKE '%"id":"<id>"%' finds, in stored order; and it follows the products as they change:
    // through the store, by plain SQL on the same connection, and by a commit of another connection.
    void variantLookupAgreesWithLike()
    {
        // The texts are chosen around the exact pattern: 7 beside 70 tests whole ids, "ID" and
        // "iD" test that LIKE ignores ASCII case, "012" must not answer to 12, and a nested id
        // counts. A space after the colon, or escaped quotes inside a name, break the pattern, so
        // 10 and 13 find nothing. A product listing 7 twice must appear once.
        test::SalesShop shop;
        const QStringList texts{
            QStringLiteral("[{\"id\":\"7\",\"name\":\"R\"},{\"id\":\"70\",\"name\":\"L\"}]"),
            QStringLiteral("[{\"ID\":\"8\"}]"),
            QStringLiteral("[{\"id\":\"012\"}]"),
            QStringLiteral("[{\"id\":\"-3\"},{\"x\":{\"id\":\"9\"}}]"),
            QStringLiteral("[{\"id\": \"10\"}]"),
            QStringLiteral("[{\"name\":\"\\\"id\\\":\\\"13\\\"\"}]"),
            QStringLiteral("[{\"id\":\"7\"},{\"id\":\"7\"}]"),
            QStringLiteral("[{\"Id\":\"x12\"},{\"iD\":\"123\"}]")};
        for (qsizetype i = 0; i < texts.size(); ++i)
            shop.db.exec(
                QStringLiteral(
                    "INSERT INTO products (id, name, categoryId, variants_json) VALUES (?, ?, 'cat1', ?)"),
                {QStringLiteral("q%1").arg(i), QStringLiteral("P%1").arg(i), texts.at(i)});
        // NULL never satisfies LIKE, so this product must not turn up under any id.
        shop.db.exec(QStringLiteral(
            "INSERT INTO products (id, name, categoryId, variants_json) VALUES ('qn', 'N', 'cat1', NULL)"));

        // The range covers negative ids, ids nobody uses and 123, the highest one stored. A failed
        // QVERIFY2 returns from this lambda alone; the test is marked as failed and the later
        // steps still run. The label tells which step disagreed.
        const auto agree = [&shop](const char *when) {
            for (qint64 id = -5; id <= 130; ++id) {
                QStringList like, lookup;
                for (const QVariantMap &row :
                     shop.db.select(QStringLiteral("SELECT name FROM products WHERE variants_json LIKE "
                                                   "'%\"id\":\"' || ? || '\"%' ORDER BY rowid"),
                                    {id}))
                    like << row.value(QStringLiteral("name")).toString();
                // The lookup gives a null pointer for an id without products, which here has to
                // equal an empty LIKE result.
                if (const auto *products = VariantLookup::current().productsOf(id))
                    for (const VariantLookup::Product &p : *products)
                        lookup << p.name.toString();
                QVERIFY2(lookup == like, qPrintable(QStringLiteral("%1, id %2: %3 against %4")
                                                        .arg(QLatin1String(when))
                                                        .arg(id)
                                                        .arg(lookup.join(u','), like.join(u','))));
            }
        };
        agree("as stored");
        QCOMPARE(VariantLookup::current().productsOf(11)->size(), 1); // the shop's latte
        // Takes 11 away from the latte and gives it 8, so the lookup must both forget an old id
        // and learn a new one.
        shop.db.updateProduct(
            *test::makeProduct(QStringLiteral("p-latte"), QStringLiteral("Latte"),
                               {{QStringLiteral("8"), QStringLiteral("R"), 1, QStringLiteral("R")}}));
        agree("after the store's update");
        QVERIFY(!VariantLookup::current().productsOf(11));
        shop.db.exec(
            QStringLiteral("UPDATE products SET variants_json = '[{\"id\":\"11\"}]' WHERE id = 'q4'"));
        agree("after plain SQL");
        {
            // The inner scope destroys the query and the database handle before removeDatabase()
            // is called; Qt warns that the connection is still in use if either is alive then.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(DatabaseService::databasePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("UPDATE products SET name = 'Renamed' WHERE id = 'q0'")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        agree("after another connection's commit");
        // Only q0 carries id 70, so the name read here can have come from nowhere but the other
        // connection's update.
        QCOMPARE(VariantLookup::current().productsOf(70)->first().name.toString(), QStringLiteral("Renamed"));
        shop.db.exec(QStringLiteral("DELETE FROM products"));
        agree("after deleting every product");
    }

    // With no orders the total is logged as 0, without the fraction that a day of trade shows as
    // 49200.0. The exact log also proves that the payment report in between writes no line.
    void emptyDay()
    {
        test::SalesShop shop;
        const SalesSummary s = shop.db.getTodaysSalesSummary();
        QCOMPARE_EXACT(s.totalSales, 0.0);
        QCOMPARE(s.transactionCount, 0);
        QVERIFY(s.popularProducts.isEmpty());
        QVERIFY(shop.db.getSalesByPaymentMethod(day(3), day(3)).isEmpty());
        QCOMPARE(shop.env.logLines(),
                 QStringList({QStringLiteral("salse data: [{transaction_count: 0, total_sales: 0}]"),
                              QStringLiteral("popular products: []")}));
    }

    // Counting the orders would not need the products table, yet the count is 0 too: a failure in
    // any part gives an empty summary, not a half-filled one. The error is the only line logged,
    // so the figures are not logged before the products have been read.
    void failingSummaryIsLoggedAndEmpty()
    {
        Trade trade;
        trade.db.exec(QStringLiteral("DROP TABLE products"));
        const SalesSummary s = trade.db.getTodaysSalesSummary();
        QCOMPARE_EXACT(s.totalSales, 0.0);
        QCOMPARE(s.transactionCount, 0);
        QVERIFY(s.popularProducts.isEmpty());
        QCOMPARE(trade.env.logLines().size(), 1);
        QVERIFY(trade.env.logLines().first().startsWith(
            QStringLiteral("Error fetching today's sales summary: Exception: no such table: products")));
    }

    void salesByPaymentMethod_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("expected");
        // Void, cancelled and held orders' payments count; deleted orders' do not.
        QTest::newRow("today") << day(4, 0) << day(4, 23) << "Cash:18000.0,EDC:18000.0,QRIS Mandiri:48200.0";
        QTest::newRow("yesterday: settled order by its first date") << day(3) << day(3) << "Cash:36000.0";
        // 36000 from the order settled for 3 May and 18000 from 4 May make 54000 in cash. The
        // start hour is later than the end hour, which would matter if times were compared.
        QTest::newRow("both days, times ignored")
            << day(3, 23) << day(4, 0) << "Cash:54000.0,EDC:18000.0,QRIS Mandiri:48200.0";
        QTest::newRow("a year and more") << QDateTime(QDate(2024, 5, 1), QTime(8, 0)) << day(20)
                                         << "Cash:54000.0,EDC:18000.0,QRIS Mandiri:48200.0";
        // A reversed range is empty; the two dates are not swapped.
        QTest::newRow("start after end") << day(4) << day(3) << "";
        QTest::newRow("no trade") << day(5) << day(9) << "";
    }
    void salesByPaymentMethod()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, expected);
        Trade trade;
        QCOMPARE(methodRows(trade.db.getSalesByPaymentMethod(start, end)), expected);
    }

    // '01' and Cash's id are the same integer, so each cash payment is reported in full under both
    // names. The amounts of the map then add up to more than was taken. The second call checks the
    // same over a range longer than a year.
    void paymentTypesSharingAnIdCountUnderEachName()
    {
        Trade trade;
        trade.db.exec(QStringLiteral("INSERT INTO payment_types (id, name) VALUES ('01', 'Tunai')"));
        QCOMPARE(methodRows(trade.db.getSalesByPaymentMethod(day(4), day(4))),
                 QStringLiteral("Cash:18000.0,EDC:18000.0,QRIS Mandiri:48200.0,Tunai:18000.0"));
        QCOMPARE(
            methodRows(trade.db.getSalesByPaymentMethod(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), day(4))),
            QStringLiteral("Cash:54000.0,EDC:18000.0,QRIS Mandiri:48200.0,Tunai:54000.0"));
    }

    // Type 3 is EDC, which has a payment on 4 May. The report throws instead of listing that
    // amount under an empty name.
    void paymentMethodWithoutNameFails()
    {
        Trade trade;
        trade.db.exec(QStringLiteral("UPDATE payment_types SET name = NULL WHERE id = '3'"));
        QVERIFY_THROWS_EXCEPTION(Error, trade.db.getSalesByPaymentMethod(day(4), day(4)));
    }

    // Drops the indexes and closes the connection, so that the next use of the database has to
    // open the file again and put them back. The payment report is compared before and after to
    // show that the figures do not depend on this.
    void olderFilesGetTheIndexes()
    {
        Trade trade;
        // The inner query sorts the names before group_concat joins them, which makes the list
        // comparable with one fixed text.
        const QString list =
            QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                           "WHERE type = 'index' AND name LIKE 'idx_%' AND name NOT LIKE 'idx_till_%' "
                           "ORDER BY name)");
        const QString all = QStringLiteral(
            "idx_menu_order_day,idx_menu_order_transaction,idx_payment_transaction,"
            "idx_transaction_code,idx_transaction_date,idx_transaction_day,idx_transaction_pending");
        QCOMPARE(trade.db.scalar(list).toString(), all);
        const QString before = methodRows(trade.db.getSalesByPaymentMethod(day(3), day(4)));
        for (const QString &name : all.split(QLatin1Char(',')))
            trade.db.exec(QStringLiteral("DROP INDEX ") + name);
        DatabaseService::closeConnection();

        QCOMPARE(trade.db.scalar(list).toString(), all);
        QCOMPARE(methodRows(trade.db.getSalesByPaymentMethod(day(3), day(4))), before);
        // The day filter is written so that its index serves it.
        QString plan;
        // SQLite uses an index on an expression only when the query contains that same expression,
        // so the filter has to keep the form date(transaction_DATE). The plan's rows are joined
        // and searched for the index name.
        for (const auto &row :
             trade.db.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM cafe_transaction WHERE "
                                            "transaction_NOT_DELETED = 1 "
                                            "AND date(transaction_DATE) = date(?)"),
                             {QStringLiteral("2025-05-04")}))
            plan += row.value(QStringLiteral("detail")).toString();
        QVERIFY2(plan.contains(QStringLiteral("idx_transaction_day")), qPrintable(plan));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
