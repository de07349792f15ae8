// The order page on real widgets: menu browser, cart panel, held orders and the checkout flow, on a
// temporary store with the fake store server and a recording printer.

#include "support/pos_fixture.h"
#include "support/compare.h"
#include "support/checkout_driver.h"
#include "support/fake_network_printer.h"

#include "screens/order/cart_item_tile.h"
#include "screens/order/category_strip.h"
#include "screens/order/product_card_delegate.h"
#include "screens/order/product_list_model.h"
#include "services/sync/synchroniser.h"
#include "utils/dates.h"
#include "widgets/checkout_dialog.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace selvane;
using namespace selvane::test;

namespace {

// Looks the dialog up by object name. The wait can end without one, which is why callers check the
// result with QVERIFY before reading the receipt or pressing its buttons.
QDialog *receiptDialog() { return waitDialog(QStringLiteral("receiptDialog")); }

// Goes through a real mouse event, so the button's own click handling and connections run as they
// do for a cashier. The dialog must be non-null and hold a QPushButton with exactly this object
// name: the lookup result is used directly.
void pressIn(QDialog *dialog, const char *name)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

} // namespace

// Each private slot is one test, run by Qt Test in the order declared here; a slot ending in _data
// supplies the rows for the slot of the same name. A test builds its own PosWorld as a local, so
// the store, the fake server and the page end with it and no cart or order passes to the next
// test. What does outlive a test is static: the signed-in user, the injected clock and the
// synchroniser. Dialogs are waited for by object name, so renaming a widget breaks the tests that
// look for it.
class TestOrderContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and after every data row, when the test's
    // locals, its PosWorld among them, are already destroyed.
    void cleanup()
    {
        // The current user is held statically and would otherwise still be signed in when the next
        // test starts.
        AuthService::setCurrentUser(UserModel{});
        // An upload a test started (holding an order starts one) ends here, against the closed server:
        // left in flight by the last test, its request would never finish and its coroutines would leak.
        QTRY_VERIFY(!Synchroniser::instance().isUploading());
    }

    // ---- menu browser ----

    void directAddWithoutDialog()
    {
        // This world is given no discounts, and "Kopi TUBRUK" has nothing to choose between, so a
        // tap adds it at once. The same product with discounts loaded opens the options dialog, as
        // optionsDialogWithoutVariantSection shows.
        PosWorld w;
        QVERIFY(w.open());
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        const QList<CartLine> lines = w.screen->state().cart->cartItems();
        // A cart line pairs an item with its quantity. Two taps on the same product at the same
        // price and size merge: one line with quantity 2, not two lines.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().second, 2);
        QCOMPARE(lines.first().first.price(), 10000.0);
        QCOMPARE(lines.first().first.size(), std::optional<QString>(QStringLiteral("pns")));
        QCOMPARE(w.value("itemsValue"), QStringLiteral("2"));
        // The cart keeps the size as the server sent it, "pns"; upper case is a matter of display
        // in the panel.
        QCOMPARE(w.value("cartItemSize"), QStringLiteral("PNS"));

        // A product without variants goes in at 0 with no size.
        auto bare = std::make_shared<ProductModel>();
        bare->id = QStringLiteral("99");
        bare->name = QStringLiteral("Air Putih");
        bare->categoryId = QStringLiteral("1");
        // Called on the screen directly because this product is not in the menu and so has no card
        // to tap. A missing variant does not block the add: the line is separate from the first
        // one, priced 0, with an empty optional for the size.
        w.screen->addToCart(bare);
        QCOMPARE(w.screen->state().cart->cartItems().size(), 2);
        QCOMPARE(w.screen->state().cart->cartItems().last().first.price(), 0.0);
        QVERIFY(!w.screen->state().cart->cartItems().last().first.size());
    }

    void optionsDialogWithVariants()
    {
        // Two variants make the dialog necessary even without discounts. The test runs it twice:
        // once cancelled, to show the cart is untouched, and once confirmed from the keyboard.
        PosWorld w;
        QVERIFY(w.open());
        QVERIFY(w.tap(QStringLiteral("Kopi Susu")));
        auto *dialog = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options for Kopi Susu"));
        const auto radios = dialog->findChildren<QRadioButton *>(QStringLiteral("variantRadio"));
        QCOMPARE(radios.size(), 2);
        QCOMPARE(radios.at(0)->text(), QStringLiteral("Es (18.000)"));
        // The first variant is preselected, so a cashier who confirms at once gets the 18.000 one.
        // The second run below picks the other one to show that the choice, not the default,
        // decides the price.
        QVERIFY(radios.at(0)->isChecked());
        // With no discounts loaded the combo has one entry, the one that means no discount.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("itemDiscountCombo"))->count(), 1);
        // Cancel adds nothing.
        pressIn(dialog, "cancelButton");
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(w.screen->state().cart->isEmpty());

        QVERIFY(w.tap(QStringLiteral("Kopi Susu")));
        dialog = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(dialog);
        // Selects the second variant, which is why the line added below must cost 16000 rather
        // than the preselected 18000.
        QTest::mouseClick(dialog->findChildren<QRadioButton *>(QStringLiteral("variantRadio")).at(1),
                          Qt::LeftButton);
        // Enter on the choices presses nothing.
        QTest::keyClick(dialog->findChild<QComboBox *>(QStringLiteral("itemDiscountCombo")), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY(w.screen->state().cart->isEmpty());
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("itemNoteEdit")),
                         QStringLiteral("  no sugar "));
        // Enter in the note, the last field, adds the line as "Add to Cart" does.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("itemNoteEdit")), Qt::Key_Return);
        QTRY_COMPARE(w.screen->state().cart->cartItems().size(), 1);
        // The item is copied out of the list that cartItems() returns, so the checks below do not
        // depend on that list. The typed note "  no sugar " must arrive trimmed as "no sugar", and
        // leaving the combo alone must leave the discount empty.
        const CartItem item = w.screen->state().cart->cartItems().first().first;
        QCOMPARE(item.price(), 16000.0);
        QCOMPARE(item.size(), std::optional<QString>(QStringLiteral("pns")));
        QCOMPARE(item.note(), std::optional<QString>(QStringLiteral("no sugar")));
        QVERIFY(!item.discount());
        QCOMPARE(w.value("cartItemNote"), QStringLiteral("Note: no sugar"));
    }

    void optionsDialogWithoutVariantSection()
    {
        // With a discount to offer, the dialog opens even for a product with one variant, but it
        // leaves out the radio buttons, as there is nothing to pick there.
        PosWorld w(memberDiscount());
        QVERIFY(w.open());
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        auto *dialog = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->findChildren<QRadioButton *>().isEmpty());
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("itemDiscountCombo"));
        QCOMPARE(combo->itemText(0), QStringLiteral("No Discount"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Member (10.0%)"));
        // Setting the index is enough here, without a signal, because the dialog takes the combo's
        // current choice when the line is added. The checkout dialog's combo differs; see
        // cancelledCheckoutKeepsCartAndDiscount.
        combo->setCurrentIndex(1);
        pressIn(dialog, "addToCartButton");
        QTRY_COMPARE(w.screen->state().cart->cartItems().size(), 1);
        const CartItem item = w.screen->state().cart->cartItems().first().first;
        // The line carries the screen's own discount record.
        QCOMPARE(item.discount(), w.screen->state().discounts.first());
        // The item's price stays the full one and the discount travels beside it. For 10000 at 10%
        // the line amount and the subtotal both read 10.000, "Item Discounts" reads -1.000 and the
        // total 9.000. Taking the discount off the price as well would count it twice.
        QCOMPARE(item.price(), 10000.0);
        // Badge and totals: the discount shows only under "Item Discounts".
        QCOMPARE(w.value("cartItemDiscount"), QStringLiteral("Member (-10.0%)"));
        QCOMPARE(w.value("cartItemAmount"), QStringLiteral("10.000"));
        QCOMPARE(w.value("subtotalValue"), QStringLiteral("10.000"));
        QCOMPARE(w.value("itemDiscountsValue"), QStringLiteral("-1.000"));
        QVERIFY(w.find(QStringLiteral("itemDiscountsValue"))->isVisibleTo(w.screen.get()));
        QCOMPARE(w.value("totalValue"), QStringLiteral("9.000"));
    }

    void searchWithinTheSelectedCategory()
    {
        PosWorld w;
        QVERIFY(w.open());
        // The grid's model stays consistent through every search and category change below.
        QAbstractItemModelTester check(w.screen->productGrid()->model(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.screen->state().selectedCategoryId, QStringLiteral("1"));
        // The order matters as well as the content. Other tests rely on it when they address a
        // card by its row.
        QCOMPARE(w.shownProducts(),
                 (QStringList{QStringLiteral("Kopi Susu"), QStringLiteral("Kopi TUBRUK")}));
        auto *search = w.find<QLineEdit>(QStringLiteral("searchEdit"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Search menu..."));
        // Typing "TUB" finds a name that has it in the middle, and "kopi t" below finds the same
        // name in another case while leaving out "Kopi Susu". So the query is matched as one
        // piece, ignoring case, not word by word.
        QTest::keyClicks(search, QStringLiteral("TUB"));
        QCOMPARE(w.shownProducts(), QStringList{QStringLiteral("Kopi TUBRUK")});
        search->clear();
        QTest::keyClicks(search, QStringLiteral("kopi t"));
        QCOMPARE(w.shownProducts(), QStringList{QStringLiteral("Kopi TUBRUK")});
        // The query is not trimmed: a trailing blank matches nothing here.
        QTest::keyClicks(search, QStringLiteral("ubruk "));
        // keyClicks appends to what the box already holds, so the query is now "kopi tubruk " with
        // the blank at its end. The name has no blank there, so even the product it spells out
        // drops away.
        QCOMPARE(w.shownProducts(), QStringList{});
        // A product of another category is not found.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("teh"));
        QVERIFY(w.shownProducts().isEmpty());

        // An empty result swaps the grid's current page for the label instead of showing a blank
        // list.
        QCOMPARE(w.screen->productGrid()->currentWidget()->objectName(), QStringLiteral("noProductsLabel"));
        // Choosing its category keeps the search text.
        w.chooseCategory(QStringLiteral("Non-Kopi"));
        QCOMPARE(w.screen->state().selectedCategoryId, QStringLiteral("2"));
        QCOMPARE(search->text(), QStringLiteral("teh"));
        QCOMPARE(w.shownProducts(), QStringList{QStringLiteral("Es Teh Manis")});
    }

    // Cards are reachable by keyboard: Enter on the current card adds it.
    void keyboardAddsTheCurrentCard()
    {
        // Row 1 is chosen on purpose: it is "Kopi TUBRUK", which is added without a dialog in this
        // world, so the cart can be checked straight after the key press. Row 0, "Kopi Susu", has
        // two variants and would open the options dialog instead.
        PosWorld w;
        QVERIFY(w.open());
        QListView *view = w.screen->productGrid()->view();
        view->setFocus();
        view->setCurrentIndex(w.screen->productGrid()->model()->index(1));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(w.screen->state().cart->itemCount(), 1);
        QCOMPARE(w.screen->state().cart->cartItems().first().first.product()->name,
                 QStringLiteral("Kopi TUBRUK"));
    }

    // The rows fit one column for each full 160 pixels, held between 2 and 6. For example, 799 /
    // 160 gives 4 and 960 / 160 gives 6, while 319 would give 1 and is raised to 2, and 3000 would
    // give 18 and is cut to 6. The widths 319 and 799 sit one pixel below a step, where a rounding
    // change would show.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 100 << 2;
        QTest::newRow("319") << 319 << 2;
        QTest::newRow("480") << 480 << 3;
        QTest::newRow("799") << 799 << 4;
        QTest::newRow("960") << 960 << 6;
        QTest::newRow("very wide") << 3000 << 6;
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The column count depends on the width alone, so it is checked as a static function
        // without opening a window.
        QCOMPARE(ProductGrid::columnsFor(width), columns);
    }

    void compactAndWideLayouts()
    {
        // Starts narrow and then widens the same page, since the move of the widgets from one
        // layout to the other is the part that can go wrong, not just each layout by itself.
        PosWorld w;
        QVERIFY(w.open(QSize(500, 700)));
        QVERIFY(w.screen->isCompact());
        QVERIFY(w.find(QStringLiteral("orderTitle"))->isVisible());
        QVERIFY(w.find(QStringLiteral("compactScroll"))->isVisible());
        QVERIFY(!w.find(QStringLiteral("wideRow"))->isVisible());
        // The compact column reaches the bottom of the page.
        QWidget *scroll = w.find(QStringLiteral("compactScroll"));
        // The bottom edge of the scroll area is mapped into the page's coordinates and may end at
        // most 16 pixels above the page's own bottom. On a page 700 high that means 684 or lower.
        // The check is repeated for a while because the layout settles through events after the
        // window appears, and a failure prints both numbers.
        QTRY_VERIFY2(scroll->mapTo(w.screen.get(), QPoint(0, scroll->height())).y() >=
                         w.screen->height() - 16,
                     qPrintable(QStringLiteral("%1 of %2")
                                    .arg(scroll->mapTo(w.screen.get(), QPoint(0, scroll->height())).y())
                                    .arg(w.screen->height())));
        // The switch back to the wide layout is driven by the resize and its events, so
        // isCompact() is polled rather than read once.
        w.screen->resize(1000, 800);
        QTRY_VERIFY(!w.screen->isCompact());
        QVERIFY(!w.find(QStringLiteral("orderTitle"))->isVisible());
        // Fixed sizes of the wide layout: with a page 800 high the row is 600 high, and the search
        // box is 200 wide.
        QTRY_COMPARE(w.find(QStringLiteral("wideRow"))->height(), 600);
        QCOMPARE(w.find(QStringLiteral("searchEdit"))->width(), 200);
        // The cards stay usable after the move.
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QCOMPARE(w.screen->state().cart->itemCount(), 1);
    }

    // A cart line in a panel too narrow for its price and its buttons side by side keeps the whole unit
    // price in sight: the buttons go under it.
    void cartLinePriceIsNeverClipped()
    {
        // Uses a tile on a bare panel instead of the whole page, so the width can be set to the
        // exact range in which price and buttons no longer fit side by side.
        auto product = std::make_shared<ProductModel>();
        product->id = QStringLiteral("9");
        product->name = QStringLiteral("Kopi TUBRUK");
        CartService cart;
        cart.addToCart(product, 10000, QStringLiteral("pns"));
        QWidget panel;
        auto *column = new QVBoxLayout(&panel);
        // A panel given less than the line asks for, as a narrow window gives it.
        column->setSizeConstraint(QLayout::SetNoConstraint);
        // The callback does nothing because no button is pressed here; the test is about geometry
        // alone. The panel, a local, owns the tile as its parent.
        auto *tile = new CartItemTile(
            cart.cartItems().first().first, 12, [](const CartItem &, int) {}, &panel);
        column->addWidget(tile);
        column->addStretch(1);
        auto *price = tile->findChild<QLabel *>(QStringLiteral("cartItemPrice"));
        auto *amount = tile->findChild<QLabel *>(QStringLiteral("cartItemAmount"));
        QVERIFY(price && amount);
        // The width is measured from the label's own font and text, so the test does not depend on
        // the fonts installed on the machine.
        const int needed = price->fontMetrics().horizontalAdvance(price->text());
        // Room for the price and the amount, not for the buttons beside them.
        panel.resize(needed + amount->fontMetrics().horizontalAdvance(amount->text()) + 40, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The label shows its whole text when its contents are at least as wide as the measured
        // text. The layout is applied by events after show(), hence the repeated check.
        QTRY_VERIFY2(
            price->contentsRect().width() >= needed,
            qPrintable(QStringLiteral("%1 of %2 pixels").arg(price->contentsRect().width()).arg(needed)));
        auto *minus = tile->findChild<QWidget *>(QStringLiteral("minusButton"));
        // Both positions are mapped into the tile. The top of the button must be level with or
        // below the bottom of the price, which proves the buttons moved under it rather than
        // overlapping it.
        QVERIFY(minus->mapTo(tile, QPoint(0, 0)).y() >= price->mapTo(tile, QPoint(0, price->height())).y());
    }

    // At 800 x 600 a product card draws nothing outside itself, whatever the name's length, and shows the
    // lowest of the product's prices.
    void productCardsAt800x600()
    {
        PosWorld w;
        QVERIFY(w.open(QSize(800, 600)));
        ProductGrid *grid = w.screen->productGrid();
        auto *delegate = qobject_cast<ProductCardDelegate *>(grid->view()->itemDelegate());
        QVERIFY(delegate);
        const int row = int(w.shownProducts().indexOf(QStringLiteral("Kopi Susu")));
        // "Kopi Susu" is sold at 18000 and 16000, with the dearer variant first, so the role must
        // give the minimum and not the first price.
        QCOMPARE(grid->model()->index(row).data(ProductListModel::PriceRole).toDouble(), 16000.0);

        // Read before any painting: the lambda below calls setTileSize on the grid's own delegate,
        // so afterwards tileSize() would return whatever was painted last.
        const QSize shown = delegate->tileSize();
        // Paints one card onto a transparent image with a margin of 20 pixels on every side, so
        // that any stroke beyond the card lands on pixels that can be inspected. A tile of 110 x
        // 116 gives an image of 150 x 156 with the card at 20,20. With priced set, the product
        // gets two variants, the dearer first; without it there are none, and the rest of the card
        // is the same.
        const auto paintCard = [&](const QString &name, bool priced, QSize tile) {
            const QRect card(QPoint(20, 20), tile);
            auto product = std::make_shared<ProductModel>();
            product->name = name;
            if (priced)
                product->variants = {ProductVariant{QStringLiteral("1"), QStringLiteral("Besar"), 21000, {}},
                                     ProductVariant{QStringLiteral("2"), QStringLiteral("Kecil"), 18000, {}}};
            ProductListModel model;
            model.setProducts({product});
            QImage image(tile + QSize(40, 40), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            delegate->setTileSize(tile);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(grid->view());
            option.rect = card;
            delegate->paint(&painter, option, model.index(0));
            return image;
        };
        const QString longName = QStringLiteral(
            "Es Kopi Susu Gula Aren Dengan Krim Keju Asin, Boba Hitam Dan Ekstra Dua Shot Espresso Arabika");
        // The cards of this window, and the smallest cards of a narrow one.
        for (const QSize tile : {shown, QSize(110, 116)}) {
            const QRect card(QPoint(20, 20), tile);
            // Two kinds of long name: one with blanks, where the text can wrap, and 120 letters W
            // in a row, which offer no blank to break at and are about as wide as letters get.
            for (const QString &name : {longName, QString(120, u'W')}) {
                const QImage image = paintCard(name, true, tile);
                // The scan stays in the test function and not in the lambda, because QFAIL ends
                // the function it stands in with a plain return, and the lambda must return an
                // image. Any pixel that is not fully transparent outside the card counts as a
                // failure, including faint edges from smoothing.
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (!card.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                            QFAIL(qPrintable(QStringLiteral("%1 drawn at %2,%3 outside %4x%5")
                                                 .arg(name.left(12))
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(tile.width())
                                                 .arg(tile.height())));
            }
        }
        // The price shows in the lower part of the card.
        const QRect lowerPart(20, 20 + shown.height() * 3 / 4, shown.width(), shown.height() / 4);
        // Compares the lowest quarter of two cards that differ in nothing but the variants. If the
        // price were cut off or drawn higher up, both crops would be equal. This check avoids
        // comparing with a stored picture, which would depend on fonts.
        QVERIFY(paintCard(QStringLiteral("Kopi"), true, shown).copy(lowerPart) !=
                paintCard(QStringLiteral("Kopi"), false, shown).copy(lowerPart));
    }

    // A stored catalogue shows before the server steps end; the cashier's category stays after the reload,
    // and lines added meanwhile keep the discount records loaded first.
    void localCatalogueFirstThenReload()
    {
        // The reload must still be running while the cashier picks a category and adds a line, and
        // must then finish under the test's eyes. The stored menu, the delayed answer and the spy
        // on menuLoaded serve that.
        PosWorld w(memberDiscount());
        // The till was used before: the menu is stored.
        run(w.db.syncDiscountsFromServer());
        run(w.db.syncMenuFromServer());
        fake::Response slow = fake::Response::json(testMenu());
        // Long enough for the steps up to the first added line to finish before the server's menu
        // arrives. If those steps grow slower, the check that menuLoaded has not fired yet is the
        // one that fails.
        slow.delayMs = 800;
        w.server.setResponse("/api_get/getMenu", slow);
        // The false lets open() return while the reload is still going on; the page must then
        // already be out of its loading state, fed from the stored catalogue.
        QVERIFY(w.open(QSize(1200, 800), false));
        QSignalSpy loaded(w.screen.get(), &OrderContent::menuLoaded);
        QVERIFY(!w.screen->state().isLoading);
        QCOMPARE(w.screen->state().selectedCategoryId, QStringLiteral("1"));
        w.chooseCategory(QStringLiteral("Non-Kopi"));
        // Keeps hold of the record loaded first, to compare with it once the reload has replaced
        // the screen's list.
        const DiscountRef first = w.screen->state().discounts.first();
        QVERIFY(w.tap(QStringLiteral("Es Teh Manis")));
        auto *dialog = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(dialog);
        dialog->findChild<QComboBox *>(QStringLiteral("itemDiscountCombo"))->setCurrentIndex(1);
        pressIn(dialog, "addToCartButton");
        QTRY_COMPARE(w.screen->state().cart->itemCount(), 1);
        // Guards the test's premise: everything above took place before the reload ended. Without
        // it the test could pass without ever exercising a reload.
        QVERIFY(loaded.isEmpty());

        QVERIFY(loaded.wait(10000));
        QCOMPARE(w.screen->state().selectedCategoryId, QStringLiteral("2"));
        // The reload creates new records for the same server discounts, so the two references
        // differ even though they describe the same discount. The line in the cart must keep the
        // one it was added with.
        QVERIFY(w.screen->state().discounts.first() != first);
        QCOMPARE(w.screen->state().cart->cartItems().first().first.discount(), first);
        QVERIFY(w.tap(QStringLiteral("Es Teh Manis")));
        dialog = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(dialog);
        dialog->findChild<QComboBox *>(QStringLiteral("itemDiscountCombo"))->setCurrentIndex(1);
        pressIn(dialog, "addToCartButton");
        QTRY_COMPARE(w.screen->state().cart->itemCount(), 2);
        // Same product and same discount by content, yet two lines of one each instead of one line
        // of two: the first carries the old discount record and the second the new one, and the
        // cart does not merge them.
        QCOMPARE(w.screen->state().cart->cartItems().size(), 2);
    }

    // Names from the server are shown as they are, never as markup or mnemonics.
    void namesArePlainText()
    {
        // The menu must be set before open(), which loads it. Its names hold both a tag and an
        // ampersand, the two things a Qt widget may interpret on its own.
        PosWorld w;
        w.server.setMenuJson(QByteArrayLiteral(R"({"1":{"menu_ID":"1","menu_NAME":"<b>Roti</b> & Co",
 "0":{"category_ID":"1","category_NAME":"Roti & Kue","menu_pricelist_ID":"101","menu_pricelist_PRICE":"5000","variant_ID":"1","variant_NAME":"Biasa","variant_CODE":"b"}}})"));
        QVERIFY(w.open());
        auto *chip = w.find<QPushButton>(QStringLiteral("categoryChip"));
        // A button takes a single & as the mark of a keyboard shortcut and hides it. Doubling it
        // is how Qt is told to draw one, so "Roti && Kue" appears as "Roti & Kue".
        QCOMPARE(chip->text(), QStringLiteral("Roti && Kue"));
        QVERIFY(w.tap(QStringLiteral("<b>Roti</b> & Co")));
        auto *name = w.find<QLabel>(QStringLiteral("cartItemName"));
        // A label needs no doubling here, but its format must be set to plain text: left to detect
        // the format itself, Qt would take the <b> for markup and show bold text without the tags.
        QCOMPARE(name->text(), QStringLiteral("<b>Roti</b> & Co"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // ---- cart panel and held orders ----

    void cartPanelButtonsMinusAndClear()
    {
        // Follows the panel from empty to filled and back twice, once by counting the quantity
        // down and once with the Clear button. The three action buttons must be enabled exactly
        // while there is something in the cart.
        PosWorld w;
        QVERIFY(w.open());
        QCOMPARE(w.value("noItemsLabel"), QStringLiteral("No items added"));
        for (const char *name : {"holdOrderButton", "checkoutButton", "clearButton"})
            QVERIFY(!w.button(name)->isEnabled());
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        for (const char *name : {"holdOrderButton", "checkoutButton", "clearButton"})
            QVERIFY(w.button(name)->isEnabled());
        // isVisibleTo asks whether the widget would show within the screen, so the answer reflects
        // what the panel hid and not whether the window itself is on display.
        QVERIFY(!w.find(QStringLiteral("noItemsLabel"))->isVisibleTo(w.screen.get()));
        // The text ends in "X " because the quantity follows in a label of its own,
        // cartItemQuantity.
        QCOMPARE(w.value("cartItemPrice"), QStringLiteral("10.000 X "));
        QVERIFY(!w.find(QStringLiteral("itemDiscountsValue"))->isVisibleTo(w.screen.get()));
        QVERIFY(!w.find(QStringLiteral("orderDiscountValue"))->isVisibleTo(w.screen.get()));
        // The buttons are looked up again for each click instead of being kept in a variable, so
        // the test does not rely on the panel keeping the same tile widget after a change.
        QTest::mouseClick(w.find<QToolButton>(QStringLiteral("plusButton")), Qt::LeftButton);
        QTRY_COMPARE(w.value("cartItemQuantity"), QStringLiteral("2"));
        QCOMPARE(w.value("cartItemAmount"), QStringLiteral("20.000"));
        QCOMPARE(w.value("totalValue"), QStringLiteral("20.000"));
        QTest::mouseClick(w.find<QToolButton>(QStringLiteral("minusButton")), Qt::LeftButton);
        // The quantity goes from 2 to 1 to 0, and reaching 0 removes the line altogether; no line
        // with quantity 0 remains.
        QTest::mouseClick(w.find<QToolButton>(QStringLiteral("minusButton")), Qt::LeftButton);
        QVERIFY(w.screen->state().cart->isEmpty());
        QCOMPARE(w.value("totalValue"), QStringLiteral("0"));
        QVERIFY(!w.button("checkoutButton")->isEnabled());

        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("clearButton"), Qt::LeftButton);
        QVERIFY(w.screen->state().cart->isEmpty());
        QCOMPARE(w.noticeText(), QStringLiteral("Cart cleared."));
    }

    // The name is trimmed before it is judged. "  Budi " is stored as "Budi", whereas three blanks
    // leave nothing, and an order without a name is not stored.
    void holdOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("with a name") << "  Budi " << true;
        QTest::newRow("blank name") << "   " << false;
    }
    void holdOrder()
    {
        // Both rows share the steps up to the last key press and then part: the blank name returns
        // early after checking that nothing was lost or stored.
        QFETCH(QString, name);
        QFETCH(bool, saved);
        PosWorld w;
        QVERIFY(w.open());
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("holdOrderButton"), Qt::LeftButton);
        auto *dialog = waitDialog(QStringLiteral("holdOrderDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Hold Order"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("holdCustomerNameEdit")), name);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("holdNoteEdit")),
                         QStringLiteral(" meja 4 "));
        // Enter in the name goes on to the note; Enter in the note saves as "Save Pending" does.
        QApplication::setActiveWindow(dialog);
        // A widget has keyboard focus only while its window is the active one. Without this wait
        // QApplication::focusWidget() below could be null or belong to another window.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("holdCustomerNameEdit"));
        nameEdit->setFocus();
        QTest::keyClick(nameEdit, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("holdNoteEdit")));
        // This is the keypad's Enter, while the name field above got the main Return key, so the
        // two fields between them cover both keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        // A blank name closes the dialog without a stored order, and the cart still holds its two
        // items, so the cashier can try again.
        if (!saved) {
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 0);
            QCOMPARE(w.screen->state().cart->itemCount(), 2);
            return;
        }
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
        QCOMPARE(w.noticeText(), QStringLiteral("Order saved for later payment."));
        const auto rows = w.db.select(QStringLiteral("SELECT * FROM cafe_transaction"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first()
                    .value(QStringLiteral("transaction_CODE"))
                    .toString()
                    .startsWith(QStringLiteral("HOLD")));
        // In these tests a held order is stored with status 2 and a paid one with status 4.
        QCOMPARE(rows.first().value(QStringLiteral("transaction_status_ID")).toInt(), 2);
        QCOMPARE(rows.first().value(QStringLiteral("transaction_CUSTOMER_NAME")).toString(),
                 QStringLiteral("Budi"));
        QCOMPARE(rows.first().value(QStringLiteral("transaction_NOTE")).toString(), QStringLiteral("meja 4"));
        // One row is stored per unit sold, not per cart line: the two taps made a single line with
        // quantity 2, and it becomes two rows here. A held order has no payment rows yet.
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_menu_order")), 2);
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_payment")), 0);
        // The upload runs on its own afterwards.
        QTRY_COMPARE(w.server.postRequests("save_transaction").size(), 1);
    }

    // ---- checkout ----

    void completedCheckoutIsStoredAndPrinted()
    {
        PosWorld w;
        // The paper width is changed in the stored profile before the page opens. It is checked at
        // two ends: the receipt text gets a rule of 48 characters, and the recording printer is
        // handed the size 80.
        StoreProfileModel wide = DatabaseService().getStoreProfile();
        wide.paperSize = 80;
        DatabaseService().updateStoreProfile(wide);
        QVERIFY(w.open());
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        // 25000 is given for a total of 20000, split over two methods, so that the handling of
        // change can be seen in the stored payments below.
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("QRIS:5000"), QStringLiteral("Cash:20000")});
        QDialog *receipt = receiptDialog();
        QVERIFY(receipt);
        QCOMPARE(receipt->windowTitle(), QStringLiteral("RECEIPT"));
        QVERIFY(!receipt->findChild<QLabel *>(QStringLiteral("receiptIcon"))->pixmap().isNull());
        const QString text =
            receipt->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))->toPlainText();
        QVERIFY_CONTAINS(text, QString(48, u'='));
        // The marker for a section break is meant for the printer. It must be gone from the text
        // on screen but still be in the printed job, which is checked further down.
        QVERIFY_EXCLUDES(text, QStringLiteral("[SECTION_BREAK]"));
        QVERIFY_CONTAINS(text, QStringLiteral("Kasir Satu"));
        // The cart stays until the receipt closes.
        QCOMPARE(w.screen->state().cart->itemCount(), 2);

        const auto tx = w.db.select(QStringLiteral("SELECT * FROM cafe_transaction"));
        QCOMPARE(tx.size(), 1);
        const QString code = tx.first().value(QStringLiteral("transaction_CODE")).toString();
        // Paid sales start with "HI", held orders with "HOLD", so the prefix tells the two apart.
        QVERIFY(code.startsWith(QStringLiteral("HI")));
        QVERIFY_CONTAINS(text, code);
        QCOMPARE(tx.first().value(QStringLiteral("transaction_status_ID")).toInt(), 4);
        QCOMPARE(tx.first().value(QStringLiteral("transaction_GRAND_TOTAL")).toDouble(), 20000.0);
        // The change comes off the cash: 5000 + 20000 - 20000 = 5000 change, so cash is stored as
        // 20000 - 5000 = 15000 and QRIS stays at 5000. The stored payments thus add up to the
        // grand total, not to the money handed over.
        const auto pays =
            w.db.select(QStringLiteral("SELECT transaction_payment_NOMINAL AS n FROM "
                                       "cafe_transaction_payment ORDER BY transaction_payment_ID"));
        QCOMPARE(pays.size(), 2);
        QCOMPARE(pays.at(0).value(QStringLiteral("n")).toDouble(), 5000.0);
        QCOMPARE(pays.at(1).value(QStringLiteral("n")).toDouble(), 15000.0);
        // The upload was awaited before the receipt.
        QCOMPARE(w.server.postRequests("save_transaction").size(), 1);

        // "Bluetooth" keeps the receipt open; "Print" prints and closes it.
        pressIn(receipt, "bluetoothButton");
        // Printing runs asynchronously, so the job is waited for. Afterwards the receipt and the
        // cart must both still be there, because this button does not end the sale.
        QTRY_COMPARE(w.printer->bluetoothJobs.size(), 1);
        QVERIFY(receipt->isVisible());
        QCOMPARE(w.screen->state().cart->itemCount(), 2);
        pressIn(receipt, "printButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
        // Both print paths get the same text, so the PDF job is compared with the recorded
        // Bluetooth job rather than with a copy of the receipt.
        QCOMPARE(w.printer->pdfJobs, QStringList{w.printer->bluetoothJobs.first()});
        QCOMPARE(w.printer->pdfPaperSizes, QList<qint64>{80});
        QVERIFY_CONTAINS(w.printer->pdfJobs.first(), QStringLiteral("[SECTION_BREAK]"));
        QCOMPARE(w.noticeText(), QStringLiteral("Checkout complete. Order cleared."));
        QVERIFY(!w.screen->state().isProcessing);
    }

    // With a counter printer that has a drawer, a sale paid partly in cash opens the drawer as it is stored,
    // though its receipt is never printed; a sale paid without cash does not.
    void cashSaleOpensTheDrawerWithoutAPrint()
    {
        // The two sales run in a fixed order, the one without cash first, so that a drawer pulse
        // wrongly sent for it would reach the printer ahead of the right one. Both receipts are
        // closed with "Done", which leaves the drawer as the one reason to contact the printer.
        PosWorld w;
        FakeNetworkPrinter fake;
        CounterPrinterModel counter;
        counter.kind = CounterPrinterModel::Kind::Network;
        counter.host = QStringLiteral("127.0.0.1");
        // The fake printer listens on a port of its own, so the port is read from it instead of
        // being fixed. The printer must be saved before the first sale.
        counter.port = fake.port();
        counter.drawer = CounterPrinterModel::Drawer::Pin2;
        DatabaseService().saveCounterPrinter(counter);
        QVERIFY(w.open());
        for (const QStringList &payments :
             {QStringList{QStringLiteral("QRIS:10000")},
              QStringList{QStringLiteral("QRIS:5000"), QStringLiteral("Cash:5000")}}) {
            QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
            QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
            completeCheckout(QStringLiteral("Sari"), payments);
            QDialog *receipt = receiptDialog();
            QVERIFY(receipt);
            pressIn(receipt, "doneButton");
            QTRY_VERIFY(w.screen->state().cart->isEmpty());
        }
        // One connection only, the cash sale's: counter jobs run in turn, so a pulse for the first sale
        // would have come first.
        QTRY_VERIFY(fake.closedByTill);
        QCOMPARE(fake.connections, 1);
        // The whole stream is compared, so anything printed besides the pulse would fail the test.
        // fromHex skips the blank in the literal, and turning both sides back into spaced hex
        // makes a mismatch readable.
        QCOMPARE(fake.printed.toHex(' '), QByteArray::fromHex("1b40 1b700032fa").toHex(' '));
        QCOMPARE(w.printer->pdfJobs, QStringList());
    }

    void receiptPrintFailureKeepsItOpenAndCancelCloses()
    {
        PosWorld w;
        QVERIFY(w.open());
        // Makes the recording printer report a failure; the sale itself is stored as usual before
        // the receipt opens.
        w.printer->failPrint = true;
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
        QDialog *receipt = receiptDialog();
        QVERIFY(receipt);
        // The signal is named as a string because the receipt is held as a plain QDialog, which
        // has no printFinished of its own; Qt resolves it at run time from the real class.
        QSignalSpy printed(receipt, SIGNAL(printFinished()));
        pressIn(receipt, "printButton");
        QTRY_COMPARE(printed.count(), 1);
        // printFinished also comes after a failed print, and the receipt must then stay open so
        // the cashier can try again. "Done" still ends the sale with the usual notice, since it is
        // stored whether or not paper came out.
        QVERIFY(receipt->isVisible());
        QCOMPARE(w.screen->state().cart->itemCount(), 1);
        pressIn(receipt, "doneButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
        QCOMPARE(w.noticeText(), QStringLiteral("Checkout complete. Order cleared."));
    }

    // The dialog's "Return", the receipt's "RETURN:" and the stored change agree.
    void mixedPaymentChangeAgrees()
    {
        PosWorld w;
        QVERIFY(w.open());
        w.chooseCategory(QStringLiteral("Non-Kopi"));
        QVERIFY(w.tap(QStringLiteral("Es Teh Manis")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        // The last argument leaves the dialog filled in but not confirmed, so its "Return" value
        // can be read first; the button is then pressed by hand below.
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("QRIS:30000"), QStringLiteral("Cash:30000")},
                         false);
        auto *dialog = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("returnValue"))->text(),
                 QStringLiteral("10.000"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("completeButton")), Qt::LeftButton);
        QDialog *receipt = receiptDialog();
        QVERIFY(receipt);
        const QString text =
            receipt->findChild<QPlainTextEdit *>(QStringLiteral("receiptText"))->toPlainText();
        // The blanks are part of the check: they set the amount at the right end of the receipt's
        // line.
        QVERIFY_CONTAINS(text, QStringLiteral("RETURN:                   10.000"));
        const double stored =
            w.db.scalar(
                    QStringLiteral("SELECT SUM(transaction_payment_NOMINAL) FROM cafe_transaction_payment"))
                .toDouble();
        // The change is worked out from the payments: 30000 + 30000 = 60000 is handed over, 50000
        // is stored, and 10000 remains. It must match the 10.000 shown in the dialog and on the
        // receipt.
        QCOMPARE(60000.0 - stored, 10000.0);
        pressIn(receipt, "doneButton");
    }

    void checkoutErrorWhenTheSaveFails()
    {
        // Uses the product without variants again: it can be put in the cart at price 0, but a
        // sale of it cannot be stored, which gives a failure inside the save itself.
        PosWorld w;
        QVERIFY(w.open());
        auto bare = std::make_shared<ProductModel>();
        bare->id = QStringLiteral("99");
        bare->name = QStringLiteral("Air Putih");
        bare->categoryId = QStringLiteral("1");
        w.screen->addToCart(bare);
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {});
        auto *error = waitDialog<QMessageBox>(QStringLiteral("checkoutErrorDialog"));
        QVERIFY(error);
        QCOMPARE(error->windowTitle(), QStringLiteral("Checkout Error"));
        QVERIFY(error->text().startsWith(QStringLiteral("An error occurred: ")));
        // A failed save must leave no part of the order behind and must not cost the cashier the
        // cart.
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 0);
        QCOMPARE(w.screen->state().cart->itemCount(), 1);
        // The page is released while the message is still open: the box is accepted after this
        // check, not before it.
        QTRY_VERIFY(!w.screen->state().isProcessing);
        error->accept();
    }

    void cancelledCheckoutKeepsCartAndDiscount()
    {
        // With discounts loaded the add goes through the options dialog. Its combo is left alone,
        // so the line has no discount of its own and the order discount is the one thing that
        // lowers the total.
        PosWorld w(memberDiscount());
        QVERIFY(w.open());
        w.screen->addToCart(w.product(QStringLiteral("Kopi TUBRUK")));
        auto *options = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(options);
        pressIn(options, "addToCartButton");
        QTRY_COMPARE(w.screen->state().cart->itemCount(), 1);
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        auto *dialog = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        QVERIFY(dialog);
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("appliedDiscountCombo"));
        combo->setCurrentIndex(1);
        // Changing the index in code does not emit activated(), which Qt sends for a choice made
        // by the user. It is emitted by hand so the dialog takes the discount as if the cashier
        // had picked it.
        emit combo->activated(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!w.screen->state().isProcessing);
        // The chosen discount is kept on the cart although the dialog was cancelled: 10% of 10.000
        // shows as -1.000 in the panel, and no order is stored. Opening the checkout again
        // therefore starts from the same discount.
        QCOMPARE(w.screen->state().cart->orderDiscount, w.screen->state().discounts.first());
        QCOMPARE(w.value("orderDiscountValueLabel"), QStringLiteral("Discount (10.0%)"));
        QCOMPARE(w.value("orderDiscountValue"), QStringLiteral("-1.000"));
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 0);
        // Clear drops it with the lines.
        QTest::mouseClick(w.button("clearButton"), Qt::LeftButton);
        QVERIFY(!w.screen->state().cart->orderDiscount);
        QVERIFY(!w.find(QStringLiteral("orderDiscountValue"))->isVisibleTo(w.screen.get()));
    }

    void freeOrderWithoutPayment()
    {
        // A 100% order discount brings 10000 down to 0. With nothing left to pay, the checkout
        // must accept an empty list of payments, store the sale as paid with status 4 and write no
        // payment row.
        PosWorld w(memberDiscount());
        QVERIFY(w.open());
        w.screen->addToCart(w.product(QStringLiteral("Kopi TUBRUK")));
        auto *options = waitDialog(QStringLiteral("itemOptionsDialog"));
        QVERIFY(options);
        pressIn(options, "addToCartButton");
        QTRY_COMPARE(w.screen->state().cart->itemCount(), 1);
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        auto *dialog = waitDialog<CheckoutDialog>(QStringLiteral("checkoutDialog"));
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("appliedDiscountCombo"));
        combo->setCurrentIndex(2); // Owner, 100 %
        emit combo->activated(2);
        completeCheckout(QStringLiteral("Pemilik"), {});
        QDialog *receipt = receiptDialog();
        QVERIFY(receipt);
        QCOMPARE(w.scalar(QStringLiteral("SELECT transaction_status_ID FROM cafe_transaction")), 4);
        QCOMPARE(w.scalar(QStringLiteral("SELECT transaction_GRAND_TOTAL FROM cafe_transaction")), 0);
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_payment")), 0);
        pressIn(receipt, "doneButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
    }

    void serverUnreachableStillCompletes()
    {
        PosWorld w;
        QVERIFY(w.open());
        // Switched after open(), so the menu still loads from the working server and the sale
        // alone meets the dead one.
        w.useDeadServer();
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
        QDialog *receipt = receiptDialog();
        QVERIFY(receipt);
        // The sale is complete for the cashier, but stays marked as not yet uploaded, so that a
        // later sync can still find it.
        QCOMPARE(w.scalar(QStringLiteral("SELECT is_synced FROM cafe_transaction")), 0);
        pressIn(receipt, "doneButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
    }

    // While a checkout runs, a second Checkout, taps and cart commands change nothing; leaving the page
    // then neither crashes nor loses the sale, and the sold cart is emptied.
    void busyCheckoutIgnoresCommandsAndSurvivesLeaving()
    {
        // The checkout is held at its upload on purpose, so every command can be tried in that gap
        // and the page can then be destroyed in the middle of it.
        PosWorld w;
        QVERIFY(w.open());
        fake::Response slow = fake::Response::json(QByteArrayLiteral(R"({"status":"success"})"));
        slow.delayMs = 1500;
        w.server.setPostResponse("save_transaction", slow);
        // The wait allowed for the upload must be longer than the server's delay of 1500 ms. With
        // a shorter one the receipt would open and the page would no longer be in the state tested
        // here.
        w.screen->setUploadWait(std::chrono::milliseconds(10000));
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
        // Once the server has the request, the sale is already stored and the checkout is waiting
        // for the answer. That is the moment the commands below must fall into.
        QTRY_VERIFY(!w.server.postRequests("save_transaction").isEmpty());
        QVERIFY(w.screen->state().isProcessing);

        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.find<QToolButton>(QStringLiteral("plusButton")), Qt::LeftButton);
        QTest::mouseClick(w.button("clearButton"), Qt::LeftButton);
        QTest::mouseClick(w.button("holdOrderButton"), Qt::LeftButton);
        // Proving that a dialog does not appear takes a short wait. The second one can be shorter,
        // as the first has already given the event loop time to open either dialog.
        QVERIFY(!waitDialog(QStringLiteral("checkoutDialog"), 200));
        QVERIFY(!waitDialog(QStringLiteral("holdOrderDialog"), 50));
        QCOMPARE(w.screen->state().cart->itemCount(), 1);

        // The cart outlives the page (the session keeps it for the page's next opening): the stored sale
        // leaves it empty all the same.
        const std::shared_ptr<CartService> cart = w.screen->state().cart;
        w.screen.reset(); // the cashier leaves the page
        // At once, not when the upload wait ends: an order page opened now must not offer the sold lines.
        QVERIFY(cart->isEmpty());
        // Lets events already queued by the page's destruction run before the sync state is
        // polled. The limit of 5 s then leaves room for the server's 1.5 s.
        QTest::qWait(0);
        QTRY_VERIFY_WITH_TIMEOUT(!DatabaseService::isSyncing(), 5000);
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 1);
        // One order row with one item row: the taps and the plus button pressed during the
        // checkout did not slip into the stored sale.
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_menu_order")), 1);
        QTRY_VERIFY(cart->isEmpty());
    }

    // A failure after the save: one sale stored, the cashier told its code, the cart cleared, and a second
    // Checkout stores nothing.
    void failureAfterTheSaveNamesTheStoredSale()
    {
        // The delay opens a gap between storing the sale and building its receipt, in which the
        // test can break the store profile.
        PosWorld w;
        QVERIFY(w.open());
        fake::Response slow = fake::Response::json(QByteArrayLiteral(R"({"status":"success"})"));
        slow.delayMs = 300;
        w.server.setPostResponse("save_transaction", slow);
        QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
        // The store profile cannot be read once the sale is stored.
        QTRY_VERIFY(!w.server.postRequests("save_transaction").isEmpty());
        // The request at the server proves that the sale is stored. Renaming the table now makes
        // the next read of the profile fail, and with it the receipt but not the save.
        w.db.exec(QStringLiteral("ALTER TABLE store_profile RENAME TO store_profile_gone"));
        auto *message = waitDialog<QMessageBox>(QStringLiteral("receiptErrorDialog"));
        QVERIFY(message);
        // The message must name the code actually stored, so the cashier can find the sale again.
        // The general checkout error must not appear, since it would suggest that nothing was sold
        // and invite a second sale.
        const QString code =
            w.db.scalar(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction")).toString();
        QVERIFY_CONTAINS(message->text(), code);
        QVERIFY(!waitDialog(QStringLiteral("checkoutErrorDialog"), 50));
        QTRY_VERIFY(w.screen->state().cart->isEmpty());
        QVERIFY(!w.screen->state().isProcessing);
        message->accept();
        // The cart is empty by now, so this click must not open a dialog or store a second order.
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        QVERIFY(!waitDialog(QStringLiteral("checkoutDialog"), 200));
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 1);
        // The table gets its name back, so anything that still reads the profile before this world
        // ends finds it.
        w.db.exec(QStringLiteral("ALTER TABLE store_profile_gone RENAME TO store_profile"));
    }

    // A server that takes its time does not keep the cashier from the receipt, and every sale reaches it
    // exactly once.
    void slowServerDoesNotHoldTheReceipt()
    {
        // Two times work against each other here: the server needs 4000 ms for an answer, but the
        // checkout waits 300 ms for it at most and then goes on to the receipt.
        PosWorld w;
        QVERIFY(w.open());
        fake::Response slow = fake::Response::json(QByteArrayLiteral(R"({"status":"success"})"));
        slow.delayMs = 4000;
        w.server.setPostResponse("save_transaction", slow);
        w.screen->setUploadWait(std::chrono::milliseconds(300));
        QStringList codes;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
            completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:10000")});
            QDialog *receipt = receiptDialog();
            QVERIFY(receipt);
            // The limit lies between the two: well above 300 ms plus the time to fill in the
            // dialog, and below the 4000 ms that waiting for the server would take. The measured
            // time is printed on failure.
            QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
            pressIn(receipt, "doneButton");
            QTRY_VERIFY(w.screen->state().cart->isEmpty());
        }
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 3);
        // The sales stored while the first upload waits go in the one after it: three answers of 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(!DatabaseService::isSyncing(), 15000);
        // Takes the slow answer away, then syncs once more. This run would send any sale left
        // over, and it would also expose a sale that is sent a second time although the server
        // already has it.
        w.server.clearResponses();
        run(DatabaseService().syncOrdersToServer());
        QMap<QString, int> perCode;
        // Counts for each stored code how many requests carry it. A request may hold several
        // sales, so every code is looked for in every request. The quotes around the code keep one
        // that is the start of a longer one from matching it.
        for (const fake::Request &r : w.server.postRequests("save_transaction")) {
            const QString data = r.formValue(QStringLiteral("transaction_data"));
            const auto rows = w.db.select(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction"));
            for (const QVariantMap &row : rows) {
                const QString code = row.value(QStringLiteral("transaction_CODE")).toString();
                if (data.contains(QLatin1Char('"') + code + QLatin1Char('"')))
                    ++perCode[code];
            }
        }
        // A sale that was never sent would be missing from the map and not show up with count 0,
        // so the number of codes is checked before the counts.
        QCOMPARE(perCode.size(), 3);
        for (auto it = perCode.cbegin(); it != perCode.cend(); ++it)
            QCOMPARE(it.value(), 1);
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1")), 3);
    }

    // Two orders made in the same millisecond: the second takes the next free number.
    void codeClashTakesTheNextNumber()
    {
        PosWorld w;
        // The clock stands still at a time whose last three digits are 123, so both orders ask for
        // the same code. The guard is declared after the clock and therefore destroyed before it,
        // so the clock outlives its use.
        FixedClock clock(TimePoint(std::chrono::milliseconds(1741338000123LL)));
        ClockGuard guard(clock);
        QVERIFY(w.open());
        for (int i = 0; i < 2; ++i) {
            QVERIFY(w.tap(QStringLiteral("Kopi TUBRUK")));
            QTest::mouseClick(w.button("holdOrderButton"), Qt::LeftButton);
            auto *dialog = waitDialog(QStringLiteral("holdOrderDialog"));
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("holdCustomerNameEdit")),
                             QStringLiteral("Budi"));
            pressIn(dialog, "savePendingButton");
            QTRY_VERIFY(w.screen->state().cart->isEmpty());
        }
        const auto rows = w.db.select(
            QStringLiteral("SELECT transaction_CODE AS c FROM cafe_transaction ORDER BY transaction_ID"));
        QCOMPARE(rows.size(), 2);
        // The day is formatted from local time, as the code itself is, so the expected text holds
        // in any time zone.
        const QString day = dates::toLocalDateTime(clock.now()).toString(QStringLiteral("ddMM"));
        // The code is the prefix, day and month, then the milliseconds. The first order gets 123;
        // the second finds that taken and moves on to 124 instead of failing or overwriting the
        // first.
        QCOMPARE(rows.at(0).value(QStringLiteral("c")).toString(),
                 QStringLiteral("HOLD") + day + QStringLiteral("123"));
        QCOMPARE(rows.at(1).value(QStringLiteral("c")).toString(),
                 QStringLiteral("HOLD") + day + QStringLiteral("124"));
    }

    // ---- shifts ----

    // With no shift open, Checkout and Hold first ask for the opening cash: cancelling sells nothing and
    // keeps the cart; opening lets the sale go on, and each sale is recorded in the shift it was made in.
    void firstSaleOfAShiftOpensOne()
    {
        PosWorld w;
        // Must be set before open(). The other tests leave it alone and sell without being asked
        // for opening cash.
        w.openShift = false;
        QVERIFY(w.open());
        w.screen->addToCart(w.product(QStringLiteral("Kopi TUBRUK")));
        QTRY_COMPARE(w.screen->state().cart->itemCount(), 1);

        // Both buttons are tried against the same cart, as each leads to its own flow. After a
        // cancel neither the checkout nor the hold dialog may follow, and the page must be free
        // again, or the second round could not start.
        for (const char *button : {"checkoutButton", "holdOrderButton"}) {
            QTest::mouseClick(w.button(button), Qt::LeftButton);
            auto *prompt = waitDialog(QStringLiteral("openShiftDialog"));
            QVERIFY2(prompt, button);
            pressIn(prompt, "cashCancelButton");
            QTRY_VERIFY(!prompt->isVisible());
            QVERIFY(!waitDialog(QStringLiteral("checkoutDialog"), 200));
            QVERIFY(!waitDialog(QStringLiteral("holdOrderDialog"), 200));
            QCOMPARE(w.screen->state().cart->itemCount(), 1);
            QVERIFY(!w.screen->state().isProcessing);
        }
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")), 0);
        // A cancelled prompt must not leave a shift behind either; the one opened below is then
        // the first and the single one.
        QCOMPARE(w.scalar(QStringLiteral("SELECT COUNT(*) FROM till_shift")), 0);

        // Opened from the hold: the hold goes on at once.
        QTest::mouseClick(w.button("holdOrderButton"), Qt::LeftButton);
        auto *prompt = waitDialog(QStringLiteral("openShiftDialog"));
        QVERIFY(prompt);
        // The confirm button follows the text: "15x" is not an amount and disables it. The field
        // is cleared before the next try because keyClicks adds to what is there.
        auto *confirm = prompt->findChild<QPushButton *>(QStringLiteral("cashConfirmButton"));
        QTest::keyClicks(prompt->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit")),
                         QStringLiteral("15x"));
        QVERIFY(!confirm->isEnabled());
        prompt->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit"))->clear();
        QTest::keyClicks(prompt->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit")),
                         QStringLiteral("150.000"));
        // The dot in "150.000" separates thousands, so the opening cash must be stored as 150000
        // and not as 150.
        QTest::mouseClick(confirm, Qt::LeftButton);
        auto *hold = waitDialog(QStringLiteral("holdOrderDialog"));
        QVERIFY(hold);
        QTest::keyClicks(hold->findChild<QLineEdit *>(QStringLiteral("holdCustomerNameEdit")),
                         QStringLiteral("Budi"));
        pressIn(hold, "savePendingButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());

        // The next sale finds the shift open and asks nothing.
        w.screen->addToCart(w.product(QStringLiteral("Kopi TUBRUK")));
        // If the page asked for a shift again, the checkout dialog would not come up and the sale
        // could not be completed.
        QTest::mouseClick(w.button("checkoutButton"), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("Cash:50000")});
        auto *receipt = receiptDialog();
        QVERIFY(receipt);
        pressIn(receipt, "doneButton");
        QTRY_VERIFY(w.screen->state().cart->isEmpty());

        const auto shifts = w.db.select(QStringLiteral("SELECT opening_cash, opened_by FROM till_shift"));
        QCOMPARE(shifts.size(), 1);
        QCOMPARE(shifts.first().value(QStringLiteral("opening_cash")).toDouble(), 150000.0);
        QCOMPARE(shifts.first().value(QStringLiteral("opened_by")).toString(), QStringLiteral("Kasir Satu"));
        // Joins each shift entry with its order and writes the two as event:status, in the order
        // recorded. The hold comes first with status 2 and the paid sale second with status 4,
        // both in the one shift.
        const auto events =
            w.db.select(QStringLiteral("SELECT o.event || ':' || t.transaction_status_ID AS e FROM "
                                       "till_shift_order o JOIN cafe_transaction t "
                                       "ON t.transaction_ID = o.transaction_id ORDER BY o.id"));
        QStringList seen;
        for (const QVariantMap &row : events)
            seen << row.value(QStringLiteral("e")).toString();
        QCOMPARE(seen, (QStringList{QStringLiteral("hold:2"), QStringLiteral("sale:4")}));
    }
};

// Supplies main() with the application object that widgets need and runs every test slot. The moc
// output is included below because the class with Q_OBJECT is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestOrderContent)
#include "test_order_content.moc"
