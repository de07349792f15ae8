// The order page on a menu of 2,000 products: opening it until the grid is drawn, filtering on every
// keystroke with the grid redrawn, and a full checkout of a 10-line cart from "Complete Transaction" to the
// receipt against the fake store server on loopback.

#include "bench_util.h"
#include "fake_store_server.h"
#include "screens/order/order_content.h"
#include "screens/order/product_grid.h"
#include "models/order_status.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/shift_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using namespace selvane;

namespace {

// Also the highest product id storeMenu writes, since ids run from 1 to 2,000.
constexpr int kProducts = 2000;
// Shared by the three parts. The filter part takes 11 samples in each run, one for each letter of
// its text, so its median is over 77.
constexpr int kRuns = 7;

void storeMenu(DatabaseService &db)
{
    QList<CategoryModel> categories;
    // Ids 1 to 8 cover what the products below refer to: i = 4 gives category 2 + 4 % 7 = 6, i = 8
    // gives 3, and i = 5 stays in category 1. That leaves 1,500 of the 2,000 products in category
    // 1.
    for (int c = 1; c <= 8; ++c)
        categories << CategoryModel{QString::number(c), QStringLiteral("Kategori %1").arg(c)};
    QList<ProductModel> products;
    for (int i = 0; i < kProducts; ++i) {
        ProductModel p;
        p.id = QString::number(i + 1);
        p.name = QStringLiteral("Menu %1 %2")
                     .arg(i % 3 == 0 ? QStringLiteral("Kopi") : QStringLiteral("Teh"))
                     .arg(i);
        // Most products in the first category: the filter has a full grid to draw.
        p.categoryId = i % 4 == 0 ? QString::number(2 + i % 7) : QStringLiteral("1");
        // One variant per product, with ids from 10000 up, clear of the product ids 1 to 2000.
        p.variants = {ProductVariant{QString::number(10000 + i), QStringLiteral("Reguler"), 18000.0,
                                     QStringLiteral("reg")}};
        products << p;
    }
    db.saveMenuData(categories, products);
}

// Finds a dialog by its object name among the top-level widgets. Hidden ones are passed over,
// because a closed dialog stays in that list until it is destroyed. Returns nullptr while there is
// no match, so spin can poll it.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Turns the event loop until done() holds and returns true, or false once ms have passed. The
// condition is tested first, so one that already holds costs no pass. With a condition that is
// never true it serves as a plain wait that keeps events flowing.
template <typename F> bool spin(F done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // Returns as soon as nothing is pending instead of sleeping until an event comes, so the
        // time limit above is still checked when the page has gone quiet.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents leaves deleteLater() requests alone when no event loop is running, as
        // here. Without this line, closed dialogs and finished helpers would pile up over the
        // runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // value set by the caller wins, so the run can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::World world;
    QApplication app(argc, argv);
    fake::FakeStoreServer server;
    server.listen();
    DatabaseService db;
    {
        bench::Quiet quiet;
        storeMenu(db);
    }

    // ---- opening the page: the local catalogue drawn, before the server steps ----
    qunsetenv("SELVANE_SERVER_URL");
    std::vector<double> open, read;
    for (int run = 0; run < kRuns; ++run) {
        bench::Quiet quiet;
        // The baseline is taken just before the opening it is compared with, in the same run, so
        // both meet the machine in much the same state.
        read.push_back(bench::timeMs([&] {
            (void)db.getCategories();
            (void)db.getProducts();
            (void)db.getDiscounts();
            (void)db.getPaymentTypes();
        }));
        // Declared outside the timed lambda, so that destroying the page is not part of the
        // figure.
        std::unique_ptr<OrderContent> page;
        open.push_back(bench::timeMs([&] {
            page = std::make_unique<OrderContent>();
            page->resize(1280, 720);
            page->show();
            page->repaint();
        }));
        // Gives the page 50 ms, untimed, to work through what its opening posted, before the end
        // of the run destroys it.
        spin([&] { return false; }, 50);
    }
    bench::printFigure("open the order page, 2,000 products, grid drawn", bench::median(open),
                       "reading the four lists", bench::median(read));

    // ---- filtering on every keystroke ----
    auto page = std::make_unique<OrderContent>();
    page->resize(1280, 720);
    page->show();
    spin([&] { return false; }, 100);
    const QString typed = QStringLiteral("menu kopi 1");
    std::vector<double> keystroke, filterOnly;
    for (int run = 0; run < kRuns; ++run) {
        // Types the text a letter at a time: "m", "me", "men" and so on up to all 11 characters.
        for (int i = 1; i <= typed.size(); ++i) {
            const QString query = typed.left(i);
            // An item view draws its rows on the viewport, not on itself. repaint() draws at once,
            // where update() would only post a paint event that falls outside the timing.
            keystroke.push_back(bench::timeMs([&] {
                page->setSearchQuery(query);
                page->productGrid()->view()->viewport()->repaint();
            }));
            // Runs with the query just set still in place, so it filters on the same text as the
            // keystroke above.
            filterOnly.push_back(bench::timeMs([&] { (void)page->filteredProducts(); }));
        }
        // Back to the full list, untimed, so each run starts its first letter from the same grid.
        page->setSearchQuery(QString());
    }
    bench::printFigure("filter 2,000 products per keystroke, grid redrawn", bench::median(keystroke),
                       "the filter alone", bench::median(filterOnly));
    // Ends this page before the server URL is set, so that only the checkout's own screens live
    // alongside the server.
    page.reset();

    // ---- a full checkout of 10 lines against the fake server ----
    // The till never sells outside a shift: one is open, so that the checkout goes straight to its dialog.
    ShiftService().open(0, QStringLiteral("Bench"));
    qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());
    // The server refuses its menu, so the page keeps the 2,000 local products, and has no discounts, so a tap
    // adds directly; the upload still goes to the server.
    fake::Response refused;
    refused.status = 503;
    refused.body = QByteArrayLiteral("{}");
    server.setResponse(QByteArrayLiteral("/api_get/getMenu"), refused);
    server.setDiscountsJson(QByteArrayLiteral("[]"));
    std::vector<double> checkout, saveOnly;
    for (int run = 0; run < kRuns; ++run) {
        bench::Quiet quiet;
        auto screen = std::make_unique<OrderContent>();
        screen->resize(1280, 720);
        screen->show();
        bool loaded = false;
        QObject::connect(screen.get(), &OrderContent::menuLoaded, [&] { loaded = true; });
        spin([&] { return loaded; });
        const QList<ProductRef> products = screen->state().products;
        // The picks below go up to index 9 * 7 = 63. A shorter list means the page is not showing
        // the stored menu, and the figure would describe something else.
        if (products.size() < 70) {
            std::fprintf(stderr, "bench_order_page: the page shows %d products, not the local menu\n",
                         int(products.size()));
            return 1;
        }
        // Steps of seven pick ten different products, so the cart gets ten lines and not one line
        // of ten units.
        for (int i = 0; i < 10; ++i)
            screen->addToCart(products.at(i * 7));
        if (screen->state().cart->cartItems().size() != 10) {
            std::fprintf(stderr, "bench_order_page: the cart holds %d lines, not 10\n",
                         int(screen->state().cart->cartItems().size()));
            return 1;
        }
        // The baseline: the same cart saved alone; its upload is flushed before the checkout is timed.
        const CartService cart = *screen->state().cart;
        saveOnly.push_back(bench::timeMs([&] {
            Order order = cart.toOrder();
            order.code = QStringLiteral("HIBENCH%1").arg(run);
            order.customerName = QStringLiteral("Budi");
            // Ten units at 18,000 come to 180,000, so 1,000,000 in cash covers the total, here and
            // in the dialog below.
            order.payments = {Payment{QStringLiteral("Cash"), 1e6}};
            order.note = QString();
            order.status = order_status::kFinished;
            order.cashier = AuthService::currentUser();
            db.saveOrder(order);
        }));
        bench::run(DatabaseService().syncOrdersToServer());

        screen->findChild<QPushButton *>(QStringLiteral("checkoutButton"))->click();
        QWidget *dialog = nullptr;
        // The dialog opens while the event loop turns, so the condition looks it up again on each
        // pass and keeps the pointer it finds.
        spin([&] { return (dialog = visibleWindow(QStringLiteral("checkoutDialog"))) != nullptr; });
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    std::fprintf(stderr, "bench_order_page: open instead: %s\n", qPrintable(w->objectName()));
            return 1;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"))->setText(QStringLiteral("Budi"));
        dialog->findChild<QLineEdit *>(QStringLiteral("amountEdit"))->setText(QStringLiteral("1000000"));
        dialog->findChild<QToolButton *>(QStringLiteral("addPaymentButton"))->click();
        QPushButton *complete = dialog->findChild<QPushButton *>(QStringLiteral("completeButton"));
        QElapsedTimer t;
        // Started once the form is filled in, so the figure holds only what follows the tap on the
        // complete button.
        t.start();
        complete->click();
        QWidget *receipt = nullptr;
        spin([&] { return (receipt = visibleWindow(QStringLiteral("receiptDialog"))) != nullptr; }, 60000);
        checkout.push_back(double(t.nsecsElapsed()) / 1e6);
        bool finished = false;
        // Connected before the receipt is closed, so the signal cannot slip by unnoticed.
        QObject::connect(screen.get(), &OrderContent::checkoutFinished, [&] { finished = true; });
        qobject_cast<QDialog *>(receipt)->reject();
        // The checkout ends only after its receipt is closed. Waiting here keeps the screen alive
        // until then, as the end of the run destroys it.
        spin([&] { return finished; });
    }
    bench::printFigure("checkout of 10 lines, complete to receipt (loopback)", bench::median(checkout),
                       "saveOrder alone", bench::median(saveOnly));
    return 0;
}
