/*
 * Seeds a temporary store and shows the order history over it, so that tests can compare the cards
 * with the stored rows. The fake server's menu, discount and statuses are pulled into the store;
 * product() and discount() read them back for a cart, save() writes the cart as an order, and
 * open() shows the screen. Rows changed behind the screen's back are not seen until it reads
 * again, so orders are normally saved before open(). The recording printers are the base class and
 * therefore outlive both the store and the widget.
 */
#pragma once

// The order history on its own window, on the order page's world (a fresh store with the fake store server)
// with the recording printers installed as the process-wide ones.

#include "support/pos_fixture.h"
#include "screens/history/order_card.h"
#include "screens/history/order_history_content.h"
#include "support/recording_printing.h"
#include "support/saved_orders.h"
#include "widgets/bluetooth_print_flow.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace selvane::test {

// "Kopi A" and "Kopi B" share their price and their variant code; "Kopi Susu" has two variants.
inline QByteArray historyMenu()
{
    // The point in "15.000" separates thousands: the price is 15000. "Kopi A" and "Kopi B" can be
    // told apart by their pricelist ids, 501 and 502, which several tests rely on.
    return QByteArrayLiteral(R"({
"1":{"menu_ID":"1","menu_NAME":"Kopi A",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"501","menu_pricelist_PRICE":"15.000","variant_ID":"1","variant_NAME":"Reguler","variant_CODE":"reg"}},
"2":{"menu_ID":"2","menu_NAME":"Kopi B",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"502","menu_pricelist_PRICE":"15.000","variant_ID":"1","variant_NAME":"Reguler","variant_CODE":"reg"}},
"3":{"menu_ID":"3","menu_NAME":"Kopi Susu",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"101","menu_pricelist_PRICE":"18.000","variant_ID":"2","variant_NAME":"Es","variant_CODE":"es"},
 "1":{"menu_pricelist_ID":"102","menu_pricelist_PRICE":"16.000","variant_ID":"3","variant_NAME":"Panas","variant_CODE":"pns"}}
})");
}

class HistoryWorld : public RecordingPrinting
{
public:
    HistoryWorld() : pos(memberDiscount())
    {
        pos.server.setMenuJson(historyMenu());
        run(pos.db.syncMenuFromServer());
        run(pos.db.syncDiscountsFromServer());
        run(pos.db.syncStatusesFromServer());
        // These settings are static and shorten the pauses of printing and of its dialogs, so that
        // tests need not sit through them.
        ReceiptService::setSectionPause(std::chrono::milliseconds(0));
        BluetoothPrintFlow::setCloseDelays(std::chrono::milliseconds(100), std::chrono::milliseconds(200));
        thermal.devices = {PairedDevice{QStringLiteral("TM-58"), QStringLiteral("00:11:22:33:44:55")}};
        // One paired but unconnected printer, so a print has to go through the printer choice and
        // a connect call.
        thermal.connected = false;
    }
    ~HistoryWorld()
    {
        screen.reset();
        // Lets events still queued by the closed screen run while the store exists.
        QTest::qWait(10);
    }

    // Reads the store at the time of the call and returns a fresh copy. An unknown name aborts the
    // run, so callers need no null check.
    ProductRef product(const QString &name)
    {
        for (const ProductModel &p : pos.db.getProducts())
            if (p.name == name)
                return std::make_shared<const ProductModel>(p);
        qFatal("no product %s", qPrintable(name));
    }
    DiscountRef discount(const QString &name)
    {
        for (const DiscountModel &d : pos.db.getDiscounts())
            if (d.name == name)
                return std::make_shared<const DiscountModel>(d);
        qFatal("no discount %s", qPrintable(name));
    }
    // One "Kopi A" at 15000: the cart most tests hold, sell or settle.
    CartService oneCoffee()
    {
        CartService cart;
        cart.addToCart(product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        return cart;
    }
    // The new order is the one with the highest id. To save over an existing order, tests call
    // test::saveOrder with its id instead.
    qint64 save(const QString &code, const CartService &cart, const QString &status,
                const QList<Payment> &payments = {}, const QString &customer = QStringLiteral("Sari"))
    {
        test::saveOrder(pos.db, code, cart, customer, payments, std::nullopt, status);
        return pos.db.scalar(QStringLiteral("SELECT MAX(transaction_ID) FROM cafe_transaction")).toLongLong();
    }

    bool open()
    {
        // Tests that need a till without a shift set pos.openShift to false before this call.
        if (pos.openShift && !ShiftService().isOpen())
            ShiftService().open(0, QStringLiteral("Kasir Satu"));
        screen = std::make_unique<OrderHistoryContent>();
        QSignalSpy loaded(screen.get(), &OrderHistoryContent::ordersLoaded);
        screen->resize(900, 700);
        screen->show();
        // The list is read as soon as the event loop runs, possibly while the window is being exposed.
        return QTest::qWaitForWindowExposed(screen.get()) && (loaded.size() > 0 || loaded.wait(5000));
    }

    // The card of an order code among the cards drawn.
    OrderCard *card(const QString &code) const
    {
        for (OrderCard *c : screen->shownCards()) {
            auto *title = c->findChild<ElidedLabel *>(QStringLiteral("orderTitle"));
            // The space after the code keeps "HI1" from matching an order "HI10".
            if (c->isVisible() && title->fullText().startsWith(QStringLiteral("Order #") + code + u' '))
                return c;
        }
        return nullptr;
    }
    QStringList shownCodes() const
    {
        QStringList codes;
        // From "Order #HI0001 - Sari" the first section leaves "HI0001 - Sari" and the second
        // "HI0001".
        for (OrderCard *c : screen->shownCards())
            if (c->isVisible())
                codes << c->findChild<ElidedLabel *>(QStringLiteral("orderTitle"))
                             ->fullText()
                             .section(u'#', 1)
                             .section(QStringLiteral(" - "), 0, 0);
        return codes;
    }
    static QAbstractButton *cardButton(OrderCard *card, const char *name)
    {
        // Null stands for a button that is absent or hidden on the card; isVisibleTo() asks about
        // the card alone, not about the window around it.
        auto *b = card->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return b && b->isVisibleTo(card) ? b : nullptr;
    }
    QString noticeText() const { return test::noticeText(screen.get()); }
    QVariantMap row(qint64 id)
    {
        const auto rows =
            pos.db.select(QStringLiteral("SELECT * FROM cafe_transaction WHERE transaction_ID = ?"), {id});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    PosWorld pos;
    std::unique_ptr<OrderHistoryContent> screen;
};

} // namespace selvane::test
