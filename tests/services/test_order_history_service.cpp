// What the order history reads through its service, on a real database file: the typed headers of the
// paged read (the fallbacks for a missing code, customer or status included), an order with its lines and
// payments, whether it is still held, a held order opened for payment, and the statuses.

#include "support/sales_fixture.h"

#include "services/order_history_service.h"

#include <QTest>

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
