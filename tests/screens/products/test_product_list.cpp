// Products and categories: the filter chips, the product cards, the product and category dialogs, both
// deletions, and a product made here sold at the till.

#include "support/backoffice_fixture.h"
#include "support/compare.h"
#include "support/saved_orders.h"
#include "support/test_db.h"

#include "screens/products/product_dialog.h"
#include "screens/order/item_options_dialog.h"
#include "screens/products/product_list_content.h"
#include "services/cart_service.h"
#include "utils/json_util.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace selvane;
using namespace selvane::test;

namespace {
using Products = Section<ProductListContent>;

// The clock value most tests run on. Ids are made from the clock, so with this value a new product
// gets "prod_1736400000000" and a new category "cat_1736400000000", and the tests can compare them
// literally.
const TimePoint kNow = TimePoint(std::chrono::milliseconds(1736400000000));

// Asks the database anew on each call, so a test compares the page with what is stored at that
// moment rather than with the lists the page has loaded.
QList<ProductModel> products() { return DatabaseService().getProducts(); }

// Returns a copy of the first product whose name matches exactly, or nullopt. It has to be a copy:
// the list walked here is a temporary that is gone once the function returns.
std::optional<ProductModel> productNamed(const QString &name)
{
    for (const ProductModel &p : products())
        if (p.name == name)
            return p;
    return std::nullopt;
}

// Reads the names from the widgets set on the list's items, in list order, so it reports what is
// on screen and not what the page holds in memory. Every item must have a card with a
// "productName" label, as neither pointer is checked.
QStringList cardNames(Products &s)
{
    QStringList names;
    auto *list = s.find<QListWidget>(QStringLiteral("productList"));
    for (int i = 0; i < list->count(); ++i)
        names << list->itemWidget(list->item(i))->findChild<QLabel *>(QStringLiteral("productName"))->text();
    return names;
}

// All cards share one object name, so the right one is told by its "productId" property. Gives
// nullptr when no card has the id. Tests ask for the card again after a save instead of keeping
// the pointer across a reload.
QWidget *card(Products &s, const QString &productId)
{
    for (QWidget *w : s.window.findChildren<QWidget *>(QStringLiteral("productCard")))
        if (w->property("productId").toString() == productId)
            return w;
    return nullptr;
}

// The category id is part of the chip's object name, and the button to click sits inside the chip.
// Null means there is no such chip, which lets a test wait for a new one with
// QTRY_VERIFY(chip(...)).
QPushButton *chip(Products &s, const QString &categoryId)
{
    QWidget *c = s.find(QStringLiteral("categoryChip_") + categoryId);
    return c ? c->findChild<QPushButton *>(QStringLiteral("categoryChipButton")) : nullptr;
}

// findChildren also returns hidden widgets, so a removed row must really have left the dialog for
// the count to drop. Tests index the result by position and rely on it following the order in
// which the rows were added.
QList<QWidget *> variantRows(QDialog *dialog)
{
    return dialog->findChildren<QWidget *>(QStringLiteral("variantRow"));
}

// Callers also use this on rows that already hold text, so each field must end up with just the
// new value: an empty code has to clear a code typed earlier.
void fillRow(QWidget *row, const QString &name, const QString &price, const QString &code)
{
    type(row, QStringLiteral("variantNameEdit"), name);
    type(row, QStringLiteral("priceEdit"), price);
    type(row, QStringLiteral("codeEdit"), code);
}

// Collects one text per row for the named field, which may be a line edit or a label. A label that
// is itself hidden counts as an empty text, so a row without an error compares as "". isHidden()
// is used because isVisible() would also be false when only a parent is not shown.
QStringList rowTexts(QDialog *dialog, const QString &field)
{
    QStringList texts;
    for (QWidget *row : variantRows(dialog)) {
        if (auto *edit = row->findChild<QLineEdit *>(field))
            texts << edit->text();
        else if (auto *label = row->findChild<QLabel *>(field))
            texts << (label->isHidden() ? QString() : label->text());
    }
    return texts;
}

// Opens the product dialog for a new product, fills it and presses "Tambah".
QDialog *fillNewProduct(Products &s, const QString &name, const QString &price, const QString &code = {})
{
    QTest::mouseClick(s.find(QStringLiteral("addProductButton")), Qt::LeftButton);
    QDialog *dialog = openDialog();
    // Callers that go on to use the dialog check for this null, so a dialog that failed to open is
    // reported as a test failure and not as a crash.
    if (!dialog)
        return nullptr;
    type(dialog, QStringLiteral("productNameEdit"), name);
    // A new product starts with a single variant row, so these names are unique in the dialog.
    // With further rows the fields have to be reached through variantRows().
    type(dialog, QStringLiteral("priceEdit"), price);
    type(dialog, QStringLiteral("codeEdit"), code);
    // By the time this returns the dialog may have closed, if the save was accepted, or may still
    // be open with an error. Callers tell the two apart by isVisible().
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")), Qt::LeftButton);
    return dialog;
}
} // namespace

// Every test except priceTexts builds its own Products page, drives it through widgets found by
// object name, and then compares the cards, dialogs and notices with what DatabaseService has
// stored. Results that may arrive after the click are awaited with the QTRY_ macros, while plain
// checks follow where the state must already hold. QtTest runs the private slots in order and
// feeds each "_data" slot's rows to the test of the same name.
class TestProductList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priceTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("field");
        // The field shows a price as the till writes amounts, which is how it reads one back.
        QTest::newRow("15000") << 15000.0 << QStringLiteral("Rp 15.000") << QStringLiteral("15.000");
        QTest::newRow("1234567") << 1234567.0 << QStringLiteral("Rp 1.234.567")
                                 << QStringLiteral("1.234.567");
        // The two texts differ on purpose: a card rounds to whole rupiah, so 999.5 reads "Rp
        // 1.000", while the field keeps the fraction as "999,5". A rounded field would change the
        // price as soon as an untouched product was saved.
        QTest::newRow("999.5") << 999.5 << QStringLiteral("Rp 1.000") << QStringLiteral("999,5");
        QTest::newRow("500") << 500.0 << QStringLiteral("Rp 500") << QStringLiteral("500");
    }

    void priceTexts()
    {
        QFETCH(double, price);
        QFETCH(QString, card);
        QFETCH(QString, field);
        // Both are static functions, so this test needs neither a page nor a dialog.
        QCOMPARE(ProductListContent::priceLabel(price), card);
        QCOMPARE(ProductDialog::priceText(price), field);
    }

    void listsSeedMenuWithChips()
    {
        Products s;
        QVERIFY(s.exposed);
        QVERIFY(s.find(QStringLiteral("categoryFilter"))->isVisible());
        QVERIFY(s.find<QPushButton>(QStringLiteral("categoryChipAll"))->isChecked());
        // Compares counts with the database instead of a fixed number, so the seed menu can grow
        // without breaking this test.
        QCOMPARE(cardNames(s).size(), products().size());
        // Choosing a chip filters, choosing it again keeps it; only the selected chip offers deletion.
        click(chip(s, QStringLiteral("cat2")));
        click(chip(s, QStringLiteral("cat2")));
        QVERIFY(chip(s, QStringLiteral("cat2"))->isChecked());
        QVERIFY(!s.find<QPushButton>(QStringLiteral("categoryChipAll"))->isChecked());
        for (const ProductModel &p : s.content->filteredProducts())
            QCOMPARE(p.categoryId, QStringLiteral("cat2"));
        QVERIFY(s.find(QStringLiteral("categoryChip_cat2"))
                    ->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton"))
                    ->isVisible());
        QVERIFY(!s.find(QStringLiteral("categoryChip_cat1"))
                     ->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton"))
                     ->isVisible());
        click(s.find(QStringLiteral("categoryChipAll")));
        QCOMPARE(cardNames(s).size(), products().size());
    }

    // Many categories wrap onto further rows inside the page's width instead of widening the window; a
    // label is shown as it is stored, "&" included.
    void manyCategoryChipsWrap()
    {
        // The callback stores the 24 categories before the page reads them, so their chips are
        // there without a call to loadData().
        Products s([] {
            DatabaseService db;
            for (int i = 0; i < 24; ++i)
                db.insertCategory(CategoryModel{QStringLiteral("wide%1").arg(i),
                                                QStringLiteral("Minuman & Kudapan %1").arg(i)});
        });
        QVERIFY(s.exposed);
        s.window.resize(600, 700);
        // The window system may apply a resize later, so the width is awaited before anything is
        // measured against it.
        QTRY_COMPARE(s.window.width(), 600);
        // If the chips sat in one row, their widths would add up in the minimum size and the
        // window could not be made this narrow. The hint is printed on failure to show how far off
        // it is.
        QVERIFY2(s.window.minimumSizeHint().width() <= 600,
                 qPrintable(QString::number(s.window.minimumSizeHint().width())));
        QWidget *area = s.find(QStringLiteral("categoryChips"));
        QTRY_VERIFY(area->width() <= 600);
        // Chips in the same row share a y position, so the number of distinct values is the number
        // of rows.
        QSet<int> rows;
        for (int i = 0; i < 24; ++i) {
            QWidget *c = s.find(QStringLiteral("categoryChip_wide%1").arg(i));
            QVERIFY(c && c->isVisible());
            // right() is the last pixel inside the chip, x + width - 1. A chip at x 500 that is
            // 100 wide has right() 599 and just fits an area of 600, hence the strict comparison.
            QVERIFY2(c->geometry().right() < area->width(), qPrintable(QString::number(i)));
            rows.insert(c->y());
        }
        QVERIFY2(rows.size() > 3, qPrintable(QString::number(rows.size())));
        // In button text a single "&" marks the next character as a shortcut and is not drawn. The
        // page has to double it for the stored "Minuman & Kudapan 3" to appear with its ampersand.
        QCOMPARE(chip(s, QStringLiteral("wide3"))->text(), QStringLiteral("Minuman && Kudapan 3"));
        // Chips still choose their category after the wrap.
        click(chip(s, QStringLiteral("wide23")));
        QVERIFY(chip(s, QStringLiteral("wide23"))->isChecked());
    }

    // Names from the server's menu or typed here are shown as they are written, markup included: on the
    // product cards, the chips and the deletion questions.
    void outsideNamesAreShownAsWritten()
    {
        Products s([] {
            DatabaseService db;
            db.insertCategory(CategoryModel{QStringLiteral("kue"), QStringLiteral("<b>Kue</b>")});
            db.insertCategory(CategoryModel{QStringLiteral("kosong"), QStringLiteral("<u>Kosong</u>")});
            // The product goes into "kue" and leaves "kosong" empty, because a category that still
            // holds products is refused before the deletion question is asked.
            db.insertProduct(ProductModel{
                QStringLiteral("pk"),
                QStringLiteral("<i>Kopi</i>"),
                QStringLiteral("kue"),
                {{QStringLiteral("71"), QStringLiteral("Reguler"), 9000, QStringLiteral("KOPI")}}});
        });
        QWidget *c = card(s, QStringLiteral("pk"));
        QVERIFY(c);
        auto *name = c->findChild<QLabel *>(QStringLiteral("productName"));
        QCOMPARE(name->text(), QStringLiteral("<i>Kopi</i>"));
        // text() returns the same string whether the label draws it plainly or as rich text, so
        // comparing it is not enough to show that the tags stay visible.
        QVERIFY(drawnAsWritten(name));
        auto *category = c->findChild<QLabel *>(QStringLiteral("productCategory"));
        QCOMPARE(category->text(), QStringLiteral("<b>Kue</b>"));
        QVERIFY(drawnAsWritten(category));
        // A push button does not interpret markup, so for the chips the text alone is enough.
        QCOMPARE(chip(s, QStringLiteral("kue"))->text(), QStringLiteral("<b>Kue</b>"));

        click(c->findChild<QToolButton *>(QStringLiteral("deleteProductButton")));
        // A QPointer turns null if the dialog is deleted on closing, so the wait further down
        // works whether the closed dialog is destroyed or only hidden.
        QPointer<QDialog> confirm = openDialog();
        QVERIFY(confirm);
        auto *question = confirm->findChild<QLabel *>(QStringLiteral("confirmText"));
        QCOMPARE(question->text(), QStringLiteral("Hapus produk \"<i>Kopi</i>\"?"));
        QVERIFY(drawnAsWritten(question));
        click(confirm->findChild<QPushButton *>(QStringLiteral("confirmCancelButton")));
        QTRY_VERIFY(!confirm || !confirm->isVisible());

        // The chip has to be selected first, since only the selected one shows its delete button.
        click(chip(s, QStringLiteral("kosong")));
        click(s.find(QStringLiteral("categoryChip_kosong"))
                  ->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton")));
        confirm = openDialog();
        QVERIFY(confirm);
        question = confirm->findChild<QLabel *>(QStringLiteral("confirmText"));
        // Only the start is compared, as the question for a category goes on with a sentence about
        // its products.
        QVERIFY(question->text().startsWith(QStringLiteral("Hapus kategori \"<u>Kosong</u>\"?")));
        QVERIFY(drawnAsWritten(question));
        click(confirm->findChild<QPushButton *>(QStringLiteral("confirmCancelButton")));
        QTRY_VERIFY(!confirm || !confirm->isVisible());
    }

    void noCategories()
    {
        // Deleting the categories leaves the products stored, so there is still a card whose edit
        // button can be tried.
        Products s;
        DatabaseService db;
        for (const CategoryModel &c : db.getCategories())
            db.deleteCategory(c.id);
        // The rows were deleted behind the page's back through a separate DatabaseService, so the
        // page has to read them again before it can notice.
        s.content->loadData();
        QVERIFY(!s.find(QStringLiteral("categoryFilter"))->isVisible());
        click(s.find(QStringLiteral("addProductButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Silakan tambah kategori terlebih dahulu"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Warning);
        // The warning takes the place of the dialog: without a category there would be nothing to
        // choose in it.
        QVERIFY(!QApplication::activeModalWidget());
        // Adding and editing give the same warning. If the first one stayed up, the check after
        // the edit click would pass on the old text.
        Notice::find(s.content)->hide();
        QWidget *first = card(s, products().first().id);
        click(first->findChild<QToolButton *>(QStringLiteral("editProductButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Silakan tambah kategori terlebih dahulu"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each row pairs a typed price with the message it must give. A blank price counts as a
    // missing field, while anything typed that is not a positive amount is an invalid price.
    void refusedPrices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Harga tidak valid");
        QTest::newRow("zero") << QStringLiteral("0") << invalid;
        QTest::newRow("negative") << QStringLiteral("-5") << invalid;
        QTest::newRow("text") << QStringLiteral("abc") << invalid;
        QTest::newRow("infinite") << QStringLiteral("inf") << invalid;
        QTest::newRow("not a number") << QStringLiteral("nan") << invalid;
        QTest::newRow("exponent") << QStringLiteral("1e3") << invalid;
        // A point groups thousands: "15.5" is neither a grouped amount nor decimals after a comma.
        QTest::newRow("point decimals") << QStringLiteral("15.5") << invalid;
        // After the first point every group needs three digits: "1.234.567" is an amount, but the
        // "23" here is a group of two.
        QTest::newRow("short group") << QStringLiteral("1.23.567") << invalid;
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Semua field wajib diisi");
        QTest::newRow("empty") << QString() << QStringLiteral("Semua field wajib diisi");
    }

    void refusedPrices()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        Products s;
        const qsizetype before = products().size();
        QDialog *dialog = fillNewProduct(s, QStringLiteral("Teh"), price);
        QVERIFY(dialog);
        QTRY_COMPARE(s.notice(), message);
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        // A refused save must not cost the user any typing: the dialog stays open with its fields
        // as they were, and nothing is stored.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("productNameEdit"))->text(),
                 QStringLiteral("Teh"));
        QCOMPARE(products().size(), before);
        // The refused dialog is still open, so the test closes it before the page goes out of
        // scope.
        dialog->reject();
    }

    void addedProductGetsClockIdsAndNameCode()
    {
        // Clock, guard and page are destroyed in reverse order, so the clock outlives both the
        // guard that refers to it and the page. Keep this order of declaration.
        FixedClock clock(kNow);
        ClockGuard guard(clock);
        Products s;
        // Blanks around the name and the price are dropped. In the price the point groups
        // thousands and the comma starts the decimals, so " 18.500,5 " is stored as 18500.5.
        fillNewProduct(s, QStringLiteral("  Es Kopi Susu "), QStringLiteral(" 18.500,5 "));
        QTRY_VERIFY(cardNames(s).contains(QStringLiteral("Es Kopi Susu")));
        const auto added = productNamed(QStringLiteral("Es Kopi Susu"));
        QVERIFY(added);
        QCOMPARE(added->id, QStringLiteral("prod_1736400000000"));
        // The test picks no category, so the product lands in the one the dialog preselects.
        QCOMPARE(added->categoryId, QStringLiteral("cat1"));
        QCOMPARE(added->variants.size(), 1);
        const ProductVariant &v = added->variants.first();
        // The variant's id is the bare clock value without a prefix. It has to stay all digits
        // because an order's payload carries it as an integer, which productMadeHereSellsAtTheTill
        // checks.
        QCOMPARE(v.id, QStringLiteral("1736400000000"));
        QCOMPARE(v.name, QStringLiteral("Reguler"));
        QCOMPARE(v.price, 18500.5);
        // With the code left empty, one is made from the trimmed name: upper case, with dashes for
        // the spaces.
        QCOMPARE(v.code, QStringLiteral("ES-KOPI-SUSU"));
        QVERIFY_CONTAINS(cardNames(s), QStringLiteral("Es Kopi Susu"));
        // The card rounds the half up, 18500.5 to "Rp 18.501", while the stored price above keeps
        // it.
        QCOMPARE(card(s, added->id)->findChild<QLabel *>(QStringLiteral("productPrice"))->text(),
                 QStringLiteral("Rp 18.501"));
        QCOMPARE(s.notice(), QString()); // no server configured: nothing to warn about
    }

    void editKeepsFurtherVariants()
    {
        Products s;
        // The category "gone" does not exist, so this product also covers the case of a category
        // deleted while products still refer to it.
        ProductModel three{QStringLiteral("p3"),
                           QStringLiteral("Kopi Tiga"),
                           QStringLiteral("gone"),
                           {{QStringLiteral("31"), QStringLiteral("Small"), 18000, QStringLiteral("K-S")},
                            {QStringLiteral("32"), QStringLiteral("Medium"), 21000, QStringLiteral("K-M")},
                            {QStringLiteral("33"), QStringLiteral("Large"), 24000, QStringLiteral("K-L")}}};
        DatabaseService().insertProduct(three);
        // The product was stored after the page had loaded, so without this there would be no card
        // for it.
        s.content->loadData();
        QWidget *c = card(s, QStringLiteral("p3"));
        QVERIFY(c);
        QVERIFY(
            !c->findChild<QLabel *>(QStringLiteral("productCategory"))->isVisible()); // its category is gone
        click(c->findChild<QToolButton *>(QStringLiteral("editProductButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Produk"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("priceEdit"))->text(),
                 QStringLiteral("18.000"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("variantNameEdit"))->text(),
                 QStringLiteral("Small"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("codeEdit"))->text(), QStringLiteral("K-S"));
        // The stored category cannot be offered, so the combo stands on the first one. Saving then
        // moves the product from "gone" to "cat1", as checked below.
        QCOMPARE(
            dialog->findChild<QComboBox *>(QStringLiteral("productCategoryCombo"))->currentData().toString(),
            QStringLiteral("cat1"));
        // All three rows have a field of this name and the lookup takes the first, so only "Small"
        // changes, from 18000 to 19000.
        type(dialog, QStringLiteral("priceEdit"), QStringLiteral("19000"));
        type(dialog, QStringLiteral("productNameEdit"), QStringLiteral("Kopi Baru"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")));
        QTRY_VERIFY(cardNames(s).contains(QStringLiteral("Kopi Baru")));
        const auto saved = productNamed(QStringLiteral("Kopi Baru"));
        QVERIFY(saved);
        QCOMPARE(saved->id, QStringLiteral("p3"));
        QCOMPARE(saved->categoryId, QStringLiteral("cat1"));
        QCOMPARE(saved->variants.size(), 3);
        QCOMPARE(saved->variants.at(0).id, QStringLiteral("31"));
        QCOMPARE(saved->variants.at(0).price, 19000.0);
        // Comparing the whole variant as JSON covers every field that toMap() writes, so an edit
        // to the first size cannot quietly alter another one.
        QCOMPARE(json::dumpCompactText(saved->variants.at(1).toMap()),
                 json::dumpCompactText(three.variants.at(1).toMap()));
        QCOMPARE(json::dumpCompactText(saved->variants.at(2).toMap()),
                 json::dumpCompactText(three.variants.at(2).toMap()));
        QCOMPARE(products().last().id, QStringLiteral("p3")); // updated in place
    }

    // A product of several sizes: rows added, edited and removed, never fewer than one, saved with ids of
    // their own, read back, edited again in place, and offered as sizes at the till.
    void productWithSeveralVariants()
    {
        FixedClock clock(kNow);
        ClockGuard guard(clock);
        Products s;
        click(s.find(QStringLiteral("addProductButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(variantRows(dialog).size(), 1);
        QCOMPARE(rowTexts(dialog, QStringLiteral("variantNameEdit")), QStringList{QStringLiteral("Reguler")});
        // A product needs at least one variant, so the only row cannot be removed.
        QVERIFY(!variantRows(dialog)
                     .first()
                     ->findChild<QToolButton *>(QStringLiteral("removeVariantButton"))
                     ->isEnabled());
        type(dialog, QStringLiteral("productNameEdit"), QStringLiteral("Es Teh"));
        // An empty code is filled in on saving. The first row gets the product's name alone,
        // "ES-TEH", and a later row has its own name added, so "Large" becomes "ES-TEH-LARGE" and
        // the two do not clash.
        fillRow(variantRows(dialog).at(0), QStringLiteral("Small"), QStringLiteral("8000"), QString());
        for (int i = 0; i < 2; ++i)
            click(dialog->findChild<QPushButton *>(QStringLiteral("addVariantButton")));
        QCOMPARE(variantRows(dialog).size(), 3);
        fillRow(variantRows(dialog).at(1), QStringLiteral("Medium"), QStringLiteral("10000"),
                QStringLiteral("TEH-M"));
        // The blanks stay in the field while the dialog is open and are dropped only on saving:
        // the row still reads " Large " below, but "Large" is stored.
        fillRow(variantRows(dialog).at(2), QStringLiteral(" Large "), QStringLiteral("12000"), QString());
        // Takes out the middle row, which shows that the rows around it keep their texts and that
        // the typed "TEH-M" does not reach the database.
        click(variantRows(dialog).at(1)->findChild<QToolButton *>(QStringLiteral("removeVariantButton")));
        QCOMPARE(rowTexts(dialog, QStringLiteral("variantNameEdit")),
                 (QStringList{QStringLiteral("Small"), QStringLiteral(" Large ")}));
        // Titles follow the position and not the row: "Large" was the third row and becomes
        // "Varian 2" once "Medium" is gone.
        QCOMPARE(rowTexts(dialog, QStringLiteral("variantTitle")),
                 (QStringList{QStringLiteral("Varian 1"), QStringLiteral("Varian 2")}));
        click(dialog->findChild<QPushButton *>(QStringLiteral("addVariantButton")));
        fillRow(variantRows(dialog).at(2), QStringLiteral("Jumbo"), QStringLiteral("15.000,5"),
                QStringLiteral("TEH-J"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")));
        QTRY_VERIFY(cardNames(s).contains(QStringLiteral("Es Teh")));

        auto saved = productNamed(QStringLiteral("Es Teh"));
        QVERIFY(saved);
        // One text per variant: id, name, price and code.
        const auto rows = [](const ProductModel &p) {
            QStringList r;
            // The four-argument arg() replaces all places in one pass, so a "%1" inside a name or
            // code would not be taken for a placeholder.
            for (const ProductVariant &v : p.variants)
                r << QStringLiteral("%1 %2 %3 %4")
                         .arg(v.id, v.name, QString::number(v.price, 'f', 1), v.code);
            return r;
        };
        // Made within one millisecond: each new row steps past the ids already given.
        QCOMPARE(rows(*saved), (QStringList{QStringLiteral("1736400000000 Small 8000.0 ES-TEH"),
                                            QStringLiteral("1736400000001 Large 12000.0 ES-TEH-LARGE"),
                                            QStringLiteral("1736400000002 Jumbo 15000.5 TEH-J")}));
        // The card has room for one price and shows that of "Small", the first size.
        QCOMPARE(card(s, saved->id)->findChild<QLabel *>(QStringLiteral("productPrice"))->text(),
                 QStringLiteral("Rp 8.000"));

        // Edited again: every row shows its variant, one row changes, the others and every id stay.
        click(card(s, saved->id)->findChild<QToolButton *>(QStringLiteral("editProductButton")));
        dialog = openDialog();
        QVERIFY(dialog);
        // The fields show prices with grouped thousands and a decimal comma, the form the dialog
        // reads back, so rows left alone save the same amounts again.
        QCOMPARE(
            rowTexts(dialog, QStringLiteral("priceEdit")),
            (QStringList{QStringLiteral("8.000"), QStringLiteral("12.000"), QStringLiteral("15.000,5")}));
        QCOMPARE(
            rowTexts(dialog, QStringLiteral("codeEdit")),
            (QStringList{QStringLiteral("ES-TEH"), QStringLiteral("ES-TEH-LARGE"), QStringLiteral("TEH-J")}));
        fillRow(variantRows(dialog).at(1), QStringLiteral("Large"), QStringLiteral("13000"),
                QStringLiteral("TEH-L"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")));
        // Waits for the dialog to close and not for the card's name: "Es Teh" was already on the
        // page before this save, so waiting for it would pass at once.
        QTRY_VERIFY(!dialog->isVisible());
        const auto edited = productNamed(QStringLiteral("Es Teh"));
        QVERIFY(edited);
        QCOMPARE(edited->id, saved->id);
        QCOMPARE(rows(*edited), (QStringList{QStringLiteral("1736400000000 Small 8000.0 ES-TEH"),
                                             QStringLiteral("1736400000001 Large 13000.0 TEH-L"),
                                             QStringLiteral("1736400000002 Jumbo 15000.5 TEH-J")}));

        // The till offers the three sizes with their prices and sells the one picked.
        ItemOptionsDialog options(std::make_shared<const ProductModel>(*edited), {});
        QStringList offered;
        for (QRadioButton *r : options.findChildren<QRadioButton *>(QStringLiteral("variantRadio")))
            offered << r->text();
        QCOMPARE(offered, (QStringList{QStringLiteral("Small (8.000)"), QStringLiteral("Large (13.000)"),
                                       QStringLiteral("Jumbo (15.000,5)")}));
        // The dialog is never shown or run here. Checking the radio button and calling click()
        // work on hidden widgets, and choice() then holds the result.
        options.findChildren<QRadioButton *>(QStringLiteral("variantRadio")).at(2)->setChecked(true);
        options.findChild<QPushButton *>(QStringLiteral("addToCartButton"))->click();
        QVERIFY(options.choice());
        QCOMPARE(options.choice()->price, 15000.5);
        // The size carried into the cart is the variant's code, "TEH-J", and not its name "Jumbo".
        QCOMPARE(options.choice()->size, std::optional<QString>(QStringLiteral("TEH-J")));
    }

    // Each data row fills two variant rows and names the notice expected for the dialog as a
    // whole, along with one error text per row, where "" means that row is fine.
    void everyVariantRowIsValidated_data()
    {
        QTest::addColumn<QStringList>("first"); // name, price, code
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rowErrors");
        const QString required = QStringLiteral("Semua field wajib diisi");
        const QString invalid = QStringLiteral("Harga tidak valid");
        const QString sameCode = QStringLiteral("Kode produk tidak boleh sama");
        const QStringList good{QStringLiteral("Small"), QStringLiteral("8000"), QString()};
        QTest::newRow("second price text")
            << good << QStringList{QStringLiteral("Large"), QStringLiteral("abc"), QString()} << invalid
            << QStringList{QString(), invalid};
        QTest::newRow("second price zero")
            << good << QStringList{QStringLiteral("Large"), QStringLiteral("0"), QString()} << invalid
            << QStringList{QString(), invalid};
        QTest::newRow("second name blank")
            << good << QStringList{QStringLiteral("  "), QStringLiteral("9000"), QString()} << required
            << QStringList{QString(), required};
        QTest::newRow("second price empty")
            << good << QStringList{QStringLiteral("Large"), QString(), QString()} << required
            << QStringList{QString(), required};
        // The notice does not simply take the first row's error. Row one has a bad price and row
        // two lacks a name, and the missing field wins, while each row still shows its own error.
        QTest::newRow("a missing field is named before a bad price")
            << QStringList{QStringLiteral("Small"), QStringLiteral("-5"), QString()}
            << QStringList{QString(), QStringLiteral("9000"), QString()} << required
            << QStringList{invalid, required};
        // The clash is marked on the later row only; the first one to use the code stays without
        // an error.
        QTest::newRow("same code twice")
            << QStringList{QStringLiteral("Small"), QStringLiteral("8000"), QStringLiteral("TEH")}
            << QStringList{QStringLiteral("Large"), QStringLiteral("9000"), QStringLiteral("TEH")} << sameCode
            << QStringList{QString(), sameCode};
        // The product is called "Teh", so the first row's empty code becomes "TEH", the very code
        // typed in the second row. Made codes therefore have to be worked out before duplicates
        // are looked for.
        QTest::newRow("a typed code equal to a made one")
            << good << QStringList{QStringLiteral("Large"), QStringLiteral("9000"), QStringLiteral("TEH")}
            << sameCode << QStringList{QString(), sameCode};
    }

    void everyVariantRowIsValidated()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, message);
        QFETCH(QStringList, rowErrors);
        Products s;
        const qsizetype before = products().size();
        click(s.find(QStringLiteral("addProductButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        type(dialog, QStringLiteral("productNameEdit"), QStringLiteral("Teh"));
        // A new dialog has one row, so one click gives the two that the data describes.
        click(dialog->findChild<QPushButton *>(QStringLiteral("addVariantButton")));
        fillRow(variantRows(dialog).at(0), first.at(0), first.at(1), first.at(2));
        fillRow(variantRows(dialog).at(1), second.at(0), second.at(1), second.at(2));
        click(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")));
        QTRY_COMPARE(s.notice(), message);
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        QCOMPARE(rowTexts(dialog, QStringLiteral("variantError")), rowErrors);
        QVERIFY(dialog->isVisible());
        QCOMPARE(products().size(), before);
        // Mended, it saves.
        fillRow(variantRows(dialog).at(0), QStringLiteral("Small"), QStringLiteral("8000"), QString());
        // Both codes are cleared as well. "Teh" then yields "TEH" and "TEH-LARGE", which differ,
        // so the save goes through after any of the refusals above.
        fillRow(variantRows(dialog).at(1), QStringLiteral("Large"), QStringLiteral("9000"), QString());
        click(dialog->findChild<QPushButton *>(QStringLiteral("productSaveButton")));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(productNamed(QStringLiteral("Teh"))->variants.size(), 2);
    }

    // Enter in a dialog's last field does what its main button does; in an earlier field it does nothing.
    void enterInTheLastFieldSaves()
    {
        FixedClock clock(kNow);
        ClockGuard guard(clock);
        Products s;
        click(s.find(QStringLiteral("categoryButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        type(dialog, QStringLiteral("categoryNameEdit"), QStringLiteral("Kue"));
        // The category dialog has a single field, which is therefore also its last.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("categoryNameEdit")), Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(DatabaseService().getCategories().last().label, QStringLiteral("Kue"));

        const qsizetype before = products().size();
        click(s.find(QStringLiteral("addProductButton")));
        dialog = openDialog();
        QVERIFY(dialog);
        type(dialog, QStringLiteral("productNameEdit"), QStringLiteral("Roti"));
        // Push buttons in a QDialog are auto-default, so Enter in a line edit would normally press
        // one. Had that saved here, with the price still empty, the notice checked below would
        // show the missing-field error.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("productNameEdit")), Qt::Key_Return);
        type(dialog, QStringLiteral("priceEdit"), QStringLiteral("9000"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("priceEdit")), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(s.notice(), QString());
        QCOMPARE(products().size(), before);
        // The keypad's Enter is a different key from Return, which the category dialog was tried
        // with, and it has to save too. The code field is empty here, so a blank last field does
        // not stop it.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("codeEdit")), Qt::Key_Enter,
                        Qt::KeypadModifier);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(productNamed(QStringLiteral("Roti")));
    }

    void categoryDialogAndDeletions()
    {
        FixedClock clock(kNow);
        ClockGuard guard(clock);
        Products s;
        click(s.find(QStringLiteral("categoryButton")));
        QDialog *dialog = openDialog();
        QVERIFY(dialog);
        type(dialog, QStringLiteral("categoryNameEdit"), QStringLiteral("   "));
        click(dialog->findChild<QPushButton *>(QStringLiteral("categorySaveButton")));
        // A blank name is ignored without closing the dialog, so the same dialog is used for the
        // valid name next.
        QVERIFY(dialog->isVisible()); // nothing happens for an empty name
        type(dialog, QStringLiteral("categoryNameEdit"), QStringLiteral(" Kue "));
        click(dialog->findChild<QPushButton *>(QStringLiteral("categorySaveButton")));
        QTRY_VERIFY(chip(s, QStringLiteral("cat_1736400000000")));
        QCOMPARE(DatabaseService().getCategories().last().id, QStringLiteral("cat_1736400000000"));
        QCOMPARE(DatabaseService().getCategories().last().label, QStringLiteral("Kue"));

        // A category holding products is refused, with how many it holds.
        const QList<ProductModel> all = products();
        // The expected number is counted from the stored products, so the message is checked
        // against the real seed menu.
        const qsizetype held = std::count_if(all.begin(), all.end(), [](const ProductModel &p) {
            return p.categoryId == QLatin1String("cat1");
        });
        // Without a product in "cat1" the refusal would not be tested at all.
        QVERIFY(held > 0);
        click(chip(s, QStringLiteral("cat1")));
        click(s.find(QStringLiteral("categoryChip_cat1"))
                  ->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton")));
        QTRY_VERIFY(s.notice().contains(QStringLiteral("masih memiliki %1 produk").arg(held)));
        QCOMPARE(s.noticeKind(), Notice::Kind::Warning);
        QVERIFY(!QApplication::activeModalWidget());
        // The three seed categories and the new "Kue": the refused deletion removed none.
        QCOMPARE(DatabaseService().getCategories().size(), 4);

        // The empty selected one is deleted after confirming; the list stays filtered by its id.
        click(chip(s, QStringLiteral("cat_1736400000000")));
        QCOMPARE(s.find<QLabel>(QStringLiteral("emptyProductsTitle"))->text(),
                 QStringLiteral("Tidak ada produk di kategori ini"));
        click(s.find(QStringLiteral("categoryChip_cat_1736400000000"))
                  ->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton")));
        QDialog *confirm = openDialog();
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("Hapus kategori \"Kue\"? Produk di kategori ini tidak akan terhapus."));
        click(confirm->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton")));
        // The row leaves the database and the chip leaves the page in separate steps, so each is
        // awaited on its own.
        QTRY_COMPARE(DatabaseService().getCategories().size(), 3);
        QTRY_VERIFY(!s.find(QStringLiteral("categoryChip_cat_1736400000000")));
        // The page keeps the deleted category as its filter. That is why no chip is checked, not
        // even the one for all products, and why the list stays empty until another chip is
        // chosen.
        QCOMPARE(s.content->selectedCategory()->id, QStringLiteral("cat_1736400000000"));
        QVERIFY(s.find(QStringLiteral("emptyProducts"))->isVisible());
        QVERIFY(!s.find<QPushButton>(QStringLiteral("categoryChipAll"))->isChecked());
        for (const QString &id : {QStringLiteral("cat1"), QStringLiteral("cat2"), QStringLiteral("cat3")})
            QVERIFY(!chip(s, id)->isChecked());
        click(s.find(QStringLiteral("categoryChipAll")));
        QCOMPARE(cardNames(s).size(), products().size());
    }

    void deleteProductAfterConfirming()
    {
        Products s;
        const ProductModel first = products().first();
        // The first pass cancels and the second confirms, on the same product. The card is looked
        // up in each pass, so no pointer is kept from one to the next.
        for (bool yes : {false, true}) {
            click(card(s, first.id)->findChild<QToolButton *>(QStringLiteral("deleteProductButton")));
            QDialog *confirm = openDialog();
            QVERIFY(confirm);
            QCOMPARE(confirm->windowTitle(), QStringLiteral("Hapus Produk"));
            QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
                     QStringLiteral("Hapus produk \"") + first.name + QStringLiteral("\"?"));
            click(confirm->findChild<QPushButton *>(yes ? QStringLiteral("confirmDeleteButton")
                                                        : QStringLiteral("confirmCancelButton")));
            QTRY_VERIFY(!confirm->isVisible());
            // The product must still be there after cancelling and be gone after confirming, hence
            // the comparison with !yes. It is looked up by name, so no other product may share
            // that name.
            QTRY_COMPARE(productNamed(first.name).has_value(), !yes);
        }
        QTRY_VERIFY(!cardNames(s).contains(first.name));
    }

    void serverMenuIsAnnounced()
    {
        // Built before the variable is set, so this page knows of no server and serves as the
        // counterexample for the note at the end.
        Products s;
        // The callback runs before the page is built, so the page already finds a server
        // configured when it decides whether to show the note.
        Products withServer([] { qputenv("SELVANE_SERVER_URL", "http://127.0.0.1:9"); });
        QCOMPARE(withServer.find<QLabel>(QStringLiteral("serverMenuNote"))->text(),
                 QStringLiteral("Menu diambil dari server toko: setiap sinkronisasi menu (setiap kali "
                                "Dashboard dimuat atau halaman Order dibuka) mengganti perubahan lokal."));
        // The product is still saved locally although the menu belongs to the server, so the
        // notice is a warning and not an error.
        QDialog *dialog = fillNewProduct(withServer, QStringLiteral("Roti"), QStringLiteral("9000"));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(withServer.notice().contains(QStringLiteral("mengganti perubahan lokal")));
        QCOMPARE(withServer.noticeKind(), Notice::Kind::Warning);
        // The environment belongs to the whole process, so a value left behind would give the
        // pages of later tests a server as well.
        qunsetenv("SELVANE_SERVER_URL");
        QVERIFY(!s.find(QStringLiteral("serverMenuNote")));
    }

    // With a store server set, a reload that fails after a save still shows its red error: the orange
    // reminder about the server's menu does not cover it.
    void failedReloadIsNotHiddenByTheServerReminder()
    {
        Products withServer([] { qputenv("SELVANE_SERVER_URL", "http://127.0.0.1:9"); });
        // A category without a label makes reading the categories fail. It is stored after the
        // page has loaded, so the first load succeeds and only the reload after the save runs into
        // it.
        test::Db().exec(QStringLiteral("INSERT INTO categories (id, label) VALUES ('broken', NULL)"));
        QDialog *dialog = fillNewProduct(withServer, QStringLiteral("Roti"), QStringLiteral("9000"));
        QTRY_VERIFY(!dialog->isVisible());
        // The save itself went through: the failed reload does not undo it.
        QVERIFY(productNamed(QStringLiteral("Roti")));
        // Only the prefix is compared, since the rest depends on the error. The notice is printed
        // on failure, so that a reminder shown in its place can be recognised.
        QTRY_VERIFY2(withServer.notice().startsWith(QStringLiteral("Error loading data: ")),
                     qPrintable(withServer.notice()));
        QCOMPARE(withServer.noticeKind(), Notice::Kind::Error);
        qunsetenv("SELVANE_SERVER_URL");
    }

    void productMadeHereSellsAtTheTill()
    {
        // Uses the present time, in whole seconds, in place of kNow, because the sale is later
        // looked for in today's summary.
        FixedClock clock(TimePoint(std::chrono::seconds(QDateTime::currentSecsSinceEpoch())));
        ClockGuard guard(clock);
        Products s;
        QDialog *dialog = fillNewProduct(s, QStringLiteral("Roti Bakar"), QStringLiteral("15000"));
        QTRY_VERIFY(!dialog->isVisible());
        const auto roti = productNamed(QStringLiteral("Roti Bakar"));
        QVERIFY(roti);
        DatabaseService db;
        CartService cart;
        // Passes the variant's code as the size, the same value that ItemOptionsDialog gives as
        // its choice.
        cart.addToCart(std::make_shared<const ProductModel>(*roti), 15000, roti->variants.first().code);
        test::saveOrder(db, QStringLiteral("HI0101123456"), cart, QStringLiteral("Ani"),
                        {Payment{QStringLiteral("Cash"), 15000.0}}, std::nullopt, QStringLiteral("4"));
        // The order saved just above is the newest, so the last transaction is the one to inspect.
        const qint64 id = *db.getLastTransactionId();
        const QList<OrderEntry> history = db.getOrderHistory();
        QCOMPARE(history.first().items.first().value(QStringLiteral("product_name")).toString(),
                 QStringLiteral("Roti Bakar"));
        // The summary may list other products too, so the loop looks for one entry with this name
        // and a quantity of exactly 1.
        bool counted = false;
        for (const ProductSales &p : db.getTodaysSalesSummary().popularProducts)
            counted = counted || (p.name == QLatin1String("Roti Bakar") && p.quantity == 1);
        QVERIFY(counted);
        // Kept as a copy because the reference taken from it below needs something that lives
        // until the end of the test.
        const Json items = db.transactionPayload(id)["items"];
        QCOMPARE(items.size(), size_t(1));
        // The payload needs the variant's id as a JSON integer although the model keeps it as
        // text. A product made here can be sold only because its variant ids are plain digits; an
        // id such as "prod_1" could not be sent this way.
        const Json &variant = items[0]["transaction_menu_order_pricelist_ID"];
        QVERIFY2(variant.is_number_integer(), variant.dump().c_str());
        // Turned back into text for the comparison, which also shows that no digit was lost on the
        // way.
        QCOMPARE(QString::number(variant.get<qint64>()), roti->variants.first().id);
    }
};

// Creates the application object that widgets need and runs the test slots. The include after it
// brings in the meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(TestProductList)
#include "test_product_list.moc"
