#pragma once

// The order page on its own window, on the server fixture (a fresh store with the fake store server as the
// configured server) with a recording receipt printer.

#include "screens/order/cart_panel.h"
#include "screens/order/order_content.h"
#include "screens/order/product_grid.h"
#include "services/shift_service.h"
#include "support/run_task.h"
#include "support/server_fixture.h"
#include "support/widget_driver.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "widgets/receipt_printer.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace selvane::test {

// Records what the receipt dialog asked for; "Print" can be told to fail.
class RecordingPrinter : public ReceiptPrinter
{
public:
    QCoro::Task<> printPdf(QString receiptText, qint64 paperSize) override
    {
        pdfJobs << receiptText;
        pdfPaperSizes << paperSize;
        if (failPrint)
            throw Error(QStringLiteral("printer jammed"));
        co_return;
    }
    QCoro::Task<> printBluetooth(QString receiptText, QWidget *) override
    {
        bluetoothJobs << receiptText;
        co_return;
    }
    QStringList pdfJobs;
    QList<qint64> pdfPaperSizes;
    QStringList bluetoothJobs;
    bool failPrint = false;
};

// Kopi (category 1): "Kopi Susu" with two variants, "Kopi TUBRUK" with one. Non-Kopi (category 2):
// "Es Teh Manis" with one variant.
inline QByteArray testMenu()
{
    return QByteArrayLiteral(R"({
"1":{"menu_ID":"1","menu_NAME":"Kopi Susu",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"101","menu_pricelist_PRICE":"18.000","variant_ID":"1","variant_NAME":"Es","variant_CODE":"es"},
 "1":{"menu_pricelist_ID":"102","menu_pricelist_PRICE":"16.000","variant_ID":"2","variant_NAME":"Panas","variant_CODE":"pns"}},
"2":{"menu_ID":"2","menu_NAME":"Kopi TUBRUK",
 "0":{"category_ID":"1","category_NAME":"Kopi","menu_pricelist_ID":"201","menu_pricelist_PRICE":"10.000","variant_ID":"3","variant_NAME":"Panas","variant_CODE":"pns"}},
"3":{"menu_ID":"3","menu_NAME":"Es Teh Manis",
 "0":{"category_ID":"2","category_NAME":"Non-Kopi","menu_pricelist_ID":"301","menu_pricelist_PRICE":"50.000","variant_ID":"4","variant_NAME":"Reguler","variant_CODE":"reg"}}
})");
}

inline QByteArray memberDiscount()
{
    return QByteArrayLiteral(
        R"([{"discount_percentage_ID":"1","discount_percentage_NAME":"Member","discount_percentage_PERCENT":"10"},)"
        R"({"discount_percentage_ID":"2","discount_percentage_NAME":"Owner","discount_percentage_PERCENT":"100"}])");
}

class PosWorld : public ServerFixture
{
public:
    explicit PosWorld(const QByteArray &discounts = QByteArrayLiteral("[]"))
    {
        server.setMenuJson(testMenu());
        server.setDiscountsJson(discounts);
        signIn(cashier());
        Notice::setDuration(std::chrono::milliseconds(60000));
    }
    ~PosWorld() { screen.reset(); }

    // Opens the page and waits until loading has run all its steps.
    bool open(QSize size = QSize(1200, 800), bool waitLoaded = true)
    {
        // The till has pulled this server's menu before: the stored catalogue is the server's.
        run(db.syncMenuFromServer());
        if (openShift && !ShiftService().isOpen())
            ShiftService().open(0, QStringLiteral("Kasir Satu"));
        screen = std::make_unique<OrderContent>(printer);
        screen->setUploadWait(std::chrono::milliseconds(3000));
        QSignalSpy loaded(screen.get(), &OrderContent::menuLoaded);
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            return false;
        return !waitLoaded || loaded.wait(10000);
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return screen->findChild<T *>(name);
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(QString::fromLatin1(name)); }

    ProductRef product(const QString &name) const
    {
        for (const ProductRef &p : screen->state().products)
            if (p->name == name)
                return p;
        return nullptr;
    }
    // Taps the card of a product shown in the grid.
    bool tap(const QString &name)
    {
        ProductGrid *grid = screen->productGrid();
        const QList<ProductRef> &shown = grid->model()->products();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row)->name == name) {
                QListView *view = grid->view();
                view->scrollTo(grid->model()->index(row));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, grid->cardRect(row).center());
                return true;
            }
        }
        qWarning("no card %s among %s", qPrintable(name), qPrintable(shownProducts().join(u'|')));
        return false;
    }
    QStringList shownProducts() const
    {
        QStringList names;
        for (const ProductRef &p : screen->productGrid()->model()->products())
            names << p->name;
        return names;
    }
    void chooseCategory(const QString &label)
    {
        for (QPushButton *chip : screen->findChildren<QPushButton *>(QStringLiteral("categoryChip")))
            if (chip->text() == label)
                QTest::mouseClick(chip, Qt::LeftButton);
    }
    QString noticeText() const { return test::noticeText(screen.get()); }
    QString value(const char *name) const
    {
        QLabel *label = find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    qint64 scalar(const QString &sql) { return db.scalar(sql).toLongLong(); }

    // The till has a shift open when the page opens, as it has at the counter; a test of the first sale of
    // a shift clears this.
    bool openShift = true;
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::unique_ptr<OrderContent> screen;
};

} // namespace selvane::test
