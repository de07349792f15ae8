/*
 * Checks how carts are saved as orders and read back: the header, one row per unit sold, payments,
 * notes and the recorded user, and then the history, the details and the cancelling of orders.
 * Each test builds its own SalesShop, fills a CartService, saves it with test::saveOrder and
 * inspects either the raw tables or what the readers return. Saving with the id of an existing
 * order overwrites that order, which is how a held order (status 2) becomes a finished one (status
 * 4). The signed-in user is kept by AuthService for the whole process and outlives a test, so the
 * order of the tests matters.
 */
#include "support/sales_fixture.h"

#include "services/auth_service.h"
#include "utils/error.h"

#include <QTest>

using namespace selvane;
using test::real;

namespace {
// The id is text and need not be a number; one test passes "u-9" to see what is stored for it.
UserModel user(const QString &id, const QString &name)
{
    return UserModel{id, name, name.toLower(), QStringLiteral("kasir")};
}

// Joins one column over all rows, for example "18000.0,18000.0". It is a template because the raw
// tables give QVariantMap rows and the readers give Row, and it needs nothing of them but value().
template <typename RowType> QString column(const QList<RowType> &rows, const char *name)
{
    QStringList values;
    for (const RowType &row : rows) {
        const QVariant v = row.value(QLatin1String(name));
        // NULL is spelled out so that it cannot be mistaken for an empty text or for 0. Reals keep
        // their fraction, which tells a stored 18000.0 from an integer 18000.
        values << (v.isNull()                        ? QStringLiteral("null")
                   : v.typeId() == QMetaType::Double ? json::formatRealText(v.toDouble())
                                                     : v.toString());
    }
    return values.join(QLatin1Char(','));
}
} // namespace

// QtTest runs the slots in the order in which they are declared. The tests that sign a user in
// never sign him out, so a test that needs nobody signed in has to stay ahead of them.
class TestTransactions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nobody has signed in yet in this process.
    void nobodySignedInSavesUserZero()
    {
        test::SalesShop shop;
        // Guards the precondition: should a test that signs in be moved ahead of this one, it
        // fails here and not in a puzzling way further down.
        QVERIFY(!AuthService::currentUser());
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        test::saveOrder(shop.db, QStringLiteral("HI0305000001"), cart, QStringLiteral("Budi"), {},
                        std::nullopt, QStringLiteral("4"));
        const auto header = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction")).first();
        QCOMPARE(header.value(QStringLiteral("transaction_admin_ID")).toLongLong(), 0);
        // toLongLong() gives 0 for NULL as well, so the value check alone would not show that a
        // real 0 is stored. The name below needs the second check for the same reason, since NULL
        // reads as an empty text.
        QVERIFY(!header.value(QStringLiteral("transaction_admin_ID")).isNull());
        QCOMPARE(header.value(QStringLiteral("transaction_admin_name")).toString(), QStringLiteral(""));
        QVERIFY(!header.value(QStringLiteral("transaction_admin_name")).isNull());
        QCOMPARE(shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_menu_order"))
                     .first()
                     .value(QStringLiteral("transaction_menu_order_admin_ID"))
                     .toLongLong(),
                 0);
    }

    // The id comes back from the save itself (another save may have taken MAX(transaction_ID) meanwhile),
    // and the user given is the one recorded, whoever is signed in.
    void saveOrderReturnsItsIdAndRecordsTheGivenUser()
    {
        test::SalesShop shop;
        AuthService::setCurrentUser(user(QStringLiteral("7"), QStringLiteral("Sari")));
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        // This call names its user, 9, while 7 is signed in. The next one names nobody and so
        // falls back on the signed-in user.
        const qint64 first =
            test::saveOrder(shop.db, user(QStringLiteral("9"), QStringLiteral("Dewi")), QStringLiteral("HI1"),
                            cart, QStringLiteral("A"), {}, std::nullopt, QStringLiteral("4"));
        const qint64 second = test::saveOrder(shop.db, QStringLiteral("HI2"), cart, QStringLiteral("B"), {},
                                              std::nullopt, QStringLiteral("4"));
        // An explicit std::nullopt means that nobody is responsible, which is not the same as
        // leaving the argument out: the signed-in user is not used. The last argument is the order
        // to overwrite, and its id is returned again.
        const qint64 resaved =
            test::saveOrder(shop.db, std::nullopt, QStringLiteral("HI1"), cart, QStringLiteral("A"), {},
                            std::nullopt, QStringLiteral("4"), first);
        QCOMPARE(resaved, first);
        QCOMPARE_NE(second, first);
        const QString users =
            QStringLiteral("SELECT transaction_ID, transaction_admin_ID, transaction_admin_name "
                           "FROM cafe_transaction ORDER BY transaction_ID");
        QCOMPARE(column(shop.rows(users), "transaction_ID"),
                 QString::number(first) + QLatin1Char(',') + QString::number(second));
        // The first user recorded stays; a later save over it changes only the name (nobody given: "").
        QCOMPARE(column(shop.rows(users), "transaction_admin_ID"), QStringLiteral("9,7"));
        QCOMPARE(column(shop.rows(users), "transaction_admin_name"), QStringLiteral(",Sari"));
        QCOMPARE(column(shop.rows(
                            QStringLiteral("SELECT transaction_menu_order_admin_ID FROM "
                                           "cafe_transaction_menu_order ORDER BY transaction_menu_order_ID")),
                        "transaction_menu_order_admin_ID"),
                 QStringLiteral("7,0"));
    }

    // Follows one complete sale into its three tables: two lattes at 18000 with a 10 percent
    // member discount make 2 x 16200 = 32400.
    void saveOrderWritesHeaderLinesAndPayments()
    {
        test::SalesShop shop;
        AuthService::setCurrentUser(user(QStringLiteral("7"), QStringLiteral("Sari")));
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), shop.member);
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), shop.member);
        test::saveOrder(shop.db, QStringLiteral("HI0305481207"), cart, QStringLiteral("Budi"),
                        test::payments(QStringLiteral("Cash:50000")), QStringLiteral("no sugar"),
                        QStringLiteral("4"));

        const auto headers = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction"));
        QCOMPARE(headers.size(), 1);
        const QVariantMap &h = headers.first();
        // The fixture's clock starts at this moment, and its microseconds must survive into the
        // stored text. All the rows of one save carry the same time.
        const QString now = QStringLiteral("2025-05-03T14:07:00.250731");
        QCOMPARE(h.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(), QStringLiteral("Budi"));
        for (const char *c : {"transaction_DATE", "transaction_DATE_CREATED", "transaction_DATE_MODIFIED"})
            QCOMPARE(h.value(QLatin1String(c)).toString(), now);
        QCOMPARE(h.value(QStringLiteral("transaction_admin_ID")).toLongLong(), 7);
        QCOMPARE(h.value(QStringLiteral("transaction_admin_name")).toString(), QStringLiteral("Sari"));
        QCOMPARE(real(h.value(QStringLiteral("transaction_GRAND_TOTAL"))), QStringLiteral("32400.0"));
        // The discount was given on the lines and not with setDiscount(), so the header has none,
        // which is stored as 0.
        QCOMPARE(h.value(QStringLiteral("transaction_discount_percentage_ID")).toLongLong(), 0);
        QCOMPARE(h.value(QStringLiteral("transaction_NOTE")).toString(), QStringLiteral("no sugar"));
        QCOMPARE(h.value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0305481207"));
        QCOMPARE(h.value(QStringLiteral("transaction_status_ID")).toLongLong(), 4);
        QCOMPARE(h.value(QStringLiteral("transaction_NOT_DELETED")).toLongLong(), 1);
        QCOMPARE(h.value(QStringLiteral("transaction_VOID_FLAG")).toLongLong(), 0);
        QCOMPARE(h.value(QStringLiteral("is_synced")).toLongLong(), 0);

        const auto lines = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_menu_order"));
        // Two equal units are two rows; the table has no quantity, and the readers count the rows
        // to get one.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(column(lines, "transaction_menu_order_PRICE"), QStringLiteral("18000.0,18000.0"));
        // The discount is stored as an amount of money per unit, 10 percent of 18000, next to the
        // full price.
        QCOMPARE(column(lines, "transaction_menu_order_DISCOUNT"), QStringLiteral("1800.0,1800.0"));
        QCOMPARE(column(lines, "transaction_menu_order_pricelist_ID"), QStringLiteral("11,11"));
        QCOMPARE(column(lines, "transaction_menu_order_discount_ID"), QStringLiteral("1,1"));
        QCOMPARE(column(lines, "transaction_menu_order_admin_ID"), QStringLiteral("7,7"));
        QCOMPARE(column(lines, "transaction_menu_order_DATE_CREATED"), now + QLatin1Char(',') + now);

        const auto pays = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_payment"));
        // 50000 was handed over, but 17600 went back as change, so the payment is stored as 32400
        // and matches the grand total.
        QCOMPARE(pays.size(), 1);
        QCOMPARE(real(pays.first().value(QStringLiteral("transaction_payment_NOMINAL"))),
                 QStringLiteral("32400.0"));
        QCOMPARE(pays.first().value(QStringLiteral("transaction_payment_DATE_CREATED")).toString(), now);
        QCOMPARE(pays.first().value(QStringLiteral("is_synced")).toLongLong(), 0);

        QCOMPARE(shop.db.getLastTransactionId(),
                 std::optional<qint64>(h.value(QStringLiteral("transaction_ID")).toLongLong()));
    }

    // Each row changes one input and lists the ids that must be stored. The variant is chosen by
    // its code, with the product's first variant as the fallback; user and discount ids are text
    // that may not be a number.
    void variantDiscountAndUserIds_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("discountId");
        QTest::addColumn<QString>("pricelist");
        QTest::addColumn<QString>("lineDiscountId");
        QTest::addColumn<QString>("adminId");
        QTest::newRow("variant by code") << "LAT-LRG"
                                         << "7"
                                         << "2"
                                         << "14"
                                         << "2"
                                         << "7";
        QTest::newRow("unknown code takes the first variant") << "XXL"
                                                              << "7"
                                                              << "2"
                                                              << "11"
                                                              << "2"
                                                              << "7";
        // A null QString stands for no code at all; the test turns it into std::nullopt before it
        // reaches the cart.
        QTest::newRow("no code takes the first variant") << QString() << "7"
                                                         << "2"
                                                         << "11"
                                                         << "2"
                                                         << "7";
        // An id that is not a number is stored as NULL, which keeps it apart from the 0 stored
        // when nobody is signed in.
        QTest::newRow("user id not a number") << "LAT-REG"
                                              << "u-9"
                                              << "2"
                                              << "11"
                                              << "2"
                                              << "null";
        QTest::newRow("discount id not a number") << "LAT-REG"
                                                  << "7"
                                                  << "vip"
                                                  << "11"
                                                  << "null"
                                                  << "7";
    }
    void variantDiscountAndUserIds()
    {
        QFETCH(QString, size);
        QFETCH(QString, userId);
        QFETCH(QString, discountId);
        QFETCH(QString, pricelist);
        QFETCH(QString, lineDiscountId);
        QFETCH(QString, adminId);
        test::SalesShop shop;
        AuthService::setCurrentUser(user(userId, QStringLiteral("Sari")));
        // One discount is set both on the line and on the whole cart, so the same expected id can
        // be checked in the line and in the header.
        auto d = std::make_shared<DiscountModel>(DiscountModel{discountId, QStringLiteral("D"), 5});
        CartService cart;
        cart.addToCart(shop.latte, 20000, size.isNull() ? std::nullopt : std::optional<QString>(size), d);
        cart.setDiscount(d);
        test::saveOrder(shop.db, QStringLiteral("HI1"), cart, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("4"));
        const auto lines = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_menu_order"));
        QCOMPARE(column(lines, "transaction_menu_order_pricelist_ID"), pricelist);
        QCOMPARE(column(lines, "transaction_menu_order_discount_ID"), lineDiscountId);
        QCOMPARE(column(lines, "transaction_menu_order_admin_ID"), adminId);
        const auto headers = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction"));
        QCOMPARE(column(headers, "transaction_discount_percentage_ID"), lineDiscountId);
        QCOMPARE(column(headers, "transaction_admin_ID"), adminId);
    }

    // Change is taken out of payments made in "Cash", and the rest are stored as given. The order
    // of the payments is kept, and each one gives a row even when nothing of it is left.
    void paymentsAndChange_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("stored"); // type id:nominal, in order
        QTest::newRow("cash change") << 18000.0 << "Cash:50000"
                                     << "1:18000.0";
        // 20000 was paid for 18000. The 2000 of change comes off the cash, leaving 8000, although
        // the other payment was made first.
        QTest::newRow("non-cash first, cash takes the change") << 18000.0 << "QRIS Mandiri:10000|Cash:10000"
                                                               << "2:10000.0,1:8000.0";
        // 25000 was paid, so 7000 goes back: the first payment gives up all of its 5000 and the
        // second the remaining 2000, leaving 18000. The emptied payment is still stored, as 0.
        QTest::newRow("change from the first cash payment first") << 18000.0 << "Cash:5000|Cash:20000"
                                                                  << "1:0.0,1:18000.0";
        // Without cash there is nothing to take the 2000 from, so the whole 20000 is stored, more
        // than the order's total.
        QTest::newRow("non-cash overpayment kept") << 18000.0 << "EDC:20000"
                                                   << "3:20000.0";
        QTest::newRow("type no longer offered still maps") << 18000.0 << "Voucher:18000"
                                                           << "4:18000.0";
        QTest::newRow("unknown method is type 1") << 18000.0 << "Gift card:18000"
                                                  << "1:18000.0";
        // "cash" is not recognised as a name and falls back to type 1. It does not count as cash
        // for the change either, so the 20000 stays whole under the same type id that "Cash" has.
        QTest::newRow("method names are case-sensitive") << 18000.0 << "cash:20000"
                                                         << "1:20000.0";
        QTest::newRow("no payments") << 18000.0 << ""
                                     << "";
    }
    void paymentsAndChange()
    {
        QFETCH(double, price);
        QFETCH(QString, paid);
        QFETCH(QString, stored);
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, price, QStringLiteral("LAT-REG"));
        test::saveOrder(shop.db, QStringLiteral("HI1"), cart, QStringLiteral("A"), test::payments(paid),
                        std::nullopt, QStringLiteral("4"));
        // Sorting by payment id gives the order of insertion, which the expected text relies on.
        QStringList got;
        for (const auto &row : shop.rows(
                 QStringLiteral("SELECT * FROM cafe_transaction_payment ORDER BY transaction_payment_ID")))
            got << row.value(QStringLiteral("transaction_payment_payment_type_ID")).toString() +
                       QLatin1Char(':') + real(row.value(QStringLiteral("transaction_payment_NOMINAL")));
        QCOMPARE(got.join(QLatin1Char(',')), stored);
    }

    // A held order is settled on the next day by another user, with a smaller cart. The test tells
    // apart what belongs to the order's beginning and is kept from what the settlement replaces.
    void holdThenSettleInPlace()
    {
        test::SalesShop shop;
        AuthService::setCurrentUser(user(QStringLiteral("3"), QStringLiteral("Ani")));
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
        test::saveOrder(shop.db, QStringLiteral("HOLD0305123456"), cart, QStringLiteral("Budi"), {},
                        QStringLiteral(""), QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();
        QCOMPARE(shop.count("cafe_transaction_payment"), 0);
        QCOMPARE(shop.count("cafe_transaction_menu_order"), 2);
        // Marks the order as already sent, so that the 0 found after the settlement proves that
        // the save resets the mark.
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET is_synced = 1"));

        // Both the time and the user change before the second save; without that, kept and
        // rewritten values would look the same.
        shop.clock.set(test::localTime(2025, 5, 4, 9, 30));
        AuthService::setCurrentUser(user(QStringLiteral("5"), QStringLiteral("Rina")));
        CartService settle;
        settle.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        test::saveOrder(shop.db, QStringLiteral("HI0305123456"), settle, QStringLiteral("Budi S"),
                        test::payments(QStringLiteral("Cash:20000")), std::nullopt, QStringLiteral("4"), id);

        const auto headers = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction"));
        QCOMPARE(headers.size(), 1);
        const QVariantMap &h = headers.first();
        QCOMPARE(h.value(QStringLiteral("transaction_ID")).toLongLong(), id);
        // The order keeps the date on which it was first saved, and so counts for that day in the
        // reports; only the modified date moves on.
        QCOMPARE(h.value(QStringLiteral("transaction_DATE")).toString(),
                 QStringLiteral("2025-05-03T14:07:00.250731"));
        QCOMPARE(h.value(QStringLiteral("transaction_DATE_CREATED")).toString(),
                 QStringLiteral("2025-05-03T14:07:00.250731"));
        // A time without microseconds is written with three fractional digits, where the first
        // save needed six.
        QCOMPARE(h.value(QStringLiteral("transaction_DATE_MODIFIED")).toString(),
                 QStringLiteral("2025-05-04T09:30:00.000"));
        // The id of the first user, 3, stays while the name becomes that of the second, so after a
        // settlement the two columns can refer to different people.
        QCOMPARE(h.value(QStringLiteral("transaction_admin_ID")).toLongLong(), 3);
        QCOMPARE(h.value(QStringLiteral("transaction_admin_name")).toString(), QStringLiteral("Rina"));
        QCOMPARE(h.value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0305123456"));
        QCOMPARE(h.value(QStringLiteral("transaction_status_ID")).toLongLong(), 4);
        QCOMPARE(h.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(), QStringLiteral("Budi S"));
        // The hold was saved with an empty note and the settlement without one; NULL replaces the
        // earlier text.
        QVERIFY(h.value(QStringLiteral("transaction_NOTE")).isNull());
        QCOMPARE(h.value(QStringLiteral("is_synced")).toLongLong(), 0);
        QCOMPARE(real(h.value(QStringLiteral("transaction_GRAND_TOTAL"))), QStringLiteral("18000.0"));

        const auto lines = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_menu_order"));
        // The two held lines were removed and the settled cart's single line written in their
        // place, with the settlement's own date and user.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(column(lines, "transaction_menu_order_DATE_CREATED"),
                 QStringLiteral("2025-05-04T09:30:00.000"));
        QCOMPARE(column(lines, "transaction_menu_order_admin_ID"), QStringLiteral("5"));
        const auto pays = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction_payment"));
        // 20000 in cash for a total of 18000 leaves 18000 after the change.
        QCOMPARE(column(pays, "transaction_payment_NOMINAL"), QStringLiteral("18000.0"));
        QCOMPARE(column(pays, "transaction_payment_transaction_ID"), QString::number(id));
    }

    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<bool>("missingOrder");
        QTest::newRow("existing id that names no order") << true;
        QTest::newRow("product without variants") << false;
    }
    // Both cases fail while saving over an order, and the whole save must be undone. A held order
    // with one line is stored first, so that damage to existing rows would show, not just rows
    // left over.
    void failedSaveLeavesNothing()
    {
        QFETCH(bool, missingOrder);
        test::SalesShop shop;
        CartService held;
        held.addToCart(shop.latte, 18000);
        test::saveOrder(shop.db, QStringLiteral("HOLD1"), held, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();

        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        // The product has no variants, so no variant id can be found for its line. The latte ahead
        // of it is a valid line, which makes the failure come from the second line of the cart.
        if (!missingOrder)
            cart.addToCart(test::makeProduct(QStringLiteral("p-empty"), QStringLiteral("Empty"), {}), 0);
        // No order has the id + 100, so the save has nothing to overwrite. In the other case the
        // target exists and its rows are at stake.
        const auto target = missingOrder ? std::optional<qint64>(id + 100) : std::optional<qint64>(id);
        QVERIFY_THROWS_EXCEPTION(Error,
                                 test::saveOrder(shop.db, QStringLiteral("HI1"), cart, QStringLiteral("B"),
                                                 test::payments(QStringLiteral("Cash:18000")), std::nullopt,
                                                 QStringLiteral("4"), target));
        // The held order is exactly as it was, and nothing else was written.
        QCOMPARE(shop.count("cafe_transaction"), 1);
        // One line means that the held order's own line is still there: had the removal of the old
        // lines been kept, this would be 0.
        QCOMPARE(shop.count("cafe_transaction_menu_order"), 1);
        QCOMPARE(shop.count("cafe_transaction_payment"), 0);
        const auto h = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction")).first();
        QCOMPARE(h.value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HOLD1"));
        QCOMPARE(h.value(QStringLiteral("transaction_status_ID")).toLongLong(), 2);
        // The connection is usable afterwards: no transaction left open.
        test::saveOrder(shop.db, QStringLiteral("HI2"), held, QStringLiteral("C"), {}, std::nullopt,
                        QStringLiteral("4"));
        QCOMPARE(shop.count("cafe_transaction"), 2);
    }

    // Stored rows are read back as groups with a quantity. Rows join a group when variant, price,
    // discount and note all agree, and groups appear in the order of their first row.
    void groupingOfLines()
    {
        test::SalesShop shop;
        // A second product that also carries variant id 11, stored after the latte.
        shop.db.insertProduct(*test::makeProduct(
            QStringLiteral("p-twin"), QStringLiteral("Latte Twin"),
            {{QStringLiteral("11"), QStringLiteral("Reguler"), 18000, QStringLiteral("TWN")}}));
        // A product whose variant id 1234 contains 123 must not claim 123, nor 123 claim 12.
        shop.db.insertProduct(
            *test::makeProduct(QStringLiteral("p-long"), QStringLiteral("Long"),
                               {{QStringLiteral("1234"), QStringLiteral("R"), 1, QStringLiteral("L")}}));

        CartService cart;
        // Three equal units make one group of 3. The latte at 17000 has the same variant and
        // discount percentage but stays apart because of its price, with a discount of 1700
        // instead of 1800.
        for (int i = 0; i < 3; ++i)
            cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), shop.member);
        cart.addToCart(shop.latte, 17000, QStringLiteral("LAT-REG"), shop.member);
        cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
        cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"), nullptr, QStringLiteral("warm"));
        test::saveOrder(shop.db, QStringLiteral("HI1"), cart, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();
        // Rows the till could not match: a variant id found nowhere, and two NULL variant ids.
        const QString raw =
            QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                           "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                           "transaction_menu_order_DISCOUNT, "
                           "transaction_menu_order_discount_ID) VALUES (?, ?, ?, 0, 0)");
        // 12 is the beginning of both 123 and 1234, which products do carry, so a match on part of
        // an id would give this row a name.
        shop.db.exec(raw, {id, 12, 500.0});
        shop.db.exec(raw, {id, QVariant(QMetaType::fromType<qint64>()), 700.0});
        shop.db.exec(raw, {id, QVariant(QMetaType::fromType<qint64>()), 700.0});

        const auto entry = shop.db.getTransactionDetails(id);
        QVERIFY(entry.has_value());
        QStringList got;
        // Puts the fields of a group into one text, "name|variant|price|discount|discount
        // name|quantity|note". NULL becomes an empty part, as in the last expected row, where the
        // variant id is missing.
        for (const Row &item : entry->items)
            got << item.value(QStringLiteral("product_name")).toString() + QLatin1Char('|') +
                       item.value(QStringLiteral("pricelist_id")).toString() + QLatin1Char('|') +
                       real(item.value(QStringLiteral("price"))) + QLatin1Char('|') +
                       real(item.value(QStringLiteral("discount_amount"))) + QLatin1Char('|') +
                       item.value(QStringLiteral("discount_name")).toString() + QLatin1Char('|') +
                       item.value(QStringLiteral("quantity")).toString() + QLatin1Char('|') +
                       item.value(QStringLiteral("note")).toString();
        // A line that differs from another only in its note is a group of its own.
        QCOMPARE(got, QStringList({QStringLiteral("Caffe Latte|11|18000.0|1800.0|Member|3|"),
                                   QStringLiteral("Caffe Latte|11|17000.0|1700.0|Member|1|"),
                                   QStringLiteral("Croissant|123|22000.0|0.0||1|"),
                                   QStringLiteral("Croissant|123|22000.0|0.0||1|warm"),
                                   QStringLiteral("Unknown Item|12|500.0|0.0||1|"),
                                   QStringLiteral("Unknown Item||700.0|0.0||2|")}));
        QCOMPARE(entry->items.first().value(QStringLiteral("variants_json")).toString(),
                 shop.latte->variantsJson());
        // The fifth group is the one with variant 12: nothing matched, so there is no product to
        // take the variants from.
        QVERIFY(entry->items.at(4).value(QStringLiteral("variants_json")).isNull());
        QCOMPARE(real(entry->items.first().value(QStringLiteral("discount_percentage"))),
                 QStringLiteral("10.0"));

        // The history reads the same groups: one row per stored line, whatever matches twice.
        const auto history = shop.db.getOrderHistory();
        QCOMPARE(history.size(), 1);
        // The same six groups as in the details; a match with two products must not add a row here
        // either.
        QCOMPARE(history.first().items.size(), 6);
        QCOMPARE(history.first().items.first().value(QStringLiteral("quantity")).toLongLong(), 3);
    }

    // A line's note is read back with its line, the same by every reader: units of one line share it, lines
    // that differ only in their notes stay apart, a void keeps the notes, settling writes those of the
    // settled cart, another order never sees them, and a note whose row now sells another variant is
    // dropped.
    void lineNotesFollowTheirLines()
    {
        test::SalesShop shop;
        const QString sugar = QStringLiteral("kurang gula");
        CartService held;
        // The first and third unit have the same note and the second has none in between, so
        // grouping has to gather rows that are not next to each other: 2 with the note, 1 without.
        held.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), nullptr, sugar);
        held.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        held.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), nullptr, sugar);
        held.addToCart(shop.croissant, 22000, QStringLiteral("CRS"), nullptr, QStringLiteral("hangat"));
        test::saveOrder(shop.db, QStringLiteral("HOLD1"), held, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();
        // A second order with the same variants and no notes, which would show it if notes were
        // looked up by variant and not by the line they belong to.
        CartService plain;
        plain.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        plain.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
        test::saveOrder(shop.db, QStringLiteral("HI2"), plain, QStringLiteral("B"),
                        test::payments(QStringLiteral("Cash:40000")), std::nullopt, QStringLiteral("4"));
        const qint64 other = *shop.db.getLastTransactionId();

        // "name|quantity|note" per group, checked to be the same from the details, the history and the
        // contents read for the history list.
        const auto groups = [&shop](qint64 order) {
            const auto text = [](const OrderEntry &entry) {
                QStringList out;
                for (const Row &item : entry.items)
                    out << item.value(QStringLiteral("product_name")).toString() + u'|' +
                               item.value(QStringLiteral("quantity")).toString() + u'|' +
                               item.value(QStringLiteral("note")).toString();
                return out;
            };
            const QStringList details = text(*shop.db.getTransactionDetails(order));
            for (const OrderEntry &entry : shop.db.getOrderHistory())
                if (entry.transaction.value(QStringLiteral("transaction_ID")).toLongLong() == order)
                    [&] { QCOMPARE(text(entry), details); }();
            [&] { QCOMPARE(text(shop.db.getOrderContents({order}).first()), details); }();
            return details;
        };
        const QStringList heldGroups{QStringLiteral("Caffe Latte|2|kurang gula"),
                                     QStringLiteral("Caffe Latte|1|"), QStringLiteral("Croissant|1|hangat")};
        QCOMPARE(groups(id), heldGroups);
        QCOMPARE(groups(other),
                 (QStringList{QStringLiteral("Caffe Latte|1|"), QStringLiteral("Croissant|1|")}));
        // A line without a note gives NULL and not an empty text; the joined texts above cannot
        // show the difference.
        QVERIFY(shop.db.getTransactionDetails(other)->items.first().value(QStringLiteral("note")).isNull());

        shop.db.voidOrder(id);
        QCOMPARE(groups(id), heldGroups);

        // Saves over the order that was just cancelled. The old lines go and their notes with
        // them: the count below finds one note in the table, the "tanpa es" of this cart, and none
        // of the three stored for the hold.
        CartService settle;
        settle.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"), nullptr, QStringLiteral("tanpa es"));
        settle.addToCart(shop.croissant, 22000, QStringLiteral("CRS"));
        test::saveOrder(shop.db, QStringLiteral("HI1"), settle, QStringLiteral("A"),
                        test::payments(QStringLiteral("Cash:40000")), std::nullopt, QStringLiteral("4"), id);
        QCOMPARE(groups(id),
                 (QStringList{QStringLiteral("Caffe Latte|1|tanpa es"), QStringLiteral("Croissant|1|")}));
        QCOMPARE(shop.count("cafe_transaction_menu_order_note"), 1);

        // The first row now sells the large latte (variant 14): its note was written for another variant.
        shop.db.exec(
            QStringLiteral("UPDATE cafe_transaction_menu_order SET transaction_menu_order_pricelist_ID = 14 "
                           "WHERE transaction_menu_order_ID = (SELECT MIN(transaction_menu_order_ID) FROM "
                           "cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID = ?)"),
            {id});
        // Variant 14 belongs to the same latte, so the name does not change; only the note is
        // gone, because it was stored for variant 11. The lines of the order are otherwise read as
        // before.
        QCOMPARE(groups(id), (QStringList{QStringLiteral("Caffe Latte|1|"), QStringLiteral("Croissant|1|")}));
    }

    // A file made before the notes table existed gets it when it is opened, or, when the open could not
    // make it, with the next save; notes are kept from then on.
    void olderFileGetsTheNotesTable_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("on the next open") << true;
        QTest::newRow("on the next save") << false;
    }
    void olderFileGetsTheNotesTable()
    {
        QFETCH(bool, reopened);
        test::SalesShop shop;
        // Imitates a file from before the notes table. Closing the connection makes the next use
        // open the file again, which creates the table; without closing, the open connection lacks
        // it and the save itself has to create it.
        shop.db.exec(QStringLiteral("DROP TABLE cafe_transaction_menu_order_note"));
        if (reopened)
            DatabaseService::closeConnection();
        CartService cart;
        cart.addToCart(shop.croissant, 22000, QStringLiteral("CRS"), nullptr, QStringLiteral("hangat"));
        test::saveOrder(shop.db, QStringLiteral("HOLD1"), cart, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const auto entry = shop.db.getTransactionDetails(*shop.db.getLastTransactionId());
        // Reading the note back shows that the table was there in time for this very save and that
        // the note was not lost on the way.
        QCOMPARE(entry->items.first().value(QStringLiteral("note")).toString(), QStringLiteral("hangat"));
    }

    void settlingAHeldOrderReadBackKeepsItsUnits()
    {
        // A variant id present in two products must not double a held order's lines when it is settled.
        test::SalesShop shop;
        shop.db.insertProduct(*test::makeProduct(
            QStringLiteral("p-twin"), QStringLiteral("Latte Twin"),
            {{QStringLiteral("11"), QStringLiteral("Reguler"), 18000, QStringLiteral("TWN")}}));
        // Two units of variant 11, which both the latte and the twin carry. Were each stored row
        // matched with both products, the order would come back with 4 units and settle at 72000.
        CartService held;
        held.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        held.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        test::saveOrder(shop.db, QStringLiteral("HOLD1"), held, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();

        const auto entry = shop.db.getTransactionDetails(id);
        CartService settle;
        // Turns the groups back into a cart, as many units as the quantity says. The product is
        // made from the stored name and variants alone, under an id that no stored product has, so
        // the line's variant must come from the decoded variants. No code is passed, which selects
        // the first of them, 11.
        for (const Row &item : entry->items) {
            auto p =
                test::makeProduct(QStringLiteral("x"), item.value(QStringLiteral("product_name")).toString(),
                                  ProductModel::decodeVariants(item.value(QStringLiteral("variants_json"))));
            for (qint64 i = 0; i < item.value(QStringLiteral("quantity")).toLongLong(); ++i)
                settle.addToCart(p, item.value(QStringLiteral("price")).toDouble());
        }
        test::saveOrder(shop.db, QStringLiteral("HI1"), settle, QStringLiteral("A"),
                        test::payments(QStringLiteral("Cash:36000")), std::nullopt, QStringLiteral("4"), id);
        // Two rows and 36000 are what was held, so reading an order back and settling it neither
        // adds nor loses a unit.
        QCOMPARE(shop.count("cafe_transaction_menu_order"), 2);
        QCOMPARE(real(shop.db.scalar(QStringLiteral("SELECT transaction_GRAND_TOTAL FROM cafe_transaction"))),
                 QStringLiteral("36000.0"));
    }

    // Stores a finished, a held and a deleted order five minutes apart, so their dates give a
    // definite order, and then compares what the history and the details show of them.
    void historyAndDetails()
    {
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        // The discount applies to the whole cart: 5 percent of 18000 is 900, which leaves 17100.
        // 20000 is paid, so 2900 of change comes off the cash and 7100 is stored for it, while the
        // EDC payment keeps its 10000.
        cart.setDiscount(shop.staff);
        test::saveOrder(shop.db, QStringLiteral("HI-old"), cart, QStringLiteral("A"),
                        test::payments(QStringLiteral("Cash:10000|EDC:10000")), std::nullopt,
                        QStringLiteral("4"));
        const qint64 oldId = *shop.db.getLastTransactionId();
        shop.clock.advance(std::chrono::minutes(5));
        test::saveOrder(shop.db, QStringLiteral("HOLD-new"), cart, QStringLiteral("B"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 newId = *shop.db.getLastTransactionId();
        shop.clock.advance(std::chrono::minutes(5));
        test::saveOrder(shop.db, QStringLiteral("HI-gone"), cart, QStringLiteral("C"), {}, std::nullopt,
                        QStringLiteral("4"));
        const qint64 goneId = *shop.db.getLastTransactionId();
        shop.db.exec(QStringLiteral(
                         "UPDATE cafe_transaction SET transaction_NOT_DELETED = 0 WHERE transaction_ID = ?"),
                     {goneId});
        // A deleted payment row, and one whose type has gone.
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction_payment SET transaction_payment_NOT_DELETED = 0 "
                                    "WHERE transaction_payment_payment_type_ID = 3"));
        shop.db.exec(
            QStringLiteral(
                "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                "transaction_payment_transaction_ID, transaction_payment_NOMINAL) VALUES (99, ?, 1)"),
            {oldId});

        // Cancelling changes the status and does not hide the order: it stays in the history under
        // "Dibatalkan", unlike the deleted one.
        shop.db.voidOrder(newId);

        const auto history = shop.db.getOrderHistory();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(0).transaction.value(QStringLiteral("transaction_CODE")).toString(),
                 QStringLiteral("HOLD-new"));
        QCOMPARE(history.at(0).transaction.value(QStringLiteral("status_name")).toString(),
                 QStringLiteral("Dibatalkan"));
        // The cancelled order keeps its line, and it has no payments because it was only ever
        // held.
        QCOMPARE(history.at(0).items.size(), 1);
        QVERIFY(history.at(0).payments.isEmpty());
        const Row &old = history.at(1).transaction;
        QCOMPARE(old.value(QStringLiteral("status_name")).toString(), QStringLiteral("Selesai"));
        QCOMPARE(old.value(QStringLiteral("discount_name")).toString(), QStringLiteral("Staff"));
        QCOMPARE(real(old.value(QStringLiteral("discount_percentage"))), QStringLiteral("5.0"));
        QCOMPARE(real(old.value(QStringLiteral("transaction_GRAND_TOTAL"))), QStringLiteral("17100.0"));
        // The history lists deleted payment rows; the details leave them out. A type whose name is unknown
        // shows its stored id, in both.
        QCOMPARE(column(history.at(1).payments, "method_name"), QStringLiteral("Cash,EDC,99"));
        QCOMPARE(column(history.at(1).payments, "transaction_payment_NOMINAL"),
                 QStringLiteral("7100.0,10000.0,1.0"));
        QCOMPARE(column(shop.db.getTransactionDetails(oldId)->payments, "method_name"),
                 QStringLiteral("Cash,99"));

        // The details return a deleted order too; an unknown id gives none.
        const auto gone = shop.db.getTransactionDetails(goneId);
        QVERIFY(gone.has_value());
        QCOMPARE(gone->transaction.value(QStringLiteral("transaction_CODE")).toString(),
                 QStringLiteral("HI-gone"));
        // The deleted order was saved last, so the next id has never been used.
        QVERIFY(!shop.db.getTransactionDetails(goneId + 1));
    }

    void historyOrderAndSharedReferenceIds()
    {
        test::SalesShop shop;
        // A second discount and a second status answering to the same integer ids.
        shop.db.exec(
            QStringLiteral("INSERT INTO discounts (id, name, percentage) VALUES ('02', 'Staff copy', 50)"));
        shop.db.exec(QStringLiteral("INSERT INTO order_statuses (id, name) VALUES ('04', 'Done')"));
        shop.db.exec(QStringLiteral("INSERT INTO payment_types (id, name) VALUES ('01', 'Tunai')"));
        const QString header = QStringLiteral(
            "INSERT INTO cafe_transaction (transaction_CODE, transaction_DATE, transaction_status_ID, "
            "transaction_discount_percentage_ID) VALUES (?, ?, 4, 2)");
        // The table is empty, so the orders get the ids 1 to 6 in the order of these calls. That
        // makes "early" number 2, the order to which the payment below belongs.
        shop.db.exec(header, {QStringLiteral("no date"), QVariant(QMetaType::fromType<QString>())});
        shop.db.exec(header, {QStringLiteral("early"), QStringLiteral("2025-05-01T08:00:00.000")});
        shop.db.exec(header, {QStringLiteral("tie 1"), QStringLiteral("2025-05-02T08:00:00.000")});
        shop.db.exec(header, {QStringLiteral("late"), QStringLiteral("2025-05-03T08:00:00.000")});
        shop.db.exec(header, {QStringLiteral("tie 2"), QStringLiteral("2025-05-02T08:00:00.000")});
        shop.db.exec(header, {QStringLiteral("no date 2"), QVariant(QMetaType::fromType<QString>())});
        shop.db.exec(QStringLiteral(
            "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
            "transaction_payment_transaction_ID, transaction_payment_NOMINAL) VALUES (1, 2, 5000)"));
        // Rows whose owner id is a fraction or a text belong to no order.
        shop.db.exec(
            QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                           "transaction_payment_transaction_ID, transaction_payment_NOMINAL) VALUES (1, 2.4, "
                           "7000), (1, '2x', 8000)"));
        shop.db.exec(
            QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                           "transaction_menu_order_PRICE) VALUES (2.4, 1000), ('2x', 1000)"));

        const auto history = shop.db.getOrderHistory();
        QStringList codes;
        for (const OrderEntry &e : history)
            codes << e.transaction.value(QStringLiteral("transaction_CODE")).toString();
        // Exactly the order SQLite gives the history's ORDER BY on this store (it walks the date index
        // backwards): equal dates and missing dates come highest id first.
        QStringList sqliteCodes;
        // The second discount and the second status are excluded, otherwise the joins would repeat
        // each order. IS NOT is used because it also keeps an order whose join found nothing,
        // where <> would give NULL and drop it.
        for (const QVariantMap &row : shop.db.select(QStringLiteral(
                 "SELECT t.transaction_CODE FROM cafe_transaction t LEFT JOIN discounts d "
                 "ON t.transaction_discount_percentage_ID = CAST(d.id AS INTEGER) LEFT JOIN order_statuses s "
                 "ON t.transaction_status_ID = CAST(s.id AS INTEGER) WHERE t.transaction_NOT_DELETED = 1 "
                 "AND d.id IS NOT '02' AND s.id IS NOT '04' ORDER BY t.transaction_DATE DESC")))
            sqliteCodes << row.value(QStringLiteral("transaction_CODE")).toString();
        // Checked against a fixed text and against SQLite's own answer. NULL sorts below every
        // date, so with DESC the undated orders come last, number 6 ahead of number 1; in the tie
        // number 5 comes ahead of number 3.
        QCOMPARE(codes.join(QLatin1Char(',')), QStringLiteral("late,tie 2,tie 1,early,no date 2,no date"));
        QCOMPARE(codes, sqliteCodes);
        // Each stored row once, named by the first reference row of its id.
        QCOMPARE(history.at(3).transaction.value(QStringLiteral("status_name")).toString(),
                 QStringLiteral("Selesai"));
        QCOMPARE(history.at(3).transaction.value(QStringLiteral("discount_name")).toString(),
                 QStringLiteral("Staff"));
        // Only the first type with the id 1 names the payment. The sales report by payment method
        // differs in this: it counts such a payment under both names.
        QCOMPARE(column(history.at(3).payments, "method_name"), QStringLiteral("Cash"));
        QVERIFY(history.at(3).items.isEmpty());
    }

    // Cancelling sets status 5 and the modified date, and marks the order as not yet synced.
    // Nothing is removed: the order and its line are still there afterwards.
    void cancelOrder()
    {
        test::SalesShop shop;
        CartService cart;
        cart.addToCart(shop.latte, 18000, QStringLiteral("LAT-REG"));
        test::saveOrder(shop.db, QStringLiteral("HOLD1"), cart, QStringLiteral("A"), {}, std::nullopt,
                        QStringLiteral("2"));
        const qint64 id = *shop.db.getLastTransactionId();
        // Both columns are set beforehand to see what a cancel does to them: the sync mark must go
        // back to 0, while the void flag, which is separate from the status, must keep its 1.
        shop.db.exec(QStringLiteral("UPDATE cafe_transaction SET is_synced = 1, transaction_VOID_FLAG = 1"));
        shop.clock.set(test::localTime(2025, 5, 3, 15, 0));
        shop.db.voidOrder(id);
        shop.db.voidOrder(id + 1); // no such order: nothing happens
        const auto h = shop.rows(QStringLiteral("SELECT * FROM cafe_transaction")).first();
        QCOMPARE(h.value(QStringLiteral("transaction_status_ID")).toLongLong(), 5);
        QCOMPARE(h.value(QStringLiteral("is_synced")).toLongLong(), 0);
        QCOMPARE(h.value(QStringLiteral("transaction_VOID_FLAG")).toLongLong(), 1);
        QCOMPARE(h.value(QStringLiteral("transaction_DATE_MODIFIED")).toString(),
                 QStringLiteral("2025-05-03T15:00:00.000"));
        QCOMPARE(shop.count("cafe_transaction_menu_order"), 1);
        QCOMPARE(shop.count("cafe_transaction"), 1);
    }

    // An empty table gives no id instead of 0, so a caller has to test the result before using it.
    // The other tests skip that test because each has saved an order first.
    void lastIdOnEmptyTable()
    {
        test::SalesShop shop;
        QVERIFY(!shop.db.getLastTransactionId().has_value());
        QVERIFY(shop.db.getOrderHistory().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "test_transactions.moc"
