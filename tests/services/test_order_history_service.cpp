// What the order history reads through its service, on a real database file: the typed headers of the
// paged read (the fallbacks for a missing code, customer or status included), an order with its lines and
// payments, whether it is still held, a held order opened for payment, and the statuses.

#include "support/sales_fixture.h"

#include "support/csv_reader.h"

#include "services/database/connection.h"
#include "services/database/sqlite_statement.h"
#include "services/order_history_service.h"
#include "services/receipt_service.h"

#include <QTest>

#include <sqlite3.h>

using namespace selvane;

namespace {

struct Expected {
    QString code;
    QString customer;
    QString statusId;   // "null": none
    QString statusName; // "none": not in the list
    bool uploaded;
    double total;
};

QString describe(const OrderHeader &h)
{
    return QStringList{h.code,
                       h.customerName,
                       h.statusId.isNull() ? QStringLiteral("null") : h.statusId,
                       h.statusName.value_or(QStringLiteral("none")),
                       h.uploaded ? QStringLiteral("uploaded") : QStringLiteral("pending"),
                       QString::number(h.grandTotal, 'f', 2)}
        .join(QStringLiteral(" | "));
}

QString describe(const Expected &e)
{
    return QStringList{e.code,
                       e.customer,
                       e.statusId,
                       e.statusName,
                       e.uploaded ? QStringLiteral("uploaded") : QStringLiteral("pending"),
                       QString::number(e.total, 'f', 2)}
        .join(QStringLiteral(" | "));
}

} // namespace

class TestOrderHistoryService : public QObject
{
    Q_OBJECT

    // Five orders, newest first by date: one of each fallback the list must show.
    static QList<qint64> seed(test::SalesShop &shop)
    {
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids << test::saveOrder(shop.db, QStringLiteral("HI%1").arg(i), cart, QStringLiteral("Budi"),
                                   test::payments(QStringLiteral("Cash:50000|EDC:8000")), std::nullopt,
                                   QStringLiteral("4"));
        const QString update =
            QStringLiteral("UPDATE cafe_transaction SET transaction_DATE = ?, transaction_CODE = ?, "
                           "transaction_CUSTOMER_NAME = ?, transaction_status_ID = ?, is_synced = ?, "
                           "transaction_GRAND_TOTAL = ? WHERE transaction_ID = ?");
        shop.db.exec(update, {QStringLiteral("2025-05-03T10:00:00"), QStringLiteral("HI0"),
                              QStringLiteral("Budi"), 4, 1, 58000.0, ids.at(0)});
        shop.db.exec(update, {QStringLiteral("2025-05-03T09:00:00"), QVariant(QMetaType::fromType<QString>()),
                              QStringLiteral("Sari"), 2, 0, 58000.5, ids.at(1)});
        shop.db.exec(update, {QStringLiteral("2025-05-03T08:00:00"), QStringLiteral("HOLD2"),
                              QVariant(QMetaType::fromType<QString>()), 9, 2, 0.0, ids.at(2)});
        shop.db.exec(update,
                     {QStringLiteral("2025-05-03T07:00:00"), QStringLiteral("HI3"), QStringLiteral(""),
                      QVariant(QMetaType::fromType<qint64>()), 1, 1e9, ids.at(3)});
        shop.db.exec(update, {QVariant(QMetaType::fromType<QString>()), QStringLiteral("HI4"),
                              QStringLiteral("Ömer"), 5, 1, 58000.0, ids.at(4)});
        return ids;
    }

private Q_SLOTS:
    void headersShowWhatIsStored()
    {
        test::SalesShop shop;
        const QList<qint64> ids = seed(shop);
        const QList<Expected> expected{
            {QStringLiteral("HI0"), QStringLiteral("Budi"), QStringLiteral("4"), QStringLiteral("Selesai"),
             true, 58000.0},
            {QString::number(ids.at(1)), QStringLiteral("Sari"), QStringLiteral("2"),
             QStringLiteral("Diproses"), false, 58000.5},
            {QStringLiteral("HOLD2"), QStringLiteral("Guest"), QStringLiteral("9"), QStringLiteral("none"),
             false, 0.0},
            {QStringLiteral("HI3"), QString(), QStringLiteral("null"), QStringLiteral("none"), true, 1e9},
            {QStringLiteral("HI4"), QStringLiteral("Ömer"), QStringLiteral("5"), QStringLiteral("Dibatalkan"),
             true, 58000.0},
        };
        // Two a page, and all in one page: the texts one row of a page made serve the rows after it (an
        // empty name is not a missing one).
        for (const int pageRows : {2, 1000}) {
            OrderHeaderCursor cursor;
            QList<OrderHeader> read;
            for (int guard = 0; !cursor.done && guard < 10; ++guard)
                read << OrderHistoryService().headerPage(cursor, pageRows, QDeadlineTimer::Forever);
            QVERIFY(cursor.done);
            QCOMPARE(read.size(), expected.size());
            for (qsizetype i = 0; i < read.size(); ++i) {
                QCOMPARE(read.at(i).id, ids.at(i));
                QCOMPARE(describe(read.at(i)), describe(expected.at(i)));
            }
        }
    }

    // Pages walk the list in its order whatever their size: dates that repeat across a page's end, dates
    // stored as a number and as a real (numbers sort below every text), orders without a date (last),
    // deleted orders left out, and a deadline already past still moving the read on.
    void pagesWalkTheListInOrder()
    {
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        for (int i = 0; i < 60; ++i) {
            const qint64 id = test::saveOrder(shop.db, QStringLiteral("HI%1").arg(i), cart,
                                              QStringLiteral("Budi"), {}, std::nullopt, QStringLiteral("4"));
            QVariant date = QStringLiteral("2025-05-03T08:%1:00").arg(i / 7, 2, 10, QLatin1Char('0'));
            if (i % 13 == 4)
                date = QVariant(QMetaType::fromType<QString>());
            if (i == 20 || i == 21)
                date = qint64(20250503);
            if (i == 22)
                date = 20250503.0;
            shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_DATE = ?, "
                                        "transaction_NOT_DELETED = ? WHERE transaction_ID = ?"),
                         {date, i % 17 == 9 ? 0 : 1, id});
        }
        QList<qint64> expected;
        for (const QVariantMap &r : shop.rows(QStringLiteral(
                 "SELECT transaction_ID FROM cafe_transaction WHERE transaction_NOT_DELETED = 1 "
                 "ORDER BY transaction_DATE DESC, transaction_ID DESC")))
            expected << r.value(QStringLiteral("transaction_ID")).toLongLong();

        // Page sizes, and a deadline already past (0 rows: no limit but the deadline).
        for (const int pageRows : {1, 2, 3, 5, 64, 1000, 0}) {
            const bool expired = pageRows == 0;
            const qsizetype rows = expired ? 1000 : pageRows;
            OrderHeaderCursor cursor;
            QList<qint64> read;
            for (int guard = 0; !cursor.done && guard < 200; ++guard) {
                const QList<OrderHeader> page = OrderHistoryService().headerPage(
                    cursor, rows, expired ? QDeadlineTimer(0) : QDeadlineTimer::Forever);
                QVERIFY(page.size() <= rows);
                for (const OrderHeader &h : page)
                    read << h.id;
            }
            QVERIFY2(cursor.done, qPrintable(QString::number(pageRows)));
            QCOMPARE(read, expected);
            QVERIFY(OrderHistoryService().headerPage(cursor, rows, QDeadlineTimer::Forever).isEmpty());
        }
    }

    void ordersComeWithTheirLinesAndPayments()
    {
        test::SalesShop shop;
        const QList<qint64> ids = seed(shop);
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_NOT_DELETED = 0 WHERE "
                                    "transaction_ID = ?"),
                     {ids.at(4)});
        OrderHistoryService history;

        // In the order asked for; an id that names no order is left out.
        const QList<StoredOrder> orders = history.contents({ids.at(2), 999999, ids.at(1)});
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders.at(0).header.code, QStringLiteral("HOLD2"));
        QCOMPARE(orders.at(1).header.code, QString::number(ids.at(1)));
        for (const StoredOrder &o : orders) {
            QCOMPARE(o.order.id, std::optional<qint64>(o.header.id));
            QStringList lines;
            for (const OrderLine &line : o.order.lines)
                lines << line.product->name + QStringLiteral(" x") + QString::number(line.quantity);
            QCOMPARE(lines, (QStringList{QStringLiteral("Caffe Latte x2"), QStringLiteral("Croissant x1")}));
            QCOMPARE(o.order.payments.size(), 2);
        }
        // The order's own code: none stays none, whatever the list shows in its place.
        QCOMPARE(orders.at(1).order.code, QString());

        // A deleted order is still read by its id; a missing one is not.
        QCOMPARE(history.order(ids.at(4))->header.code, QStringLiteral("HI4"));
        QVERIFY(!history.order(999999));

        QVERIFY(history.isHeld(ids.at(1)));
        QVERIFY(!history.isHeld(ids.at(0)));
        QVERIFY(!history.isHeld(999999));
    }

    void heldOrderOpensWithTodaysChoices()
    {
        test::SalesShop shop;
        const QList<qint64> ids = seed(shop);
        const std::optional<OrderHistoryService::HeldOrder> held = OrderHistoryService().openHeld(ids.at(2));
        QVERIFY(held);
        QCOMPARE(held->order.code, QStringLiteral("HOLD2"));
        QCOMPARE(held->order.lines.size(), 2);
        QStringList types, discounts;
        for (const PaymentType &t : held->paymentTypes)
            types << t.name;
        for (const auto &d : held->discounts)
            discounts << d->name;
        QCOMPARE(types, (QStringList{QStringLiteral("Cash"), QStringLiteral("QRIS Mandiri"),
                                     QStringLiteral("EDC")}));
        QCOMPARE(discounts, (QStringList{QStringLiteral("Member"), QStringLiteral("Staff")}));
        QVERIFY(!OrderHistoryService().openHeld(999999));
    }

    // The export of a list longer than one statement may bind, with the connection's limit set as low as
    // SQLite allows on Windows and lower. Made whole or a slice per turn, the file is the same, with
    // every order in the order asked for.
    void csvOfAnyLength_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("limit");
        // The limit of the SQLite the till ships with on Windows; Debian's allows 250,000.
        QTest::newRow("past the Windows library's limit") << 33000 << 32766;
        QTest::newRow("past a low limit") << 700 << 100;
    }
    void csvOfAnyLength()
    {
        QFETCH(int, orders);
        QFETCH(int, limit);
        test::SalesShop shop;
        // Order i: code "HI<i>", one latte at 1000 + i, paid in cash.
        shop.db.exec(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO cafe_transaction (transaction_ID, transaction_CODE, transaction_DATE, "
                         "transaction_status_ID, transaction_GRAND_TOTAL) SELECT i, 'HI' || i, "
                         "'2025-05-03T10:00:00', 4, 1000 + i FROM n"),
                     {orders});
        shop.db.exec(QStringLiteral(
            "INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
            "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE) SELECT transaction_ID, 11, "
            "transaction_GRAND_TOTAL FROM cafe_transaction"));
        shop.db.exec(QStringLiteral(
            "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
            "transaction_payment_transaction_ID, transaction_payment_NOMINAL) SELECT 1, transaction_ID, "
            "transaction_GRAND_TOTAL FROM cafe_transaction"));
        sqlite3 *handle = sqlite::handleOf(Connection::database());
        const int libraryLimit = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, limit);
        const auto restore =
            qScopeGuard([&] { sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, libraryLimit); });

        // Newest id first, as the list shows them.
        QList<qint64> ids;
        for (qint64 id = orders; id >= 1; --id)
            ids << id;
        OrderHistoryService history;
        const QByteArray whole = history.csv(ids);
        const std::optional<test::CsvFile> file = test::readCsv(whole);
        QVERIFY(file);
        QCOMPARE(file->rows.size(), orders + 1);
        QCOMPARE(file->rows.at(1),
                 (QStringList{QStringLiteral("HI%1").arg(orders), QStringLiteral("2025-05-03T10:00:00"),
                              QString(), QStringLiteral("Selesai"), QStringLiteral("Caffe Latte x1"),
                              QString::number(1000 + orders), QString::number(1000 + orders),
                              QStringLiteral("Cash"), QString(), QStringLiteral("No")}));
        for (qsizetype row = 1; row < file->rows.size(); ++row) {
            const qint64 id = orders - row + 1;
            if (file->rows.at(row).value(0) != QStringLiteral("HI%1").arg(id) ||
                file->rows.at(row).value(6) != QString::number(1000 + id))
                QFAIL(qPrintable(QStringLiteral("row %1: ").arg(row) + file->rows.at(row).join(u'|')));
        }

        // A slice per call when the time is up at once: the pieces add up to the same file.
        QByteArray pieces = OrderHistoryService::csvHead();
        qsizetype next = 0, calls = 0;
        while (next < ids.size()) {
            const qsizetype before = next;
            next = history.csvRows(ids, next, QDeadlineTimer(0), pieces);
            QVERIFY(next > before);
            ++calls;
        }
        QVERIFY(calls > 1);
        QCOMPARE(pieces.size(), whole.size());
        QVERIFY(pieces == whole);
    }

    // A reference pull that drops a payment type ("EDC"): the orders paid with it keep those payments,
    // under that name, in the CSV, the details and the reprint, and the dashboard counts them. A payment
    // of a type whose name the till never kept shows its stored type id.
    void paymentsOfATypeNoLongerListed()
    {
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        const qint64 id = test::saveOrder(shop.db, QStringLiteral("HI0001"), cart, QStringLiteral("Budi"),
                                          test::payments(QStringLiteral("EDC:10000|Cash:8000")), std::nullopt,
                                          QStringLiteral("4"));
        const qint64 older =
            test::saveOrder(shop.db, QStringLiteral("HI0002"), cart, QStringLiteral("Sari"),
                            test::payments(QStringLiteral("Cash:18000")), std::nullopt, QStringLiteral("4"));
        // A payment of a type gone before the till kept names.
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction_payment SET transaction_payment_payment_type_ID "
                                    "= 77 WHERE transaction_payment_transaction_ID = ?"),
                     {older});
        DatabaseService().savePaymentTypes(
            {QVariantMap{{QStringLiteral("id"), QStringLiteral("1")},
                         {QStringLiteral("name"), QStringLiteral("Cash")}},
             QVariantMap{{QStringLiteral("id"), QStringLiteral("2")},
                         {QStringLiteral("name"), QStringLiteral("QRIS Mandiri")}}});
        QCOMPARE(shop.count("payment_types"), 2);

        OrderHistoryService history;
        const std::optional<test::CsvFile> file = test::readCsv(history.csv({id, older}));
        QVERIFY(file);
        QCOMPARE(file->rows.size(), 3);
        QCOMPARE(file->rows.at(1).mid(5, 3), (QStringList{QStringLiteral("18000"), QStringLiteral("18000"),
                                                          QStringLiteral("EDC; Cash")}));
        QCOMPARE(file->rows.at(2).mid(5, 3),
                 (QStringList{QStringLiteral("18000"), QStringLiteral("18000"), QStringLiteral("77")}));

        // The details, and the reprint made from them.
        const std::optional<StoredOrder> details = history.order(id);
        QVERIFY(details);
        QStringList paid;
        for (const Payment &p : details->order.payments)
            paid << p.method + u'=' + QString::number(p.amount);
        QCOMPARE(paid, (QStringList{QStringLiteral("EDC=10000"), QStringLiteral("Cash=8000")}));
        QCOMPARE(history.contents({id}).value(0).order.payments.size(), 2);
        const QString receipt =
            ReceiptService::generateTextReceipt(details->order, shop.db.getStoreProfile());
        QVERIFY2(receipt.contains(QStringLiteral("EDC")), qPrintable(receipt));

        // The dashboard's figures by method.
        const QDateTime day(QDate(2025, 5, 3), QTime(12, 0));
        PaymentMethodTotals byMethod = DatabaseService().getSalesByPaymentMethod(day, day);
        std::sort(byMethod.begin(), byMethod.end());
        QCOMPARE(byMethod, (PaymentMethodTotals{{QStringLiteral("77"), 18000.0},
                                                {QStringLiteral("Cash"), 8000.0},
                                                {QStringLiteral("EDC"), 10000.0}}));
    }

    // A reprint shows what the customer handed over and the change, as the first receipt did, from the
    // tendered amounts the till keeps beside the payments; an order without them (saved before they were
    // kept, or pulled) shows the stored payments, and its fractional amounts print as stored.
    void reprintShowsTheTenderAndChange_data()
    {
        QTest::addColumn<bool>("olderOrder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tender kept") << false
                                     << QStringList{QStringLiteral("Discount (15.0%)          -5.231"),
                                                    QStringLiteral("TOTAL:                    29.644"),
                                                    QStringLiteral("RETURN:                      356"),
                                                    QStringLiteral("QRIS Mandiri              10.000"),
                                                    QStringLiteral("Cash                      20.000")};
        QTest::newRow("older order, fractions as stored")
            << true
            << QStringList{QStringLiteral("Discount (15.0%)       -5.231,25"),
                           QStringLiteral("TOTAL:                 29.643,75"),
                           QStringLiteral("QRIS Mandiri              10.000"),
                           QStringLiteral("Cash                   19.643,75")};
    }
    void reprintShowsTheTenderAndChange()
    {
        QFETCH(bool, olderOrder);
        QFETCH(QStringList, expected);
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, 34875, QStringLiteral("LAT-REG"));
        cart.orderDiscount =
            std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("1"), QStringLiteral("Promo"), 15});
        const qint64 id = test::saveOrder(shop.db, QStringLiteral("HI0001"), cart, QStringLiteral("Budi"),
                                          test::payments(QStringLiteral("QRIS Mandiri:10000|Cash:20000")),
                                          std::nullopt, QStringLiteral("4"));
        if (olderOrder) {
            shop.db.exec(QStringLiteral("DELETE FROM till_payment_tender"));
            shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_GRAND_TOTAL = 29643.75"));
            shop.db.exec(QStringLiteral("UPDATE cafe_transaction_payment SET transaction_payment_NOMINAL = "
                                        "19643.75 WHERE transaction_payment_payment_type_ID = 1"));
        }
        const std::optional<StoredOrder> details = OrderHistoryService().order(id);
        QVERIFY(details);
        const QString receipt =
            ReceiptService::generateTextReceipt(details->order, shop.db.getStoreProfile());
        QStringList money;
        for (const QString &line : receipt.split(u'\n'))
            if (line.startsWith(QStringLiteral("Discount")) || line.startsWith(QStringLiteral("TOTAL")) ||
                line.startsWith(QStringLiteral("RETURN")) || line.startsWith(QStringLiteral("QRIS")) ||
                line.startsWith(QStringLiteral("Cash ")))
                money << line;
        QCOMPARE(money, expected);
    }

    void statusesInStoredOrder()
    {
        test::SalesShop shop;
        QStringList read;
        for (const OrderStatusEntry &s : OrderHistoryService().statuses())
            read << s.id + u'=' + s.name;
        QCOMPARE(read, (QStringList{QStringLiteral("1=Baru"), QStringLiteral("2=Diproses"),
                                    QStringLiteral("3=Sudah siap"), QStringLiteral("4=Selesai"),
                                    QStringLiteral("5=Dibatalkan")}));
    }
};

QTEST_GUILESS_MAIN(TestOrderHistoryService)
#include "test_order_history_service.moc"
