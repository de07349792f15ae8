// The checkout dialog on real widgets: amounts, payments, the discount choice and its result.

#include "screens/products/product_dialog.h"
#include "services/cart_service.h"
#include "widgets/cash_entry_dialog.h"
#include "widgets/checkout_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace selvane;

namespace {

// One variant whose code "R" is the one the fixture passes to the cart.
ProductRef product(double price)
{
    auto p = std::make_shared<ProductModel>();
    p->id = QStringLiteral("p1");
    p->name = QStringLiteral("Kopi Susu");
    p->categoryId = QStringLiteral("c1");
    p->variants = {
        ProductVariant{QStringLiteral("v1"), QStringLiteral("Regular"), price, QStringLiteral("R")}};
    return p;
}

// Each call makes a new object. The tests compare these references by identity, so two calls with
// the same values give two different discounts.
DiscountRef discount(const QString &id, const QString &name, double percentage)
{
    return std::make_shared<DiscountModel>(DiscountModel{id, name, percentage});
}

// The ids count up from "1" in the order of the names.
QList<PaymentType> types(const QStringList &names)
{
    QList<PaymentType> rows;
    int id = 1;
    for (const QString &n : names)
        rows << PaymentType{QString::number(id++), n};
    return rows;
}

// A dialog over a cart of one line at `total`, shown, with the given payment types.
struct Fixture {
    // The cart is filled first, so that the dialog already finds its line when it is built.
    explicit Fixture(double total, QList<DiscountRef> discounts = {},
                     const QStringList &methods = {QStringLiteral("Cash"), QStringLiteral("QRIS"),
                                                   QStringLiteral("EDC")})
    {
        cart.addToCart(product(total), total, QStringLiteral("R"));
        open(std::move(discounts), methods);
    }
    // Also used to open the dialog again over the same cart. The former dialog is destroyed, so
    // widget pointers taken from it must not be used afterwards.
    void open(QList<DiscountRef> discounts, const QStringList &methods)
    {
        dialog = std::make_unique<CheckoutDialog>(cart, std::move(discounts), types(methods));
        dialog->show();
    }
    // Gives null when no child has both this name and this type. The callers use the pointer at
    // once, so a renamed widget ends the test with a crash, not a failed check.
    template <typename T = QWidget> T *w(const char *name) const
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *name) const { return w<QLabel>(name)->text(); }
    // Asks whether the widget itself was hidden, which doesn't depend on the window being on
    // screen as isVisible() does.
    bool shown(const char *name) const { return !w(name)->isHidden(); }
    // Enters a payment as a cashier would: choose the method, type the amount, press the add
    // button. It doesn't check that a payment was added, since some tests enter amounts that must
    // be refused.
    void pay(const QString &method, const QString &amount)
    {
        auto *combo = w<QComboBox>("methodCombo");
        const int index = combo->findText(method);
        // A failure here leaves only pay(); the calling test is marked as failed but runs on.
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
        // signal is sent by hand. The tests that choose a discount do the same.
        emit combo->activated(index);
        QLineEdit *edit = w<QLineEdit>("amountEdit");
        // Text left from before would otherwise run together with the new amount.
        edit->clear();
        QTest::keyClicks(edit, amount);
        QTest::mouseClick(w<QToolButton>("addPaymentButton"), Qt::LeftButton);
    }
    int paymentRows() const
    {
        return int(dialog->findChildren<QWidget *>(QStringLiteral("paymentRow")).size());
    }

    // Declared before the dialog, so it is destroyed after it: the dialog works on this very cart
    // and writes the chosen discount into it.
    CartService cart;
    std::unique_ptr<CheckoutDialog> dialog;
};

} // namespace

class TestCheckoutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Amounts are given twice over: the payments as typed, the other texts as the labels show
    // them, both with "." for thousands and "," for decimals.
    void amountLines_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("payments"); // "method:amount"
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("change"); // empty: no "Return" line
        QTest::addColumn<bool>("entryRow");
        QTest::addColumn<bool>("completable");

        QTest::newRow("two cash payments give change")
            << 50000.0 << QStringList{QStringLiteral("Cash:30000"), QStringLiteral("Cash:30000")} << "0"
            << "10.000" << false << true;
        // A card pays at most what remains: only cash is handed back.
        QTest::newRow("card overpayment gives no change")
            << 50000.0 << QStringList{QStringLiteral("EDC:60000")} << "0"
            << "" << false << true;
        // The change is what the save takes off the cash: the smaller of the cash and the overpayment.
        QTest::newRow("mixed: change from the cash part")
            << 50000.0 << QStringList{QStringLiteral("QRIS:30000"), QStringLiteral("Cash:30000")} << "0"
            << "10.000" << false << true;
        // The cash leaves 48000 due, so the 55000 by card count as 48000 and nothing is overpaid.
        QTest::newRow("mixed: the card tops up the cash, no change")
            << 50000.0 << QStringList{QStringLiteral("Cash:2000"), QStringLiteral("EDC:55000")} << "0"
            << "" << false << true;
        // The label still shows the rest, but the entry row goes and the order can be completed.
        // Together with the next row this puts the limit somewhere between 0.005 and 0.02.
        QTest::newRow("0.005 left counts as paid")
            << 50000.0 << QStringList{QStringLiteral("Cash:49.999,995")} << "0,005"
            << "" << false << true;
        QTest::newRow("0.02 left is still due")
            << 50000.0 << QStringList{QStringLiteral("Cash:49.999,98")} << "0,02"
            << "" << true << false;
        QTest::newRow("part paid") << 50000.0 << QStringList{QStringLiteral("QRIS:20000")} << "30.000"
                                   << "" << true << false;
        QTest::newRow("nothing paid") << 18000.0 << QStringList{} << "18.000"
                                      << "" << true << false;
    }
    void amountLines()
    {
        QFETCH(double, total);
        QFETCH(QStringList, payments);
        QFETCH(QString, remaining);
        QFETCH(QString, change);
        QFETCH(bool, entryRow);
        QFETCH(bool, completable);
        Fixture f(total);
        // With a name given, whether the order can be completed depends on the payments alone.
        QTest::keyClicks(f.w<QLineEdit>("customerNameEdit"), QStringLiteral("Budi"));
        for (const QString &p : payments)
            f.pay(p.section(u':', 0, 0), p.section(u':', 1));
        QCOMPARE(f.paymentRows(), payments.size());
        // Every total of the table is whole thousands.
        QCOMPARE(f.text("totalOrderValue"), QString::number(qint64(total) / 1000) + QStringLiteral(".000"));
        QCOMPARE(f.text("discountValue"), QStringLiteral("0"));
        QCOMPARE(f.text("remainingValue"), remaining);
        // An empty expected text means that the row is hidden, not that it shows an empty amount.
        QCOMPARE(f.shown("returnRow"), !change.isEmpty());
        if (!change.isEmpty())
            QCOMPARE(f.text("returnValue"), change);
        QCOMPARE(f.shown("paymentEntryRow"), entryRow);
        QCOMPARE(f.w<QPushButton>("completeButton")->isEnabled(), completable);
    }

    // What the amount field accepts: amounts above 0 as the till writes them ("." groups thousands, ","
    // starts the decimals), whatever the locale.
    void amountParsing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("added"); // 0: nothing added
        QTest::newRow("plain") << "C"
                               << "25000" << 25000.0;
        QTest::newRow("grouped thousands") << "C"
                                           << "10.000" << 10000.0;
        QTest::newRow("grouped with decimals, blanks around") << "C"
                                                              << " 10.000,5 " << 10000.5;
        QTest::newRow("comma decimals") << "C"
                                        << "12,5" << 12.5;
        // The same digits with a point would be thirty thousand; see the Indonesian row below.
        QTest::newRow("a comma starts decimals") << "C"
                                                 << "30,000" << 30.0;
        QTest::newRow("two groups") << "C"
                                    << "1.250.000" << 1250000.0;
        // A point must be followed by a full group of three digits, so this is refused and not
        // read as 12.5 or 125.
        QTest::newRow("point decimals are neither") << "C"
                                                    << "12.5" << 0.0;
        QTest::newRow("short group") << "C"
                                     << "1.00.000" << 0.0;
        QTest::newRow("long group") << "C"
                                    << "10.0000" << 0.0;
        QTest::newRow("two commas") << "C"
                                    << "1,5,0" << 0.0;
        QTest::newRow("indonesian locale, same reading") << "id_ID"
                                                         << "30.000" << 30000.0;
        QTest::newRow("english locale, same reading") << "en_US"
                                                      << "12,5" << 12.5;
        // Zero is a well-formed amount but no payment, so nothing is added.
        QTest::newRow("zero") << "C"
                              << "0" << 0.0;
        QTest::newRow("negative") << "C"
                                  << "-5000" << 0.0;
        QTest::newRow("text") << "C"
                              << "abc" << 0.0;
        QTest::newRow("empty") << "C"
                               << "" << 0.0;
        // Qt's own conversion to double accepts "inf", "nan" and "1e3", so these three rows would
        // fail if the field relied on it alone.
        QTest::newRow("inf") << "C"
                             << "inf" << 0.0;
        QTest::newRow("nan") << "C"
                             << "nan" << 0.0;
        QTest::newRow("exponent") << "C"
                                  << "1e3" << 0.0;
    }
    void amountParsing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, added);
        // A default-constructed QLocale is a copy of the current default, kept here to be put
        // back.
        const QLocale before;
        // Set before the fixture is built, because only QLocale objects made afterwards take up
        // the new default.
        QLocale::setDefault(QLocale(locale));
        Fixture f(50000.0);
        f.pay(QStringLiteral("Cash"), typed);
        // Put back before the first check: a failed QCOMPARE returns at once and would leave the
        // changed locale to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(f.paymentRows(), added > 0 ? 1 : 0);
        if (added > 0) {
            // remaining() isn't cut off at zero: 1.250.000 in cash on 50000 leaves -1200000,
            // although the label shows "0" for an overpaid order.
            QCOMPARE(f.dialog->remaining(), 50000.0 - added);
            // An accepted amount empties the field, ready for the next payment.
            QVERIFY(f.w<QLineEdit>("amountEdit")->text().isEmpty());
        } else {
            QCOMPARE(f.dialog->remaining(), 50000.0);
        }
    }

    // A text means the same amount in every field that takes one: a payment, the opening or counted cash,
    // a product's price. None refuses what another reads (0 is cash only: a drawer may be empty).
    void sameReadingInEveryField_data()
    {
        // The -1 only marks a refusal in the table; the test turns it into an empty optional
        // before comparing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount"); // -1: refused everywhere
        QTest::newRow("ten thousand grouped") << "10.000" << 10000.0;
        QTest::newRow("ten thousand and a half") << "10.000,5" << 10000.5;
        QTest::newRow("ten thousand plain") << "10000" << 10000.0;
        QTest::newRow("a million") << "1.000.000" << 1000000.0;
        QTest::newRow("point decimals") << "10.5" << -1.0;
        QTest::newRow("comma grouping of three") << "10,000" << 10.0;
        QTest::newRow("sign") << "+10000" << -1.0;
        QTest::newRow("exponent") << "1e4" << -1.0;
    }
    void sameReadingInEveryField()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        const std::optional<double> expected = amount < 0 ? std::nullopt : std::optional<double>(amount);
        // The parsers are static, so they are compared directly and no dialog has to be opened.
        // All three must give the same value or the same refusal.
        QCOMPARE(CheckoutDialog::parseAmount(typed), expected);
        QCOMPARE(CashEntryDialog::parse(typed), expected);
        QCOMPARE(ProductDialog::parsePrice(typed), expected);
    }

    // Enter in a field presses neither "Complete Transaction" nor "Cancel" and adds nothing.
    void enterPressesNothing()
    {
        Fixture f(50000.0);
        QTest::keyClicks(f.w<QLineEdit>("customerNameEdit"), QStringLiteral("Budi"));
        // Leaves 10000 due, so the entry row stays and there is still something to add.
        f.pay(QStringLiteral("Cash"), QStringLiteral("40000"));
        // QDialog sends finished for accepting and rejecting alike, so one spy covers both
        // "Complete Transaction" and "Cancel".
        QSignalSpy finished(f.dialog.get(), &QDialog::finished);
        QLineEdit *amount = f.w<QLineEdit>("amountEdit");
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("10000"));
        // Return is the main key and Enter the one on the number pad; Qt tells them apart, and a
        // dialog reacts to both by pressing its default button.
        QTest::keyClick(amount, Qt::Key_Return);
        QTest::keyClick(amount, Qt::Key_Enter);
        QCOMPARE(f.paymentRows(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(f.dialog->isVisible());

        // Now completable: Enter in the name field still does not complete.
        QTest::mouseClick(f.w<QToolButton>("addPaymentButton"), Qt::LeftButton);
        // The click has added the 10000 that the two key presses left in the field: 40000 + 10000
        // pays the 50000 in full.
        QVERIFY(f.w<QPushButton>("completeButton")->isEnabled());
        QLineEdit *name = f.w<QLineEdit>("customerNameEdit");
        QCOMPARE(name->actions().size(), 1); // the person icon at its start
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(finished.count(), 0);
        // result() is the dialog's own and holds the order's details, not QDialog's number. It
        // stays empty until the order is completed.
        QVERIFY(!f.dialog->result());
    }

    // The keyboard alone: the dialog opens in the name field, and after each payment the focus is on what
    // comes next, so that Tab and Space from the add button never reach "Cancel".
    void keyboardGoesOnToTheNextStep()
    {
        Fixture f(50000.0);
        // Without an active window QApplication::focusWidget() gives null, and the focus checks
        // below would have nothing to look at.
        QApplication::setActiveWindow(f.dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
        QLineEdit *name = f.w<QLineEdit>("customerNameEdit");
        QLineEdit *amount = f.w<QLineEdit>("amountEdit");
        auto *add = f.w<QToolButton>("addPaymentButton");
        auto *complete = f.w<QPushButton>("completeButton");
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClicks(name, QStringLiteral("Budi"));
        QSignalSpy finished(f.dialog.get(), &QDialog::finished);
        // Sends the key to whichever widget has the focus at that moment, not to a chosen one, so
        // the test follows the real path of the keyboard.
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("20000"));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), add);
        key(Qt::Key_Space);
        QCOMPARE(f.paymentRows(), 1);
        // 30000 are still due, so the next step is another amount.
        QCOMPARE(QApplication::focusWidget(), amount);
        // What used to cancel the checkout: on from the add button and press again.
        key(Qt::Key_Tab);
        // Tab leads from the empty amount to the add button again, and pressing that with nothing
        // typed must add nothing.
        key(Qt::Key_Space);
        QCOMPARE(finished.count(), 0);
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.paymentRows(), 1);

        // Set by hand, because where the focus stays after the empty press is not part of this
        // test.
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("30000"));
        key(Qt::Key_Tab);
        key(Qt::Key_Space);
        QCOMPARE(f.paymentRows(), 2);
        // The entry row disappears together with the add button that was just pressed. Qt would
        // pass the focus on by itself, possibly to "Cancel", so the dialog has to place it.
        QVERIFY(!f.shown("paymentEntryRow"));
        QCOMPARE(QApplication::focusWidget(), complete);
        key(Qt::Key_Space);
        QCOMPARE(finished.count(), 1);
        // The signal's argument tells the two ways of closing apart.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(f.dialog->result());
        QCOMPARE(f.dialog->result()->name, QStringLiteral("Budi"));
    }

    // Paid in full without a name: the focus goes to the name, the one thing still missing.
    void paidWithoutANameFocusesTheName()
    {
        Fixture f(18000.0);
        QApplication::setActiveWindow(f.dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
        f.pay(QStringLiteral("Cash"), QStringLiteral("18000"));
        QCOMPARE(QApplication::focusWidget(), f.w("customerNameEdit"));
        // Removing the payment brings the entry row back, with the focus in its amount.
        QTest::mouseClick(f.dialog->findChild<QToolButton *>(QStringLiteral("removePaymentButton")),
                          Qt::LeftButton);
        // Waits with the event loop running, since the row may be deleted only after the click has
        // been handled.
        QTRY_COMPARE(f.paymentRows(), 0);
        QCOMPARE(QApplication::focusWidget(), f.w("amountEdit"));
    }

    void removingAPaymentBringsTheEntryRowBack()
    {
        Fixture f(50000.0);
        f.pay(QStringLiteral("Cash"), QStringLiteral("25000"));
        f.pay(QStringLiteral("Cash"), QStringLiteral("25000"));
        // 25000 + 25000 pays the order in full, which hides the entry row.
        QVERIFY(!f.shown("paymentEntryRow"));
        // Two equal entries: one press removes exactly one.
        QTest::mouseClick(f.dialog->findChildren<QToolButton *>(QStringLiteral("removePaymentButton")).last(),
                          Qt::LeftButton);
        QTRY_COMPARE(f.paymentRows(), 1);
        QVERIFY(f.shown("paymentEntryRow"));
        // Were both equal payments removed, 50.000 would be due again.
        QCOMPARE(f.text("remainingValue"), QStringLiteral("25.000"));
        QVERIFY(!f.w<QPushButton>("completeButton")->isEnabled());
    }

    void completeNeedsANameAndAPayment()
    {
        Fixture f(18000.0);
        auto *complete = f.w<QPushButton>("completeButton");
        QLineEdit *name = f.w<QLineEdit>("customerNameEdit");
        // Blanks alone don't count as a name, so the button stays off although the order is paid.
        QTest::keyClicks(name, QStringLiteral("   "));
        f.pay(QStringLiteral("QRIS"), QStringLiteral("18000"));
        QVERIFY(!complete->isEnabled());
        // Typed after the three blanks, so the field holds blanks on both sides of the name; the
        // result must carry "Sari" without them. The note is trimmed in the same way.
        QTest::keyClicks(name, QStringLiteral(" Sari "));
        QVERIFY(complete->isEnabled());
        QTest::keyClicks(f.w<QLineEdit>("orderNoteEdit"), QStringLiteral("  less ice "));
        QSignalSpy finished(f.dialog.get(), &QDialog::finished);
        QTest::mouseClick(complete, Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        const auto result = f.dialog->result();
        QVERIFY(result);
        QCOMPARE(result->name, QStringLiteral("Sari"));
        QCOMPARE(result->note, QStringLiteral("less ice"));
        QCOMPARE(result->payments.size(), 1);
        QCOMPARE(result->payments.first().method, QStringLiteral("QRIS"));
        QCOMPARE(result->payments.first().amount, 18000.0);
    }

    // QRIS 15,000 on a 10,000 order pays 10,000: a payment by any method but cash never exceeds what is
    // due, so the day's payments never exceed its sales.
    void cardPaymentIsCutToWhatIsDue()
    {
        Fixture f(10000.0);
        QTest::keyClicks(f.w<QLineEdit>("customerNameEdit"), QStringLiteral("Budi"));
        f.pay(QStringLiteral("Cash"), QStringLiteral("4.000"));
        f.pay(QStringLiteral("QRIS"), QStringLiteral("15.000"));
        // The card payment is added with a smaller amount, not refused: 10000 - 4000 leaves 6000
        // of the 15000.
        QCOMPARE(f.paymentRows(), 2);
        const auto amounts = f.dialog->findChildren<QLabel *>(QStringLiteral("paymentAmount"));
        QCOMPARE(amounts.last()->text(), QStringLiteral("6.000"));
        QVERIFY(!f.shown("returnRow"));
        QTest::mouseClick(f.w<QPushButton>("completeButton"), Qt::LeftButton);
        QVERIFY(f.dialog->result());
        // The saved payment must be the reduced one too, not just its label.
        QCOMPARE(f.dialog->result()->payments.last().amount, 6000.0);
        QCOMPARE(f.dialog->change(), 0.0);
    }

    // 15 % off 34,875 is 5,231 (not 5,231.25): 29,644 due, and 356 back from 30,000 cash.
    void orderDiscountAndChangeAreWholeRupiah()
    {
        const DiscountRef fifteen = discount(QStringLiteral("3"), QStringLiteral("Promo"), 15);
        Fixture f(34875.0, {fifteen});
        auto *combo = f.w<QComboBox>("appliedDiscountCombo");
        // Entry 0 is "No Discount", so the first discount of the list is entry 1.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(f.text("discountValue"), QStringLiteral("5.231"));
        QCOMPARE(f.text("remainingValue"), QStringLiteral("29.644"));
        f.pay(QStringLiteral("Cash"), QStringLiteral("30.000"));
        QCOMPARE(f.text("returnValue"), QStringLiteral("356"));
    }

    // A full discount leaves nothing to pay: the order completes without a payment.
    void freeOrderCompletesWithoutPayment()
    {
        const DiscountRef full = discount(QStringLiteral("9"), QStringLiteral("Owner"), 100);
        Fixture f(18000.0, {full});
        auto *combo = f.w<QComboBox>("appliedDiscountCombo");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // The choice reaches the cart at once, before the order is completed.
        QCOMPARE(f.cart.total(), 0.0);
        // With nothing due, the entry row is hidden without a single payment; only the name is
        // still needed.
        QVERIFY(!f.shown("paymentEntryRow"));
        QTest::keyClicks(f.w<QLineEdit>("customerNameEdit"), QStringLiteral("Budi"));
        QVERIFY(f.w<QPushButton>("completeButton")->isEnabled());
        QTest::mouseClick(f.w<QPushButton>("completeButton"), Qt::LeftButton);
        QVERIFY(f.dialog->result());
        QVERIFY(f.dialog->result()->payments.isEmpty());
    }

    void discountChoiceWritesTheCartAndStaysAfterCancel()
    {
        const DiscountRef member = discount(QStringLiteral("1"), QStringLiteral("Member"), 10);
        const DiscountRef staff = discount(QStringLiteral("2"), QStringLiteral("Staff"), 12.5);
        Fixture f(50000.0, {member, staff});
        auto *combo = f.w<QComboBox>("appliedDiscountCombo");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("No Discount"));
        // The percentage is shown with one decimal even when it is whole.
        QCOMPARE(combo->itemText(1), QStringLiteral("Member (10.0%)"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Staff (12.5%)"));
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // Compares the references: the cart must hold the very object from the list, not a copy of
        // it.
        QCOMPARE(f.cart.orderDiscount, member);
        QCOMPARE(f.text("totalOrderValue"), QStringLiteral("50.000"));
        QCOMPARE(f.text("discountValue"), QStringLiteral("5.000"));
        QCOMPARE(f.text("remainingValue"), QStringLiteral("45.000"));
        QTest::mouseClick(f.w<QPushButton>("cancelButton"), Qt::LeftButton);
        // Cancelling drops the order's details but not the discount, which was already written to
        // the cart.
        QVERIFY(!f.dialog->result());
        QCOMPARE(f.cart.orderDiscount, member);

        // The next opening shows the cart's discount, and opening alone changes nothing.
        f.open({member, staff}, {});
        // The entry is found because the same objects are passed again; records loaded anew would
        // show none, as the next test has it.
        QCOMPARE(f.w<QComboBox>("appliedDiscountCombo")->currentIndex(), 1);
        QCOMPARE(f.cart.orderDiscount, member);
    }

    // A discount record equal in every field but loaded separately is not in the list: no entry is shown,
    // the amounts still include it, and it stays until the cashier picks another entry.
    void foreignOrderDiscountShowsNoEntry()
    {
        const DiscountRef member = discount(QStringLiteral("1"), QStringLiteral("Member"), 10);
        const DiscountRef rebuilt = discount(QStringLiteral("1"), QStringLiteral("Member"), 10);
        // This first dialog opens without discounts. The cart gets its discount only afterwards,
        // and the second opening is the one under test.
        Fixture f(50000.0);
        f.cart.orderDiscount = rebuilt;
        f.open({member}, {});
        auto *combo = f.w<QComboBox>("appliedDiscountCombo");
        // No entry is selected. Showing "No Discount" would contradict the 5.000 that is still
        // taken off.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(f.cart.orderDiscount, rebuilt);
        QCOMPARE(f.text("discountValue"), QStringLiteral("5.000"));
        QCOMPARE(f.text("remainingValue"), QStringLiteral("45.000"));
        f.pay(QStringLiteral("Cash"), QStringLiteral("10000"));
        // Adding a payment refreshes the amounts, and that must not write the missing choice back
        // to the cart.
        QCOMPARE(f.cart.orderDiscount, rebuilt);
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QVERIFY(!f.cart.orderDiscount);
        // The 5000 discount is gone and the payment stays: 50000 - 10000. With the discount it
        // would be 35.000.
        QCOMPARE(f.text("remainingValue"), QStringLiteral("40.000"));
    }

    void withoutPaymentTypesOnlyCash()
    {
        Fixture f(18000.0, {}, {});
        auto *combo = f.w<QComboBox>("methodCombo");
        // With an empty list of types the dialog offers cash by itself, so an order can still be
        // paid.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("Cash"));
        f.pay(QStringLiteral("Cash"), QStringLiteral("20000"));
        // The entry also behaves as cash: 20000 on 18000 gives change, where another method would
        // be cut to what is due.
        QCOMPARE(f.text("returnValue"), QStringLiteral("2.000"));
    }

    // Names from the server are shown as they are, never as markup.
    void methodNamesArePlainText()
    {
        Fixture f(18000.0, {}, {QStringLiteral("<b>Kartu</b>")});
        f.pay(QStringLiteral("<b>Kartu</b>"), QStringLiteral("1000"));
        const QList<QLabel *> labels = f.dialog->findChildren<QLabel *>();
        bool found = false;
        for (QLabel *l : labels) {
            // Holds for each label of the dialog, captions included. QLabel's default is to guess
            // the format, and it would show this name in bold without its tags.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            found = found || l->text() == QStringLiteral("<b>Kartu</b>");
        }
        // Without this the loop would also pass if the name were not shown in a label at all.
        QVERIFY(found);
    }
};

// Real widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestCheckoutDialog)
#include "test_checkout_dialog.moc"
