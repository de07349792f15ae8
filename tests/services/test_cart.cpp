/*
 * Checks the cart's arithmetic, its rule for merging lines and its behaviour around empty and
 * changing contents. Each test fills its own CartService from small in-memory product and discount
 * records, then compares the amounts, line counts or quantities it reports. Item discounts come
 * off first, and the order discount is taken from what is left. Two data-driven tests run one body
 * over many rows: one checks rounding and carries the cart on into an Order, the other compares a
 * second line with a shared base line. Those rows depend on whether records are reused or built
 * anew, because the cart tells products apart by id but discounts by object.
 */
#include "services/cart_service.h"
#include "support/compare.h"

#include <QTest>

#include <cmath>

using namespace selvane;

namespace {
// Every call builds a new record, so two calls with the same id give distinct objects that still
// count as the same product in the cart.
ProductRef product(const QString &id, const QString &name = QStringLiteral("Kopi"))
{
    auto p = std::make_shared<ProductModel>();
    p->id = id;
    p->name = name;
    return p;
}

// Every call builds a new object, and lines with different discount objects do not merge even when
// all values match. A test that expects units to share a line must therefore keep one result and
// pass it each time.
DiscountRef discount(double percentage, const QString &id = QStringLiteral("1"))
{
    auto d = std::make_shared<DiscountModel>();
    d->id = id;
    d->name = QStringLiteral("Member");
    d->percentage = percentage;
    return d;
}

// The arguments of one addToCart call, in the same order, so that a whole line can be a single
// test column.
struct LineSpec {
    ProductRef product;
    double price;
    std::optional<QString> size;
    DiscountRef discount;
    std::optional<QString> note;
};
} // namespace

// Needed to carry a LineSpec through the test data table. The macro has to stand at global scope,
// hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(LineSpec)

class TestCart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample()
    {
        CartService cart;
        const auto latte = product(QStringLiteral("p1"));
        const auto bread = product(QStringLiteral("p2"));
        const auto member = discount(10);
        cart.addToCart(latte, 15000, QStringLiteral("REG"), member);
        cart.addToCart(bread, 20000);
        cart.addToCart(latte, 15000, QStringLiteral("REG"), member);
        cart.orderDiscount = discount(5, QStringLiteral("2"));

        // Two lattes and one bread: 2 × 15,000 + 20,000 = 50,000. The member discount takes 1,500
        // from each latte, leaving 47,000, and the order discount is 5 % of that, 2,350, not 5 %
        // of the subtotal, which would be 2,500.
        QCOMPARE_EXACT(cart.subtotal(), 50000.0);
        QCOMPARE_EXACT(cart.itemDiscountsAmount(), 3000.0);
        QCOMPARE_EXACT(cart.totalNoDiscount(), 47000.0);
        QCOMPARE_EXACT(cart.discountAmount(), 2350.0);
        QCOMPARE_EXACT(cart.total(), 44650.0);
        QCOMPARE(cart.itemCount(), 3);

        // Lines keep the order in which they were first added.
        const auto lines = cart.cartItems();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).first.product()->id, QStringLiteral("p1"));
        QCOMPARE(lines.at(0).second, 2);
        QCOMPARE(lines.at(1).first.product()->id, QStringLiteral("p2"));
    }

    void amountsFollowTheirOrderOfOperations()
    {
        // 15000 × 3 × (7 / 100) would give 3150.0000000000005.
        CartService cart;
        const auto p = product(QStringLiteral("p1"));
        const auto seven = discount(7);
        for (int i = 0; i < 3; ++i)
            cart.addToCart(p, 15000, std::nullopt, seven);
        // 7 % of 15,000 is 1,050 a unit, so three units give 3,150 off 45,000.
        QCOMPARE_EXACT(cart.itemDiscountsAmount(), 3150.0);
        QCOMPARE_EXACT(cart.total(), 41850.0);

        // A percentage above 100 is applied as stored.
        CartService over;
        over.addToCart(p, 1000, std::nullopt, discount(150));
        // The discount is 1,500 on a price of 1,000, and the total goes below zero instead of
        // stopping there.
        QCOMPARE_EXACT(over.total(), -500.0);
    }

    // Every discount is whole rupiah, half away from zero, where it is made, so totals are whole.
    void wholeRupiah_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("itemPercentage");
        QTest::addColumn<double>("orderPercentage");
        QTest::addColumn<double>("itemDiscounts");
        QTest::addColumn<double>("orderDiscount");
        QTest::addColumn<double>("total");
        // 34,875 less 15 %: 5,231.25 off would leave 29,643.75.
        QTest::newRow("order discount rounds down")
            << 34875.0 << 1 << 0.0 << 15.0 << 0.0 << 5231.0 << 29644.0;
        // 10 % of 1,125 is 112.5, which rounds away from zero.
        QTest::newRow("order discount half rounds up")
            << 1125.0 << 1 << 0.0 << 10.0 << 0.0 << 113.0 << 1012.0;
        // 3,333 × 10 % = 333.3 a unit, 333 whole, 999 for three units.
        QTest::newRow("item discount per unit") << 3333.0 << 3 << 10.0 << 0.0 << 999.0 << 0.0 << 9000.0;
        // 1,005 × 10 % = 100.5 a unit: 101.
        QTest::newRow("item discount half") << 1005.0 << 2 << 10.0 << 0.0 << 202.0 << 0.0 << 1808.0;
        // Both: 12,345 × 2 less 7 % a unit (864.15 -> 864), then 5 % of 22,962 = 1,148.1 -> 1,148.
        QTest::newRow("both") << 12345.0 << 2 << 7.0 << 5.0 << 1728.0 << 1148.0 << 21814.0;
        // The item discount leaves nothing, so the order's 10 % is taken from zero and adds no
        // further discount.
        QTest::newRow("full discount") << 18000.0 << 1 << 100.0 << 10.0 << 18000.0 << 0.0 << 0.0;
    }

    void wholeRupiah()
    {
        QFETCH(double, price);
        QFETCH(int, quantity);
        QFETCH(double, itemPercentage);
        QFETCH(double, orderPercentage);
        CartService cart;
        const auto p = product(QStringLiteral("p1"));
        // One discount object serves all units so that they merge into a single line. The check on
        // the order's first line multiplies by the full quantity and would fail if the units were
        // split.
        const auto d = itemPercentage > 0 ? discount(itemPercentage) : nullptr;
        for (int i = 0; i < quantity; ++i)
            cart.addToCart(p, price, std::nullopt, d);
        if (orderPercentage > 0)
            cart.orderDiscount = discount(orderPercentage, QStringLiteral("2"));
        QTEST(cart.itemDiscountsAmount(), "itemDiscounts");
        QTEST(cart.discountAmount(), "orderDiscount");
        QTEST(cart.total(), "total");
        // What the order save stores: each unit's discount whole, and the same amounts.
        const Order order = cart.toOrder();
        QCOMPARE(order.lines.first().unitDiscount() * quantity, cart.itemDiscountsAmount());
        QCOMPARE(order.grandTotal, cart.total());
        QCOMPARE(order.orderDiscountAmount, cart.discountAmount());
    }

    // Apart from the first row, each row changes one thing about the base line and states how many
    // lines the cart should then hold: 1 if the two merge, 2 if they stay apart.
    void lineIdentity_data()
    {
        QTest::addColumn<LineSpec>("second");
        QTest::addColumn<int>("lines");
        const auto p = product(QStringLiteral("p1"));
        const auto d = discount(10);
        m_base = {p, 18000, QStringLiteral("REG"), d, QStringLiteral("less ice")};
        QTest::newRow("identical") << m_base << 1;
        QTest::newRow("same id, other product record")
            << LineSpec{product(QStringLiteral("p1"), QStringLiteral("Renamed")), 18000,
                        QStringLiteral("REG"), d, QStringLiteral("less ice")}
            << 1;
        QTest::newRow("other product") << LineSpec{product(QStringLiteral("p2")), 18000,
                                                   QStringLiteral("REG"), d, QStringLiteral("less ice")}
                                       << 2;
        QTest::newRow("other size") << LineSpec{p, 18000, QStringLiteral("LRG"), d,
                                                QStringLiteral("less ice")}
                                    << 2;
        QTest::newRow("no size") << LineSpec{p, 18000, std::nullopt, d, QStringLiteral("less ice")} << 2;
        QTest::newRow("other price") << LineSpec{p, 18500, QStringLiteral("REG"), d,
                                                 QStringLiteral("less ice")}
                                     << 2;
        // Same id, name and percentage as the base discount, but another object, so the line stays
        // separate.
        QTest::newRow("equal discount loaded again")
            << LineSpec{p, 18000, QStringLiteral("REG"), discount(10), QStringLiteral("less ice")} << 2;
        QTest::newRow("no discount") << LineSpec{p, 18000, QStringLiteral("REG"), nullptr,
                                                 QStringLiteral("less ice")}
                                     << 2;
        QTest::newRow("no note") << LineSpec{p, 18000, QStringLiteral("REG"), d, std::nullopt} << 2;
        QTest::newRow("other note") << LineSpec{p, 18000, QStringLiteral("REG"), d, QStringLiteral("hot")}
                                    << 2;
    }
    void lineIdentity()
    {
        QFETCH(LineSpec, second);
        QFETCH(int, lines);
        CartService cart;
        cart.addToCart(m_base.product, m_base.price, m_base.size, m_base.discount, m_base.note);
        cart.addToCart(second.product, second.price, second.size, second.discount, second.note);
        QCOMPARE(cart.cartItems().size(), lines);
        QCOMPARE(cart.itemCount(), 2);

        // The items are also compared directly, so that equality has to agree with what the cart
        // merged.
        const CartItem a(m_base.product, m_base.price, m_base.size, m_base.discount, m_base.note);
        const CartItem b(second.product, second.price, second.size, second.discount, second.note);
        QCOMPARE(a == b, lines == 1);
        // Equal items must hash alike under the same seed, or a hash lookup could miss an existing
        // line. Unequal items may collide, so nothing is asked of them.
        if (a == b)
            QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    // NaN is not equal even to itself, so two otherwise identical additions stay on separate
    // lines.
    void nanPriceNeverMatches()
    {
        CartService cart;
        const auto p = product(QStringLiteral("p1"));
        cart.addToCart(p, std::nan(""));
        cart.addToCart(p, std::nan(""));
        QCOMPARE(cart.cartItems().size(), 2);
    }

    void quantityChanges()
    {
        CartService cart;
        const auto p = product(QStringLiteral("p1"));
        cart.addToCart(p, 5000);
        // A copy of the line's key, which can still be used after the line has left the cart.
        const CartItem line = cart.cartItems().first().first;
        const CartItem absent(p, 6000);

        cart.increaseQuantity(line);
        QCOMPARE(cart.cartItems().first().second, 2);
        // Changing the quantity of a line that is not in the cart neither adds it nor touches the
        // others: the count stays at 2.
        cart.increaseQuantity(absent);
        cart.decreaseQuantity(absent);
        QCOMPARE(cart.itemCount(), 2);
        cart.decreaseQuantity(line);
        QCOMPARE(cart.cartItems().first().second, 1);
        // Taking one from a quantity of 1 removes the line, and a further decrease does nothing.
        cart.decreaseQuantity(line);
        QVERIFY(cart.isEmpty());
        cart.decreaseQuantity(line);
        QVERIFY(cart.isEmpty());
        QVERIFY(!cart.isNotEmpty());
    }

    void snapshotIsDetached()
    {
        CartService cart;
        const auto p = product(QStringLiteral("p1"));
        cart.addToCart(p, 5000);
        const auto before = cart.cartItems();
        cart.addToCart(p, 5000);
        cart.addToCart(product(QStringLiteral("p2")), 1000);
        // The earlier list must show neither the raised quantity of its own line nor the line
        // added for the second product.
        QCOMPARE(before.size(), 1);
        QCOMPARE(before.first().second, 1);
    }

    void clearAndEmptyAmounts()
    {
        CartService cart;
        cart.setDiscount(discount(10));
        // Whatever the order discount, an empty cart has nothing to pay.
        QCOMPARE_EXACT(cart.total(), 0.0);
        QCOMPARE_EXACT(cart.discountAmount(), 0.0);
        QCOMPARE_EXACT(cart.subtotal(), 0.0);
        // The order discount set on the empty cart applies to what is added later: 20,000 less 10
        // % is 18,000, and another 10 % off that leaves 16,200.
        cart.addToCart(product(QStringLiteral("p1")), 20000, std::nullopt, discount(10));
        QCOMPARE_EXACT(cart.total(), 16200.0);

        cart.clear();
        // Clearing drops the order discount along with the lines, so it cannot carry over into the
        // next order.
        QVERIFY(!cart.orderDiscount);
        QVERIFY(cart.isEmpty());
        QCOMPARE_EXACT(cart.subtotal(), 0.0);
        QCOMPARE_EXACT(cart.itemDiscountsAmount(), 0.0);
        QCOMPARE_EXACT(cart.discountAmount(), 0.0);
        QCOMPARE_EXACT(cart.total(), 0.0);
        QCOMPARE_EXACT(cart.totalNoDiscount(), 0.0);
        QCOMPARE(cart.itemCount(), 0);
    }

private:
    // Filled by lineIdentity_data, which Qt Test calls before the rows of lineIdentity run on the
    // same object. It holds nothing usable before that.
    LineSpec m_base;
};

QTEST_GUILESS_MAIN(TestCart)
#include "test_cart.moc"
