// A sale's road without a screen: complete, hold, settle and void against a real database file, the codes
// they give, the shift they are recorded against, the upload they start, and a failed save that must show
// as a failure.

#include "support/sales_fixture.h"

#include "services/order_codes.h"
#include "services/sales.h"
#include "services/shift_service.h"
#include "utils/error.h"

#include <QDateTime>
#include <QTest>

using namespace selvane;

namespace {

// The clock's milliseconds modulo one million, worked out from the local time given, as codes carry them.
QString millisPart(const QDateTime &local, std::optional<int> till = std::nullopt)
{
    qint64 n = local.toMSecsSinceEpoch() % 1000000;
    if (till)
        n = n - n % 10 + *till;
    return QString::number(n);
}

struct Counter : test::SalesShop {
    int uploads = 0;
    const QDateTime now{QDate(2025, 5, 3), QTime(14, 7, 0, 250), Qt::LocalTime};

    Counter() { AuthService::setCurrentUser(UserModel{QStringLiteral("7"), QStringLiteral("Ayu"), {}, {}}); }
    ~Counter() { qunsetenv("SELVANE_TILL_NUMBER"); }

    Sales sales()
    {
        return Sales([this]() -> QCoro::Task<> {
            ++uploads;
            co_return;
        });
    }
    Order cartOrder(const QString &customer)
    {
        CartService cart;
        cart.addToCart(latte, 18000, QStringLiteral("LAT-REG"), member);
        cart.addToCart(latte, 18000, QStringLiteral("LAT-REG"), member);
        cart.addToCart(croissant, 22000, QStringLiteral("CRS"));
        Order order = cart.toOrder();
        order.customerName = customer;
        return order;
    }
    QVariantMap header(qint64 id)
    {
        return db
            .select(QStringLiteral("SELECT transaction_CODE AS code, transaction_status_ID AS status, "
                                   "transaction_admin_ID AS user, transaction_GRAND_TOTAL AS total "
                                   "FROM cafe_transaction WHERE transaction_ID = ?"),
                    {id})
            .value(0);
    }
    // Every shift record written from now on fails, as a full disk would fail it.
    void refuseShiftRecords()
    {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_shift_record BEFORE INSERT ON till_shift_order "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }
    QStringList shiftLinks()
    {
        QStringList out;
        for (const QVariantMap &r :
             db.select(QStringLiteral("SELECT event, transaction_id FROM till_shift_order ORDER BY id")))
            out << r.value(QStringLiteral("event")).toString() + QLatin1Char(':') +
                       r.value(QStringLiteral("transaction_id")).toString();
        return out;
    }
};

} // namespace

class TestSales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Hold, settle, a second sale in the same millisecond, and a void: each stored with its code and status,
    // recorded against the shift and followed by an upload.
    void holdSettleCompleteVoid()
    {
        Counter shop;
        ShiftService().open(100000, QStringLiteral("Ayu"));
        Sales sales = shop.sales();
        const QString day = QStringLiteral("0305");
        const QString number = millisPart(shop.now);

        Order held = shop.cartOrder(QStringLiteral("Budi"));
        held.payments = {Payment{QStringLiteral("Cash"), 1}}; // a hold takes no money
        held = sales.hold(held);
        QVERIFY(held.id);
        QCOMPARE(held.code, QStringLiteral("HOLD") + day + number);
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("status")).toLongLong(), 2);
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("user")).toLongLong(), 7);
        QCOMPARE(shop.count("cafe_transaction_payment"), 0);
        QCOMPARE(shop.uploads, 1);

        Order settle = held;
        settle.payments = {Payment{QStringLiteral("QRIS Mandiri"), 20000},
                           Payment{QStringLiteral("Cash"), 50000}};
        const Order settled = sales.settle(settle);
        QCOMPARE(*settled.id, *held.id);
        QCOMPARE(settled.code, QStringLiteral("HI") + day + number);
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("status")).toLongLong(), 4);
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("code")).toString(), settled.code);
        // 18000 × 2 less 10 %, plus 22000: 54400 due, 70000 paid, 15600 handed back from the cash.
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("total")).toDouble(), 54400.0);
        QCOMPARE(shop.db
                     .scalar(QStringLiteral("SELECT SUM(transaction_payment_NOMINAL) FROM "
                                            "cafe_transaction_payment"))
                     .toDouble(),
                 54400.0);

        // The same millisecond again: the settled order has that code, so the sale steps on by one.
        Order sale = shop.cartOrder(QStringLiteral("Sari"));
        sale.payments = {Payment{QStringLiteral("Cash"), 60000}};
        sale = sales.complete(sale);
        QVERIFY(*sale.id != *held.id);
        QCOMPARE(sale.code, QStringLiteral("HI") + day + QString::number(number.toLongLong() + 1));
        QCOMPARE(shop.header(*sale.id).value(QStringLiteral("status")).toLongLong(), 4);
        QCOMPARE(sale.cashier->name, QStringLiteral("Ayu"));

        sales.voidOrder(*sale.id);
        QCOMPARE(shop.header(*sale.id).value(QStringLiteral("status")).toLongLong(), 5);

        const QString h = QString::number(*held.id), s = QString::number(*sale.id);
        QCOMPARE(shop.shiftLinks(), (QStringList{QStringLiteral("hold:") + h, QStringLiteral("settle:") + h,
                                                 QStringLiteral("sale:") + s, QStringLiteral("void:") + s}));
        QCOMPARE(shop.uploads, 4);
    }

    // A till with a number ends its codes with it and steps in tens, the settled code included.
    void tillNumberKeepsItsDigit()
    {
        Counter shop;
        qputenv("SELVANE_TILL_NUMBER", "3");
        ShiftService().open(0, QStringLiteral("Ayu"));
        Sales sales = shop.sales();
        const QString number = millisPart(shop.now, 3);
        const Order held = sales.hold(shop.cartOrder(QStringLiteral("A")));
        QCOMPARE(held.code, QStringLiteral("HOLD0305") + number);
        // A sale first takes the code the settle would have had.
        const Order sale = sales.complete(shop.cartOrder(QStringLiteral("B")));
        QCOMPARE(sale.code, QStringLiteral("HI0305") + number);
        const Order settled = sales.settle(held);
        QCOMPARE(settled.code, QStringLiteral("HI0305") + QString::number(number.toLongLong() + 10));
    }

    // Money may have been taken: a save that fails throws, stores nothing, records no shift event and
    // starts no upload.
    void failedSaveIsAnError_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("product without variants") << QStringLiteral("variants");
        QTest::newRow("settle of an order that is gone") << QStringLiteral("gone");
        QTest::newRow("payments table broken") << QStringLiteral("table");
        // The sale and its shift record are one write: a record that cannot be written takes the sale
        // with it, rather than leaving a sale that no Z counts.
        QTest::newRow("shift record refused") << QStringLiteral("shift");
    }
    void failedSaveIsAnError()
    {
        QFETCH(QString, fault);
        Counter shop;
        ShiftService().open(0, QStringLiteral("Ayu"));
        Sales sales = shop.sales();
        Order order = shop.cartOrder(QStringLiteral("A"));
        order.payments = {Payment{QStringLiteral("Cash"), 60000}};
        if (fault == QLatin1String("variants")) {
            CartService cart;
            cart.addToCart(test::makeProduct(QStringLiteral("p-x"), QStringLiteral("X"), {}), 1000);
            order.lines << cart.toOrder().lines;
            QVERIFY_THROWS_EXCEPTION(Error, sales.complete(order));
        } else if (fault == QLatin1String("gone")) {
            order.id = 99;
            order.code = QStringLiteral("HOLD0305123");
            QVERIFY_THROWS_EXCEPTION(Error, sales.settle(order));
        } else if (fault == QLatin1String("shift")) {
            shop.refuseShiftRecords();
            QVERIFY_THROWS_EXCEPTION(Error, sales.complete(order));
        } else {
            shop.db.exec(QStringLiteral("DROP TABLE cafe_transaction_payment"));
            QVERIFY_THROWS_EXCEPTION(Error, sales.complete(order));
        }
        QCOMPARE(shop.count("cafe_transaction"), 0);
        QCOMPARE(shop.shiftLinks(), QStringList());
        QCOMPARE(shop.uploads, 0);
    }

    // A void is recorded in the shift in which it is made, or not made at all: with no shift open, or
    // when its record cannot be written, the order stays held, unrecorded and not uploaded.
    void voidOnlyWithItsShiftRecord_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no shift open") << QStringLiteral("closed");
        QTest::newRow("shift record refused") << QStringLiteral("refused");
    }
    void voidOnlyWithItsShiftRecord()
    {
        QFETCH(QString, fault);
        Counter shop;
        ShiftService().open(0, QStringLiteral("Ayu"));
        Sales sales = shop.sales();
        const Order held = sales.hold(shop.cartOrder(QStringLiteral("A")));
        if (fault == QLatin1String("closed"))
            shop.db.exec(QStringLiteral("UPDATE till_shift SET closed_at = '2025-05-03T14:07:00.000'"));
        else
            shop.refuseShiftRecords();
        QVERIFY_THROWS_EXCEPTION(Error, sales.voidOrder(*held.id));
        QCOMPARE(shop.header(*held.id).value(QStringLiteral("status")).toLongLong(), 2);
        QCOMPARE(shop.shiftLinks(), QStringList{QStringLiteral("hold:") + QString::number(*held.id)});
        QCOMPARE(shop.uploads, 1);
    }

    void settledCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hold") << QStringLiteral("HOLD20261215-HOLD") << QStringLiteral("HI20261215-HOLD");
        QTest::newRow("no hold") << QStringLiteral("X1") << QStringLiteral("X1");
        QTest::newRow("missing") << QString() << QString();
    }
    void settledCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(selvane::settledCode(code), expected);
    }

    // A settled code that another order already carries steps its trailing number past every taken one.
    void unusedCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringLiteral("HI1512345") << QStringList{} << 1
                              << QStringLiteral("HI1512345");
        QTest::newRow("taken twice") << QStringLiteral("HI1512345")
                                     << QStringList{QStringLiteral("HI1512345"), QStringLiteral("HI1512346")}
                                     << 1 << QStringLiteral("HI1512347");
        QTest::newRow("width kept") << QStringLiteral("HI0009") << QStringList{QStringLiteral("HI0009")} << 1
                                    << QStringLiteral("HI0010");
        QTest::newRow("no number") << QStringLiteral("HI") << QStringList{QStringLiteral("HI")} << 1
                                   << QStringLiteral("HI2");
        QTest::newRow("empty stays") << QString() << QStringList{QString()} << 1 << QString();
        // A till with a number steps in tens, so its last digit stays; the day and month never change.
        QTest::newRow("till digit kept")
            << QStringLiteral("HI1512345")
            << QStringList{QStringLiteral("HI1512345"), QStringLiteral("HI1512355")} << 10
            << QStringLiteral("HI1512365");
        QTest::newRow("below a million")
            << QStringLiteral("HI1512999993") << QStringList{QStringLiteral("HI1512999993")} << 10
            << QStringLiteral("HI15123");
        QTest::newRow("below a million, no till")
            << QStringLiteral("HI1512999999") << QStringList{QStringLiteral("HI1512999999")} << 1
            << QStringLiteral("HI15120");
    }
    void unusedCode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, taken);
        QFETCH(int, step);
        QFETCH(QString, expected);
        QCOMPARE(selvane::unusedCode(
                     code, [&taken](const QString &c) { return taken.contains(c); }, step),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestSales)
#include "test_sales.moc"
