// Stores orders through the till's own sale paths (complete, hold, settle, void) with a shift open, one
// after another, until it is killed. A line "CONFIRMED <id> <kind> <code> <units> <payments>" goes to
// standard output (flushed) only after the call has returned, so that every line printed is a sale the
// cashier would have seen confirmed on screen.
//
// Kinds: SALE (a new paid order), HELD (a new unpaid order), SETTLED (a held order paid in place: one
// more item, its payments, status 4), VOIDED (a held order cancelled, status 5). Every order's note reads
// "units=<n>;payments=<n>": the checker counts the stored rows against it, so that an order stored in part
// shows itself.
//
// Usage: selvane_crash_writer <seed> [seconds]; the data folder comes from XDG_DATA_HOME. The writer stops
// by itself after the given seconds (default 30) so that a dead test leaves nothing running.

#include "services/cart_service.h"
#include "services/database_service.h"
#include "services/sales.h"
#include "services/shift_service.h"
#include "utils/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace selvane;

namespace {

class Writer
{
public:
    explicit Writer(quint32 seed) : m_random(seed)
    {
        if (m_db.getPaymentTypes().isEmpty())
            m_db.savePaymentTypes(
                {paymentType(1, "Cash"), paymentType(2, "QRIS Mandiri"), paymentType(3, "EDC")});
        for (const ProductModel &p : m_db.getProducts())
            m_products.append(std::make_shared<const ProductModel>(p));
        if (m_products.isEmpty())
            throw Error(QStringLiteral("no products to sell"));
        // Every sale path records in the open shift; a kill while it opens leaves none, and the next
        // round opens it.
        if (!ShiftService().isOpen())
            ShiftService().open(0, QStringLiteral("Crash"));
    }

    void sale()
    {
        CartService cart;
        addLines(cart, 1 + int(m_random.bounded(4)));
        const QList<Payment> pays = paymentsFor(cart.total());
        const Order sold = m_sales.complete(orderOf(cart, pays));
        confirm(*sold.id, "SALE", sold.code, cart, pays);
    }

    void holdAndSettle()
    {
        CartService cart;
        const Order held = hold(cart);
        addLines(cart, 1);
        const QList<Payment> pays = paymentsFor(cart.total());
        Order settle = orderOf(cart, pays);
        settle.id = held.id;
        settle.code = held.code;
        const Order settled = m_sales.settle(settle);
        confirm(*settled.id, "SETTLED", settled.code, cart, pays);
    }

    void holdAndVoid()
    {
        CartService cart;
        const Order held = hold(cart);
        m_sales.voidOrder(*held.id);
        confirm(*held.id, "VOIDED", held.code, cart, {});
    }

    // Six in ten are sales; the rest are held, then settled or voided.
    void next()
    {
        const quint32 pick = m_random.bounded(10);
        if (pick < 6)
            sale();
        else if (pick < 8)
            holdAndSettle();
        else
            holdAndVoid();
    }

private:
    static QVariantMap paymentType(int id, const char *name)
    {
        return {{QStringLiteral("id"), QString::number(id)},
                {QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("payment_type_NOT_DELETED"), 1}};
    }

    void addLines(CartService &cart, int lines)
    {
        for (int i = 0; i < lines; ++i) {
            const ProductRef &product =
                m_products.at(qsizetype(m_random.bounded(quint32(m_products.size()))));
            const ProductVariant &variant = product->variants.first();
            const qint64 quantity = 1 + m_random.bounded(3);
            for (qint64 q = 0; q < quantity; ++q)
                cart.addToCart(product, variant.price, variant.code);
        }
    }

    QList<Payment> paymentsFor(double total)
    {
        static const char *methods[] = {"Cash", "QRIS Mandiri", "EDC"};
        const int count = 1 + int(m_random.bounded(3));
        QList<Payment> pays;
        double left = total;
        for (int i = 0; i < count; ++i) {
            // The last payment covers the rest, in cash with some change now and then.
            const double amount = i + 1 < count ? std::max(1.0, std::floor(left / 2)) : left + (i % 2) * 5000;
            left -= amount;
            pays.append(Payment{QString::fromLatin1(methods[(i + count) % 3]), amount});
        }
        return pays;
    }

    Order hold(CartService &cart)
    {
        addLines(cart, 1 + int(m_random.bounded(3)));
        const Order held = m_sales.hold(orderOf(cart, {}));
        confirm(*held.id, "HELD", held.code, cart, {});
        return held;
    }

    Order orderOf(const CartService &cart, const QList<Payment> &pays)
    {
        Order order = cart.toOrder();
        order.customerName = QStringLiteral("Crash %1").arg(++m_serial);
        order.payments = pays;
        order.note = QStringLiteral("units=%1;payments=%2").arg(cart.itemCount()).arg(pays.size());
        return order;
    }

    void confirm(qint64 id, const char *kind, const QString &code, const CartService &cart,
                 const QList<Payment> &pays)
    {
        std::printf("CONFIRMED %lld %s %s %lld %lld\n", static_cast<long long>(id), kind, qPrintable(code),
                    static_cast<long long>(cart.itemCount()), static_cast<long long>(pays.size()));
        std::fflush(stdout);
    }

    DatabaseService m_db;
    // The upload goes nowhere: there is no server.
    Sales m_sales{[]() -> QCoro::Task<> { co_return; }};
    QRandomGenerator m_random;
    QList<ProductRef> m_products;
    qint64 m_serial = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Selvane"));
    QCoreApplication::setApplicationName(QStringLiteral("selvane-pos"));
    const QStringList args = QCoreApplication::arguments();
    const quint32 seed = args.size() > 1 ? args.at(1).toUInt() : 1;
    const qint64 seconds = args.size() > 2 ? args.at(2).toLongLong() : 30;
    try {
        Writer writer(seed);
        std::printf("READY %s\n", qPrintable(DatabaseService::databasePath()));
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            writer.next();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash writer: %s\n", qPrintable(errorText(e)));
        return 2;
    }
    return 0;
}
