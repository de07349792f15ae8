// The order history on real widgets: filtering, cards, reprint, void and settling a held order, and the
// platform receipt printer behind the order page, on a temporary store with the fake store server and
// recording printers.

#include "history_fixture.h"

#include "screens/history/stored_order_cart.h"
#include "utils/dates.h"
#include "widgets/checkout_dialog.h"
#include "widgets/printer_selection_dialog.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>

using namespace selvane;
using namespace selvane::test;

namespace {

// Fills the open checkout dialog with one payment per "method:amount" and completes it.
void completeCheckout(const QStringList &payments)
{
    // Takes its dialog from whatever the test has just opened, so it must follow the click that
    // starts a checkout. The QVERIFYs return from this helper only; the calling test runs on after
    // a failure here.
    auto *dialog = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
    QVERIFY(dialog);
    // A held order brings its customer's name into the field. Typing always would append to it,
    // "Sari" becoming "SariSari", so the name is filled in only when the field is empty.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"));
    if (name->text().isEmpty())
        QTest::keyClicks(name, QStringLiteral("Sari"));
    // "Cash:10000" splits at the first colon into the method "Cash" and the amount "10000". The
    // fields are looked up again for each payment, and the amount is typed into the field as it
    // stands, without clearing it first.
    for (const QString &p : payments) {
        auto *method = dialog->findChild<QComboBox *>(QStringLiteral("methodCombo"));
        const int index = method->findText(p.section(u':', 0, 0));
        QVERIFY(index >= 0);
        // setCurrentIndex() does not emit activated(), which Qt sends only when a user picks an
        // entry, so the signal is sent by hand to make this count as a user's choice.
        method->setCurrentIndex(index);
        emit method->activated(index);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("amountEdit")), p.section(u':', 1));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addPaymentButton")),
                          Qt::LeftButton);
    }
    // A click on a disabled button has no effect. Checking the button first reports payments that
    // do not cover the order here, instead of as a timeout on the receipt later.
    auto *complete = dialog->findChild<QPushButton *>(QStringLiteral("completeButton"));
    QVERIFY(complete->isEnabled());
    QTest::mouseClick(complete, Qt::LeftButton);
}

void press(QWidget *in, const char *name)
{
    // The lookup uses QAbstractButton, so push buttons and tool buttons are both found. The
    // button's name is the failure message, as many tests share this helper.
    auto *b = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses the first printer of the open "Select Printer" dialog.
PrinterSelectionDialog *chooseFirstPrinter()
{
    // Returns null when the dialog does not open, so callers check the result. The list must
    // already hold an entry, since item 0 is clicked without a check.
    auto *dialog = waitDialog<PrinterSelectionDialog>(QStringLiteral("printerSelectionDialog"));
    if (!dialog)
        return nullptr;
    QListWidget *list = dialog->list();
    // A list view paints its items on its viewport and visualItemRect() answers in viewport
    // coordinates, so the click goes to the viewport and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    return dialog;
}

// The printed lines of the thermal printer, without their size and alignment.
QStringList printedLines(const FakeThermalPrinter &printer)
{
    // Drops the first and the last field between bars and keeps what lies between: "line a|Kopi|b"
    // gives "Kopi", and "line a|x|y|b" gives "x|y", so a bar inside the printed text survives.
    QStringList lines;
    for (const QString &entry : printer.entries(QStringLiteral("line ")))
        lines << entry.section(u'|', 1, -2);
    return lines;
}

} // namespace

// Each slot is a test of its own, and those that need a store build a HistoryWorld as a local, so
// no order or printer log passes from one to the next. Status ids run through all of them: 2 is
// held, 4 is paid and 5 is voided. A slot ending in _data supplies the rows for the test of the
// same name.
class TestOrderHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, failed ones too. The
    // signed-in user is held statically, outside any HistoryWorld, so without this the next test
    // would inherit it.
    void cleanup() { AuthService::setCurrentUser(UserModel{}); }

    // The order page without a printer of its own prints on the platform's: "Bluetooth" stacks the printer
    // dialogs on the receipt and prints on the thermal printer, "Print" hands "receipt.pdf" to the print
    // service.
    void orderPagePrintsOnThePlatformPrinters()
    {
        HistoryWorld w;
        // Without discounts a product of one variant goes straight into the cart.
        w.pos.server.setMenuJson(testMenu());
        // Both the fake server's list and the stored table are emptied, so that a discount pull
        // during the test finds nothing to put back.
        w.pos.server.setDiscountsJson(QByteArrayLiteral("[]"));
        w.pos.db.saveDiscounts({});
        run(w.pos.db.syncMenuFromServer());
        // The page is built only after the menu has been synced into the store, so that the load
        // awaited below has products to show.
        w.pos.screen = std::make_unique<OrderContent>();
        w.pos.screen->setUploadWait(std::chrono::milliseconds(3000));
        QSignalSpy loaded(w.pos.screen.get(), &OrderContent::menuLoaded);
        w.pos.screen->resize(1200, 800);
        w.pos.screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.pos.screen.get()));
        QVERIFY(loaded.wait(10000));
        w.pos.screen->addToCart(w.pos.product(QStringLiteral("Kopi TUBRUK")));
        // Polled, since the product need not be in the cart yet when addToCart() returns. The
        // checkout button is looked at only after the cart holds it.
        QTRY_COMPARE(w.pos.screen->state().cart.itemCount(), 1);
        QVERIFY(w.pos.button("checkoutButton")->isEnabled());
        QTest::mouseClick(w.pos.button("checkoutButton"), Qt::LeftButton);
        completeCheckout({QStringLiteral("Cash:10000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);

        press(receipt, "bluetoothButton");
        PrinterSelectionDialog *selection = chooseFirstPrinter();
        QVERIFY(selection);
        // Here the printer dialog is a child of the receipt and opens on top of it, and the
        // receipt is still visible after printing. In the reprint test below the choice dialog
        // closes before the printers are shown.
        QCOMPARE(selection->parentWidget(), receipt);
        QTRY_VERIFY(w.thermal.log.contains(QStringLiteral("connect 00:11:22:33:44:55")));
        QTRY_VERIFY(printedLines(w.thermal).join(u'\n').contains(QStringLiteral("Kopi TUBRUK")));
        QVERIFY(receipt->isVisible());

        press(receipt, "printButton");
        QTRY_COMPARE(w.printService.jobs.size(), 1);
        QCOMPARE(w.printService.jobs.first().name, QStringLiteral("receipt.pdf"));
        // Every PDF file begins with "%PDF", so this tells a real document from an empty or failed
        // rendering without fixing its contents.
        QVERIFY(w.printService.jobs.first().pdf.startsWith("%PDF"));
        QTRY_VERIFY(!receipt->isVisible());
    }

    void searchAndStatusFilter()
    {
        // Three orders, each found in its own way: HI0001 is paid and named, HOLD0002 is held and
        // has no customer name, and HI0003 has a status the filter does not know. The last two
        // states are written with raw SQL after an ordinary save.
        HistoryWorld w;
        CartService cart;
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        const QList<QVariantMap> cash{
            {{QStringLiteral("method"), QStringLiteral("Cash")}, {QStringLiteral("amount"), 15000.0}}};
        w.save(QStringLiteral("HI0001"), cart, QStringLiteral("4"), cash, QStringLiteral("Sari"));
        const qint64 guest =
            w.save(QStringLiteral("HOLD0002"), cart, QStringLiteral("2"), {}, QStringLiteral("x"));
        // With the name set to NULL, the word "guest" stands nowhere in the stored order, so the
        // query "GUEST" below can match only the name the page puts in its place.
        w.pos.raw.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_CUSTOMER_NAME = NULL "
                                      "WHERE transaction_ID = ?"),
                       {guest});
        const qint64 odd =
            w.save(QStringLiteral("HI0003"), cart, QStringLiteral("4"), cash, QStringLiteral("Ömer"));
        w.pos.raw.exec(
            QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 9 WHERE transaction_ID = ?"),
            {odd});
        QVERIFY(w.open());
        QCOMPARE(w.shownCodes().size(), 3);

        struct Case {
            QString query;
            QStringList codes;
        };
        // "sari" and "GUEST" show that case is ignored, "ömer" that this holds beyond ASCII, and
        // "hold" that the code is searched as well as the name. "zzz" matches nothing and must
        // bring up the label for an empty list.
        const QList<Case> cases{{QStringLiteral("sari"), {QStringLiteral("HI0001")}},
                                {QStringLiteral("GUEST"), {QStringLiteral("HOLD0002")}},
                                {QStringLiteral("ömer"), {QStringLiteral("HI0003")}},
                                {QStringLiteral("hold"), {QStringLiteral("HOLD0002")}},
                                {QStringLiteral("zzz"), {}}};
        // Made after open(), so the first load is not counted: the count stays 0 through all the
        // searches and becomes 1 with the first choice of a status.
        QSignalSpy reads(w.screen.get(), &OrderHistoryContent::ordersLoaded);
        auto *search = w.screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Search by ID or name..."));
        for (const Case &c : cases) {
            // keyClicks() appends to the text, so without this the second query would read
            // "sariGUEST".
            search->clear();
            // Key events carry ASCII only: other text is typed as one edit.
            if (c.query.toLatin1() == c.query.toUtf8())
                QTest::keyClicks(search, c.query);
            else
                search->setText(c.query);
            QCOMPARE(w.shownCodes(), c.codes);
            QCOMPARE(w.screen->findChild<QLabel *>(QStringLiteral("noOrdersLabel"))->isVisible(),
                     c.codes.isEmpty());
        }
        QCOMPARE(reads.size(), 0); // typing never reads the database
        search->clear();

        // The unknown status shows "Unknown" in grey and passes only "All".
        OrderCard *oddCard = w.card(QStringLiteral("HI0003"));
        QVERIFY(oddCard);
        auto *badge = oddCard->findChild<QLabel *>(QStringLiteral("statusBadge"));
        QCOMPARE(badge->text(), QStringLiteral("Unknown"));
        // The colour is compared with what statusColor() gives for the same id, so a change of
        // palette does not break the test, while a card using another status's colour does.
        QCOMPARE(badge->property("badgeColor").toString(),
                 OrderCard::statusColor(QStringLiteral("9")).name());
        QVERIFY(!w.cardButton(oddCard, "voidButton"));

        auto *status = w.screen->findChild<QComboBox *>(QStringLiteral("statusFilter"));
        QCOMPARE(status->itemText(0), QStringLiteral("All"));
        // findData() gives -1 for a status that is not listed, and index 0 is "All", so only a
        // result above 0 is a real entry for held orders.
        const int held = status->findData(QStringLiteral("2"));
        QVERIFY(held > 0);
        status->setCurrentIndex(held);
        // Compared at once, without turning the event loop: the list has to be read again before
        // setCurrentIndex() returns.
        QCOMPARE(reads.size(), 1); // choosing a status reads again
        QCOMPARE(w.shownCodes(), QStringList{QStringLiteral("HOLD0002")});
        OrderCard *heldCard = w.card(QStringLiteral("HOLD0002"));
        QCOMPARE(
            heldCard->findChild<QLabel *>(QStringLiteral("statusBadge"))->property("badgeColor").toString(),
            OrderCard::statusColor(QStringLiteral("2")).name());
        QVERIFY(w.cardButton(heldCard, "voidButton"));
        QVERIFY(w.cardButton(heldCard, "payButton"));
        QCOMPARE(heldCard->findChild<QLabel *>(QStringLiteral("uploadMark"))->property("synced").toBool(),
                 false);
        // HI0003 was saved as paid too, but its status was changed to 9 above, so only HI0001 is
        // left under "4".
        status->setCurrentIndex(status->findData(QStringLiteral("4")));
        QCOMPARE(w.shownCodes(), QStringList{QStringLiteral("HI0001")});
    }

    // A rebuilt order gives the lines and the total stored with it, whatever the discount table says now.
    void rebuiltCartKeepsStoredAmounts_data()
    {
        // Two places for the discount times three states of the table give six rows, named for
        // example "item withdrawn" or "order changed". With the empty change the discount table
        // stays as it was, which is the baseline.
        QTest::addColumn<bool>("orderDiscount");
        QTest::addColumn<QString>("tableChange"); // "", "withdrawn" or "changed"
        for (const bool order : {false, true})
            for (const char *change : {"", "withdrawn", "changed"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    order ? QStringLiteral("order") : QStringLiteral("item"), QLatin1String(change))))
                    << order << QString::fromLatin1(change);
    }
    void rebuiltCartKeepsStoredAmounts()
    {
        QFETCH(bool, orderDiscount);
        QFETCH(QString, tableChange);
        HistoryWorld w;
        const DiscountRef member = w.discount(QStringLiteral("Member"));
        CartService cart;
        // Member takes 10%, as the reprint test shows by turning 15000 into 13500. On the three
        // items the total is 3 x 13500 + 15000 = 55500; on the whole order it is 60000 less 10%,
        // or 54000. Recalculating from the changed table at 50% would give 37500 and 30000, and
        // from an emptied table 60000.
        for (int i = 0; i < 3; ++i)
            cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"),
                           orderDiscount ? nullptr : member);
        cart.addToCart(w.product(QStringLiteral("Kopi B")), 15000, QStringLiteral("reg"));
        if (orderDiscount)
            cart.orderDiscount = member;
        // Taken before the discount table changes, so that it is the amount the customer was told.
        const double stored = cart.total();
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        if (tableChange == QLatin1String("withdrawn"))
            w.pos.db.saveDiscounts({});
        else if (tableChange == QLatin1String("changed"))
            w.pos.db.saveDiscounts({DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 50}});

        // Read only after the table has changed, so a lookup of today's discount while reading or
        // rebuilding would show up in the total.
        const std::optional<OrderEntry> entry = w.pos.db.getTransactionDetails(id);
        QVERIFY(entry);
        const CartService rebuilt = StoredOrderCart::rebuild(*entry);
        const QList<CartLine> lines = rebuilt.cartItems();
        // Three pieces of Kopi A come back as one line with quantity 3 and Kopi B as a second
        // line, though both cost 15000 and share the code "reg".
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).second, 3);
        QCOMPARE(lines.at(0).first.product()->name, QStringLiteral("Kopi A"));
        QCOMPARE(lines.at(1).first.product()->name, QStringLiteral("Kopi B"));
        // The totals are doubles that may have gone through a percentage and back, so they are
        // compared within 0.01 and not for equality.
        QVERIFY(qAbs(rebuilt.total() - stored) < 0.01);

        // Saving the rebuilt cart over the order stores the same total and the same pricelist ids.
        w.pos.db.saveOrder(QStringLiteral("HI0001"), rebuilt, QStringLiteral("Sari"), {}, std::nullopt,
                           QStringLiteral("4"), id);
        QVERIFY(qAbs(w.row(id).value(QStringLiteral("transaction_GRAND_TOTAL")).toDouble() - stored) < 0.01);
        const auto ids = w.pos.raw.select(
            QStringLiteral(
                "SELECT transaction_menu_order_pricelist_ID AS p FROM cafe_transaction_menu_order "
                "WHERE transaction_menu_order_transaction_ID = ? ORDER BY transaction_menu_order_ID"),
            {id});
        // The store keeps one row per piece, not per line: quantity 3 gives 501 three times and
        // the single Kopi B gives 502, in the order they were saved.
        QStringList pricelists;
        for (const QVariantMap &r : ids)
            pricelists << r.value(QStringLiteral("p")).toString();
        QCOMPARE(pricelists, (QStringList{QStringLiteral("501"), QStringLiteral("501"), QStringLiteral("501"),
                                          QStringLiteral("502")}));
    }

    void settledCode_data()
    {
        // The column is a QVariant because the third row needs a null, as a database column
        // without a value gives.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("expected");
        // Only the leading HOLD turns into HI; the second one, at the end of the code, must stay.
        // A code without HOLD comes back unchanged, and a null code gives an empty string.
        QTest::newRow("hold") << QVariant(QStringLiteral("HOLD20261215-HOLD"))
                              << QStringLiteral("HI20261215-HOLD");
        QTest::newRow("no hold") << QVariant(QStringLiteral("X1")) << QStringLiteral("X1");
        QTest::newRow("missing") << QVariant() << QString();
    }
    void settledCode()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, expected);
        // The row is built by hand with the one column that is read, so this test needs no store.
        const auto layout =
            std::make_shared<const Row::Layout>(QStringList{QStringLiteral("transaction_CODE")});
        QCOMPARE(StoredOrderCart::settledCode(Row(layout, {code})), expected);
    }

    // Two products of one price and code, held, settle into two lines under the "HI" code and the same id;
    // the receipt shows no cashier.
    void settleHeldOrder()
    {
        HistoryWorld w;
        CartService cart;
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        cart.addToCart(w.product(QStringLiteral("Kopi B")), 15000, QStringLiteral("reg"));
        const qint64 id = w.save(QStringLiteral("HOLD0007"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        OrderCard *card = w.card(QStringLiteral("HOLD0007"));
        QVERIFY(card);
        QTest::mouseClick(w.cardButton(card, "payButton"), Qt::LeftButton);
        // The name is checked before completeCheckout() runs, because that helper types "Sari"
        // into an empty field and would hide a name lost on the way from the held order.
        auto *checkout = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        QCOMPARE(checkout->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"))->text(),
                 QStringLiteral("Sari"));
        completeCheckout({QStringLiteral("Cash:30000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        const QString text =
            receipt->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))->toPlainText();
        // The receipt already carries the new code: HOLD0007 has become HI0007.
        QVERIFY(text.contains(QStringLiteral("HI0007")));
        QVERIFY(!text.contains(QStringLiteral("Kasir Satu")));
        press(receipt, "cancelButton");
        QTRY_COMPARE(w.noticeText(), QStringLiteral("Order completed successfully."));

        const QVariantMap row = w.row(id);
        QCOMPARE(row.value(QStringLiteral("transaction_CODE")).toString(), QStringLiteral("HI0007"));
        QCOMPARE(row.value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // One row in the table means the held order was settled in place and not copied into a
        // second, paid one.
        QCOMPARE(w.pos.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 1);
        // Both products cost 15000 and share the code "reg". Were they told apart by price and
        // code alone, they would merge into one id and this would count 1.
        QCOMPARE(w.pos.scalar(QStringLiteral("SELECT COUNT(DISTINCT transaction_menu_order_pricelist_ID) "
                                             "FROM cafe_transaction_menu_order")),
                 2);
        // The upload goes on by itself after the sale, so its request is polled for. Exactly one
        // is expected, for the one order.
        QTRY_COMPARE(w.pos.server.postRequests("save_transaction").size(), 1);
        OrderCard *paid = w.card(QStringLiteral("HI0007"));
        QVERIFY(paid);
        QVERIFY(!w.cardButton(paid, "voidButton"));
        QVERIFY(!w.cardButton(paid, "payButton"));
    }

    // A failure after the save still shows the sale as paid, without "Void" or "Process Payment".
    void failureAfterTheSaveReloads()
    {
        HistoryWorld w;
        CartService cart;
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        const qint64 id = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "payButton"), Qt::LeftButton);
        QVERIFY(waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog")));
        // The table is dropped while the checkout is open: late enough for the held order to load,
        // early enough for the work after the save to run into it.
        w.pos.raw.exec(QStringLiteral("DROP TABLE store_profile"));
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        completeCheckout({QStringLiteral("Cash:15000")});
        QVERIFY(done.wait(5000));
        // The text says that the order is paid although the notice is of the error kind, so the
        // cashier learns of the failure without taking the money twice.
        QVERIFY(w.noticeText().startsWith(QStringLiteral("Order HI0001 is paid")));
        QCOMPARE(Notice::find(w.screen.get())->kind(), Notice::Kind::Error);
        QCOMPARE(w.row(id).value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // Finding a card under HI0001 proves that the list was read again, since a stale card
        // would still carry HOLD0001.
        OrderCard *paid = w.card(QStringLiteral("HI0001"));
        QVERIFY(paid);
        QVERIFY(!w.cardButton(paid, "voidButton"));
        QVERIFY(!w.cardButton(paid, "payButton"));
    }

    void voidAsksFirstAndRefusesAnOrderNoLongerHeld()
    {
        HistoryWorld w;
        CartService cart;
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        // The first order is used for cancelling and then for voiding, the second for the refusal
        // at the end.
        const qint64 first = w.save(QStringLiteral("HOLD0001"), cart, QStringLiteral("2"));
        const qint64 second = w.save(QStringLiteral("HOLD0002"), cart, QStringLiteral("2"));
        QVERIFY(w.open());

        // Cancel changes nothing.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"), Qt::LeftButton);
        auto *ask = waitDialog<QMessageBox>(QStringLiteral("voidConfirmDialog"));
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Void Order"));
        QCOMPARE(
            ask->text(),
            QStringLiteral("Are you sure you want to void order HOLD0001? This action cannot be undone."));
        // One spy serves all three attempts: wait() returns on the next emission, so earlier ones
        // do not count. Cancelling must emit the signal too.
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        press(ask, "cancelButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.row(first).value(QStringLiteral("transaction_status_ID")).toInt(), 2);

        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0001")), "voidButton"), Qt::LeftButton);
        ask = waitDialog<QMessageBox>(QStringLiteral("voidConfirmDialog"));
        press(ask, "confirmVoidButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.noticeText(), QStringLiteral("Order voided."));
        QCOMPARE(w.row(first).value(QStringLiteral("transaction_status_ID")).toInt(), 5);
        OrderCard *voided = w.card(QStringLiteral("HOLD0001"));
        QCOMPARE(
            voided->findChild<QLabel *>(QStringLiteral("statusBadge"))->property("badgeColor").toString(),
            OrderCard::statusColor(QStringLiteral("5")).name());
        QVERIFY(!w.cardButton(voided, "voidButton"));
        QVERIFY(!w.cardButton(voided, "payButton"));
        QTRY_VERIFY(!w.pos.server.postRequests("save_transaction").isEmpty());

        // The second order is paid elsewhere while its card still offers "Void": refused.
        w.pos.raw.exec(
            QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 4 WHERE transaction_ID = ?"),
            {second});
        // The page has not been read again since the status changed, so the card still has its
        // button and the question is still asked. The refusal has to rest on the stored status,
        // not on the card.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"), Qt::LeftButton);
        ask = waitDialog<QMessageBox>(QStringLiteral("voidConfirmDialog"));
        press(ask, "confirmVoidButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.noticeText(), QStringLiteral("Order HOLD0002 is no longer held."));
        QCOMPARE(w.row(second).value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        // The refusal also refreshes the list: the card keeps its HOLD code, as only the status
        // was changed, but has lost "Void".
        QVERIFY(!w.cardButton(w.card(QStringLiteral("HOLD0002")), "voidButton"));
    }

    // A reprint carries the stored date and cashier and the TOTAL that was paid, after the order's discount
    // was withdrawn; "Bluetooth" closes its dialog first and prints on the thermal printer.
    void reprintShowsStoredDateCashierAndTotal()
    {
        HistoryWorld w;
        const TimePoint then = dates::fromLocalDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        CartService cart;
        cart.addToCart(w.product(QStringLiteral("Kopi A")), 15000, QStringLiteral("reg"));
        cart.orderDiscount = w.discount(QStringLiteral("Member"));
        qint64 id = 0;
        {
            // The clock stands still only inside this block, so the order is stored with 1 March
            // 2026, 08:30, and everything after runs on real time. A reprint that used the current
            // time would show another date.
            FixedClock clock(then);
            ClockGuard guard(clock);
            id = w.save(
                QStringLiteral("HI0001"), cart, QStringLiteral("4"),
                {{{QStringLiteral("method"), QStringLiteral("Cash")}, {QStringLiteral("amount"), 13500.0}}});
        }
        // With the discount gone, a total worked out afresh would be 15000. Only the stored
        // amounts still give 13500.
        w.pos.db.saveDiscounts({});
        Q_UNUSED(id);
        QVERIFY(w.open());
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0001")), "printReceiptButton"),
                          Qt::LeftButton);
        QDialog *choice = waitDialog(QStringLiteral("printChoiceDialog"));
        QVERIFY(choice);
        QCOMPARE(choice->windowTitle(), QStringLiteral("PRINT RECEIPT"));
        QSignalSpy done(w.screen.get(), &OrderHistoryContent::actionFinished);
        press(choice, "bluetoothButton");
        // The choice has to be gone before a printer is picked, so the two dialogs do not stack
        // here.
        QTRY_VERIFY(!choice->isVisible());
        QVERIFY(chooseFirstPrinter());
        QVERIFY(done.wait(5000));
        const QString printed = printedLines(w.thermal).join(u'\n');
        QVERIFY2(printed.contains(QStringLiteral("01-03-2026 08:30")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Kasir Satu")));
        // Every line that starts with "TOTAL:" after trimming is collected, and each has to end in
        // the paid amount, with a dot for the thousands. The check for an empty list is needed
        // because the loop below would pass without a single total.
        QStringList totals;
        for (const QString &line : printedLines(w.thermal))
            if (line.trimmed().startsWith(QStringLiteral("TOTAL:")))
                totals << line.trimmed();
        QVERIFY(!totals.isEmpty());
        for (const QString &total : totals)
            QVERIFY2(total.endsWith(QStringLiteral("13.500")), qPrintable(total));

        // "System Print" hands the PDF to the print service and closes the dialog.
        QTest::mouseClick(w.cardButton(w.card(QStringLiteral("HI0001")), "printReceiptButton"),
                          Qt::LeftButton);
        choice = waitDialog(QStringLiteral("printChoiceDialog"));
        press(choice, "systemPrintButton");
        QVERIFY(done.wait(5000));
        QCOMPARE(w.printService.jobs.size(), 1);
        QCOMPARE(w.printService.jobs.first().name, QStringLiteral("receipt.pdf"));
        QVERIFY(w.noticeText().isEmpty() || !w.noticeText().startsWith(QStringLiteral("Printing failed")));
    }
};

QTEST_MAIN(TestOrderHistory)
#include "test_order_history.moc"
