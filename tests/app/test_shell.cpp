// The navigation shell: sidebar entries by role, the order page above the shell, sections and logout.

#include "support/shell_fixture.h"
#include "support/checkout_driver.h"
#include "support/compare.h"
#include "support/saved_orders.h"

#include "screens/dashboard/dashboard_content.h"
#include "screens/history/order_history_content.h"
#include "screens/order/cart_panel.h"
#include "screens/order/order_content.h"
#include "screens/order/order_screen.h"
#include "screens/order/product_grid.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/shift_service.h"
#include "support/test_db.h"
#include "fake_store_server.h"
#include "ui/sidebar_drawer.h"
#include "ui/title_bar.h"
#include "widgets/elided_label.h"
#include "widgets/sidebar.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace selvane;
using selvane::test::Shell;

namespace {
SidebarDrawer *drawerOf(QWidget *screen) { return screen->findChild<SidebarDrawer *>(); }

QStringList visibleEntries(Sidebar *sidebar)
{
    QStringList names;
    for (const SectionInfo &info : sidebarSections())
        if (SidebarItem *item = sidebar->item(info.section); item->isVisibleTo(sidebar))
            names << item->text();
    return names;
}

// Opens the sidebar of the screen on top with its menu button and taps an entry.
void choose(Shell &s, SidebarSection section)
{
    QWidget *screen = s.nav()->top();
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
    SidebarDrawer *drawer = drawerOf(screen);
    QVERIFY(drawer->isOpen());
    SidebarItem *item = screen->findChild<Sidebar *>()->item(section);
    QVERIFY(item->isVisible());
    QTest::mouseClick(item, Qt::LeftButton);
}

QString titleOf(QWidget *screen) { return screen->findChild<TitleBar *>()->title(); }

// Dishes at catering prices in the first category: a cart of more lines than a small window shows, and
// amounts of many digits. Two held and finished sales of them for the order history.
void addCateringMenuAndSales()
{
    DatabaseService db;
    const QString category = db.getCategories().value(0).id;
    QList<ProductRef> dishes;
    for (int i = 0; i < 12; ++i) {
        ProductModel p;
        p.id = QStringLiteral("catering%1").arg(i);
        p.name = QStringLiteral("Paket Nasi Tumpeng Keluarga %1").arg(i + 1);
        p.categoryId = category;
        p.variants = {ProductVariant{QStringLiteral("cv%1").arg(i), QStringLiteral("Besar"),
                                     12875000.0 + i * 1000, QStringLiteral("BESAR")}};
        db.insertProduct(p);
        dishes << std::make_shared<const ProductModel>(p);
    }
    for (const QString &status : {QStringLiteral("2"), QStringLiteral("4")}) {
        CartService cart;
        for (const ProductRef &dish : dishes)
            for (int n = 0; n < 7; ++n)
                cart.addToCart(dish, dish->variants.first().price, dish->variants.first().code);
        const QList<Payment> payments = status == QLatin1String("2")
                                            ? QList<Payment>{}
                                            : QList<Payment>{Payment{QStringLiteral("Cash"), cart.total()}};
        test::saveOrder(db, QStringLiteral("HI2412%1").arg(status), cart,
                        QStringLiteral("Bapak Suryanto Wibisono"), payments, std::nullopt, status);
    }
}

// The nearest area that cuts what it shows: the viewport of a scroll area, or the window.
QWidget *clipOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            return p;
    }
    return w->window();
}

// The one-line labels shown on `page` whose text does not fit them: narrower than the text, or reaching
// past the sides of the area that shows them. Eliding labels cut their text on purpose and are left out.
QStringList cutLabels(QWidget *page)
{
    QStringList cut;
    for (QLabel *l : page->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || qobject_cast<ElidedLabel *>(l))
            continue;
        if (l->textFormat() != Qt::PlainText && Qt::mightBeRichText(l->text()))
            continue;
        const int room = l->contentsRect().width() - 2 * l->margin();
        QWidget *clip = clipOf(l);
        const QRect shown(l->mapTo(clip, QPoint(0, 0)), l->size());
        if (room < l->fontMetrics().size(0, l->text()).width() || shown.left() < 0 ||
            shown.right() >= clip->width())
            cut << l->objectName() + QStringLiteral(" \"") + l->text() + u'"';
    }
    return cut;
}

// The scroll areas shown on `page` that would need a sideways scroll bar.
QStringList sidewaysScrolling(QWidget *page)
{
    QStringList wide;
    for (QAbstractScrollArea *a : page->findChildren<QAbstractScrollArea *>())
        if (a->isVisible() && a->horizontalScrollBar()->maximum() > 0)
            wide << a->objectName() + u'/' + QString::fromLatin1(a->metaObject()->className());
    return wide;
}

// Drawn whole: inside the window and not cut by a scroll area.
bool wholeInView(QWidget *w)
{
    const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return w->isVisible() && w->visibleRegion() == QRegion(w->rect()) &&
           w->window()->rect().contains(inWindow);
}

template <typename T> T *visibleNamed(QWidget *in, const QString &name)
{
    for (T *w : in->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Lays out what is waiting to be laid out, so that geometries are those that will be drawn.
void settleLayouts()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

bool busy(QWidget *page)
{
    for (QProgressBar *bar : page->findChildren<QProgressBar *>())
        if (bar->isVisible())
            return true;
    return false;
}

bool anyWidgetNamed(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name)
            return true;
    return false;
}

// The content of the order page on top, once its menu has run every loading step.
OrderContent *openedOrderContent(Shell &s)
{
    OrderScreen *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = s.top<OrderScreen>()); }, 5000))
        return nullptr;
    auto *order = page->findChild<OrderContent *>();
    QSignalSpy loaded(order, &OrderContent::menuLoaded);
    // The reference pulls fill the discounts: from then on a tapped product asks for its options.
    if (order->state().discounts.isEmpty() && !loaded.wait(10000))
        return nullptr;
    return order;
}

// Taps a product card and answers its options dialog with a note (none when empty).
void addItem(OrderContent *order, const QString &name, const QString &note = {})
{
    ProductGrid *grid = order->productGrid();
    const QList<ProductRef> &shown = grid->model()->products();
    int row = 0;
    while (row < shown.size() && shown.at(row)->name != name)
        ++row;
    QVERIFY2(row < shown.size(), qPrintable(name));
    const qint64 units = order->state().cart->itemCount();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cardRect(row).center());
    QDialog *dialog = test::waitDialog(QStringLiteral("itemOptionsDialog"));
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("itemNoteEdit")), note);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addToCartButton")), Qt::LeftButton);
    QTRY_COMPARE(order->state().cart->itemCount(), units + 1);
}

// Sells one Es Teh Manis to Wulan for 5,000 cash on the order page and closes the receipt.
void sellOneTea(OrderContent *order)
{
    addItem(order, QStringLiteral("Es Teh Manis"));
    QTest::mouseClick(order->findChild<QPushButton *>(QStringLiteral("checkoutButton")), Qt::LeftButton);
    test::completeCheckout(QStringLiteral("Wulan"), {QStringLiteral("Cash:5000")});
    QPointer<QDialog> receipt = test::waitDialog(QStringLiteral("receiptDialog"));
    QVERIFY(receipt);
    receipt->reject();
}

// What the cart panel shows: one text per line tile, then each totals row that is shown.
QStringList cartShown(OrderContent *order)
{
    QStringList shown;
    CartPanel *panel = order->cartPanel();
    const auto text = [](QWidget *in, const char *name) {
        auto *label = in->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(in) ? label->text() : QString();
    };
    for (QWidget *tile : panel->findChildren<QWidget *>(QStringLiteral("cartItemTile")))
        shown << QStringList{text(tile, "cartItemName"), text(tile, "cartItemNote"),
                             text(tile, "cartItemPrice"), text(tile, "cartItemQuantity"),
                             text(tile, "cartItemAmount")}
                     .join(u'|');
    for (const char *row : {"itemsValue", "subtotalValue", "orderDiscountValue", "totalValue"})
        shown << text(panel, QByteArray(QByteArray(row) + "Label").constData()) + u'=' + text(panel, row);
    return shown;
}
} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("kasir") << QStringLiteral("kasir")
                               << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Order"),
                                              QStringLiteral("Order History")};
        QTest::newRow("admin") << QStringLiteral("admin")
                               << QStringList{
                                      QStringLiteral("Dashboard"),     QStringLiteral("Order"),
                                      QStringLiteral("Order History"), QStringLiteral("Kelola Produk"),
                                      QStringLiteral("Pengguna"),      QStringLiteral("Pengaturan")};
    }

    void entriesByRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, entries);
        Shell s;
        DatabaseService().addUser(QStringLiteral("Sari"), QStringLiteral("pw-sari"), role,
                                  QStringLiteral("sari"));
        s.signIn(QStringLiteral("sari"), QStringLiteral("pw-sari"));
        auto *shell = s.top<DashboardScreen>();
        QCOMPARE(titleOf(shell), QStringLiteral("Dashboard"));
        shell->openSidebar();
        Sidebar *sidebar = shell->sidebar();
        QCOMPARE(visibleEntries(sidebar), entries);
        QCOMPARE(sidebar->findChild<QLabel *>(QStringLiteral("sidebarDutyCaption"))->text(),
                 QStringLiteral("Cashier on Duty"));
        QCOMPARE(sidebar->findChild<QLabel *>(QStringLiteral("sidebarUserName"))->text(),
                 QStringLiteral("Sari"));
        QCOMPARE(sidebar->findChild<QLabel *>(QStringLiteral("sidebarStoreName"))->text(),
                 QStringLiteral("Selvane Store"));
        QCOMPARE(sidebar->findChild<QToolButton *>(QStringLiteral("logoutButton"))->toolTip(),
                 QStringLiteral("Logout"));

        // The administrator's sections cannot be reached by other roles, even when asked for directly.
        shell->selectSection(SidebarSection::users);
        const bool admin = role == QLatin1String("admin");
        QCOMPARE(shell->section(), admin ? SidebarSection::users : SidebarSection::dashboard);
        QCOMPARE(titleOf(shell), admin ? QStringLiteral("Kelola Pengguna") : QStringLiteral("Dashboard"));
    }

    void sectionTitlesAndEmptyContent_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::newRow("history") << int(SidebarSection::history) << QStringLiteral("Order History")
                                 << QStringLiteral("historyContent");
        QTest::newRow("products") << int(SidebarSection::products) << QStringLiteral("Kelola Produk & Menu")
                                  << QStringLiteral("productsContent");
        QTest::newRow("users") << int(SidebarSection::users) << QStringLiteral("Kelola Pengguna")
                               << QStringLiteral("usersContent");
        QTest::newRow("settings") << int(SidebarSection::settings)
                                  << QStringLiteral("Pengaturan Toko & Printer")
                                  << QStringLiteral("settingsContent");
        QTest::newRow("dashboard") << int(SidebarSection::dashboard) << QStringLiteral("Dashboard")
                                   << QStringLiteral("dashboardContent");
    }

    void sectionTitlesAndEmptyContent()
    {
        QFETCH(int, section);
        QFETCH(QString, title);
        QFETCH(QString, content);
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        if (section == int(SidebarSection::dashboard))
            choose(s, SidebarSection::history); // come back to the dashboard from elsewhere
        choose(s, SidebarSection(section));
        QCOMPARE(shell->section(), SidebarSection(section));
        QCOMPARE(titleOf(shell), title);
        QCOMPARE(shell->content()->objectName(), content);
        QVERIFY(!shell->drawer()->isOpen());
        shell->openSidebar();
        QVERIFY(shell->sidebar()->item(SidebarSection(section))->isHighlighted());
        QCOMPARE(s.nav()->depth(), 1);
    }

    void orderPageKeepsItselfAndAnotherSectionClosesIt()
    {
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        choose(s, SidebarSection::order);
        QTRY_VERIFY(s.top<OrderScreen>());
        QPointer<OrderScreen> order = s.top<OrderScreen>();
        QCOMPARE(s.nav()->depth(), 2);
        QCOMPARE(titleOf(order), QStringLiteral("Order"));
        QCOMPARE(shell->section(), SidebarSection::dashboard);
        QVERIFY(!shell->sidebar()->item(SidebarSection::order)->isHighlighted());

        // "Order" on the order page only closes its sidebar.
        choose(s, SidebarSection::order);
        QVERIFY(!order->drawer()->isOpen());
        QCOMPARE(s.top<OrderScreen>(), order.data());
        QCOMPARE(s.nav()->depth(), 2);

        // Another section closes the page and the shell shows that section.
        choose(s, SidebarSection::history);
        QTRY_COMPARE(s.nav()->depth(), 1);
        QCOMPARE(s.top<DashboardScreen>(), shell);
        QTRY_COMPARE(shell->section(), SidebarSection::history);
        QCOMPARE(titleOf(shell), QStringLiteral("Order History"));
        QTRY_VERIFY(!order);
    }

    void dashboardReloadsItsSummary()
    {
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        auto *content = qobject_cast<DashboardContent *>(shell->content());
        QVERIFY(content);
        QSignalSpy loads(content, &DashboardContent::salesSummaryLoadStarted);

        // Chosen again while shown: one reload.
        choose(s, SidebarSection::dashboard);
        QCOMPARE(loads.count(), 1);

        // The order page closing without a section while the dashboard is the shell's section.
        choose(s, SidebarSection::order);
        QTRY_VERIFY(s.top<OrderScreen>());
        QVERIFY(s.nav()->pop());
        QTRY_COMPARE(loads.count(), 2);

        // While another section is shown, nothing reloads; coming back shows a new dashboard that
        // loads by itself.
        choose(s, SidebarSection::history);
        choose(s, SidebarSection::order);
        QTRY_VERIFY(s.top<OrderScreen>());
        QPointer<OrderScreen> order = s.top<OrderScreen>();
        QVERIFY(s.nav()->pop());
        // The shell hears of the closed page in the same round of events that deletes the page.
        QTRY_VERIFY(!order);
        QCOMPARE(shell->section(), SidebarSection::history);
        QCOMPARE(loads.count(), 2);
    }

    void nestedPagesEachHandTheirResultToTheirOwnPusher()
    {
        Navigator nav;
        nav.replaceAll(new QWidget);
        std::optional<QVariant> outer, inner;
        bool outerDone = false, innerDone = false;
        auto pushAndKeep = [&nav](QWidget *page, std::optional<QVariant> &into, bool &done) -> QCoro::Task<> {
            into = co_await nav.push(page);
            done = true;
        };
        auto *first = new QWidget;
        auto *second = new QWidget;
        QCoro::Task<> a = pushAndKeep(first, outer, outerDone);
        QCoro::Task<> b = pushAndKeep(second, inner, innerDone);
        QCOMPARE(nav.depth(), 3);

        QVERIFY(nav.pop(QStringLiteral("from the second")));
        QTRY_VERIFY(innerDone);
        QCOMPARE(inner->toString(), QStringLiteral("from the second"));
        QVERIFY(!outerDone);
        QCOMPARE(nav.top(), first);

        QVERIFY(nav.pop(QStringLiteral("from the first")));
        QTRY_VERIFY(outerDone);
        QCOMPARE(outer->toString(), QStringLiteral("from the first"));
        QCOMPARE(nav.depth(), 1);
    }

    void pusherHearsWhenTheNavigatorGoes()
    {
        // The window closes with a page pushed: the pusher ends at once (no later event loop turn is sure).
        auto *nav = new Navigator;
        nav->replaceAll(new QWidget);
        std::optional<std::optional<QVariant>> heard;
        auto pushAndKeep = [](Navigator *nav, std::optional<std::optional<QVariant>> &into) -> QCoro::Task<> {
            into = co_await nav->push(new QWidget);
        };
        QCoro::Task<> task = pushAndKeep(nav, heard);
        QVERIFY(!heard);
        delete nav;
        QVERIFY(heard);
        QVERIFY(!heard->has_value());
    }

    // The cart being taken stays, with its order discount, while the cashier looks at another section; a
    // logout drops it, so the next sign-in starts empty.
    void cartOutlivesALookElsewhere()
    {
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        ShiftService().open(0);
        choose(s, SidebarSection::order);
        QPointer<OrderContent> order = openedOrderContent(s);
        QVERIFY(order);
        for (int i = 0; i < 4; ++i)
            addItem(order, QStringLiteral("Kopi Susu Aren"),
                    i < 2 ? QStringLiteral("kurang gula") : QString());
        for (int i = 0; i < 3; ++i)
            addItem(order, QStringLiteral("Es Teh Manis"));
        // The order discount is chosen in the checkout dialog, which is then left without paying.
        QTest::mouseClick(order->findChild<QPushButton *>(QStringLiteral("checkoutButton")), Qt::LeftButton);
        QPointer<QDialog> checkout = test::waitDialog(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        auto *discount = checkout->findChild<QComboBox *>(QStringLiteral("appliedDiscountCombo"));
        const int workHour = discount->findText(QStringLiteral("Work Hour (10.0%)"));
        QVERIFY(workHour > 0);
        discount->setCurrentIndex(workHour);
        emit discount->activated(workHour);
        QTest::mouseClick(checkout->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!checkout || !checkout->isVisible());
        const QStringList before{QStringLiteral("Kopi Susu Aren|Note: kurang gula|18.000 X |2|36.000"),
                                 QStringLiteral("Kopi Susu Aren||18.000 X |2|36.000"),
                                 QStringLiteral("Es Teh Manis||5.000 X |3|15.000"),
                                 QStringLiteral("Items=7"),
                                 QStringLiteral("Subtotal=87.000"),
                                 QStringLiteral("Discount (10.0%)=-8.700"),
                                 QStringLiteral("Total=78.300")};
        QTRY_COMPARE(cartShown(order), before);

        choose(s, SidebarSection::history);
        QTRY_COMPARE(s.nav()->depth(), 1);
        QTRY_VERIFY(!order);
        QTRY_COMPARE(s.top<DashboardScreen>()->section(), SidebarSection::history);
        choose(s, SidebarSection::order);
        order = openedOrderContent(s);
        QVERIFY(order);
        QCOMPARE(cartShown(order), before);
        QCOMPARE(order->state().cart->orderDiscount->name, QStringLiteral("Work Hour"));
        QVERIFY(order->findChild<QPushButton *>(QStringLiteral("checkoutButton"))->isEnabled());
        // The checkout dialog shows the kept discount as the one applied.
        QTest::mouseClick(order->findChild<QPushButton *>(QStringLiteral("checkoutButton")), Qt::LeftButton);
        checkout = test::waitDialog(QStringLiteral("checkoutDialog"));
        QVERIFY(checkout);
        QCOMPARE(checkout->findChild<QComboBox *>(QStringLiteral("appliedDiscountCombo"))->currentText(),
                 QStringLiteral("Work Hour (10.0%)"));
        QTest::mouseClick(checkout->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!checkout);
        QCOMPARE(cartShown(order), before);

        // A further unit joins its line as before.
        addItem(order, QStringLiteral("Es Teh Manis"));
        QCOMPARE(order->state().cart->itemCount(), 8);

        // Logging out with items in the cart asks first; "Batal" keeps the page and the cart.
        QWidget *page = s.nav()->top();
        const auto askLogout = [&s, page]() -> QPointer<QDialog> {
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("logoutButton")), Qt::LeftButton);
            return test::waitDialog(QStringLiteral("logoutConfirmDialog"));
        };
        QPointer<QDialog> question = askLogout();
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("Keranjang berisi 8 item. Keluar dan kosongkan?"));
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmCancelButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!question);
        QCOMPARE(s.nav()->top(), page);
        QVERIFY(order);
        QCOMPARE(order->state().cart->itemCount(), 8);
        question = askLogout();
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(s.top<LoginScreen>());
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        choose(s, SidebarSection::order);
        order = openedOrderContent(s);
        QVERIFY(order);
        QVERIFY(order->state().cart->isEmpty());
        QVERIFY(!order->state().cart->orderDiscount);
        QVERIFY(order->findChild<QLabel *>(QStringLiteral("noItemsLabel"))->isVisibleTo(order));
        QVERIFY(!order->findChild<QPushButton *>(QStringLiteral("checkoutButton"))->isEnabled());
    }

    // The history shown in the shell lists a sale made on the order page above it as soon as the page
    // closes, with no store server to send it to.
    void aSaleShowsInTheHistoryBehindTheOrderPage_data()
    {
        QTest::addColumn<bool>("chooseHistory");
        QTest::newRow("history chosen again") << true;
        QTest::newRow("page closed with Back") << false;
    }

    void aSaleShowsInTheHistoryBehindTheOrderPage()
    {
        QFETCH(bool, chooseHistory);
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        ShiftService().open(0);
        choose(s, SidebarSection::history);
        QPointer<OrderHistoryContent> history;
        QTRY_VERIFY((history = s.window.findChild<OrderHistoryContent *>()));
        QTRY_VERIFY(!history->state().isLoading);
        QVERIFY(history->filteredIds().isEmpty());

        choose(s, SidebarSection::order);
        QPointer<OrderContent> order = openedOrderContent(s);
        QVERIFY(order);
        sellOneTea(order);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(order->state().cart->isEmpty());

        if (chooseHistory) {
            choose(s, SidebarSection::history);
        } else {
            QVERIFY(s.nav()->pop());
        }
        QTRY_COMPARE(s.nav()->depth(), 1);
        QCOMPARE(s.window.findChild<OrderHistoryContent *>(), history.data());
        QTRY_COMPARE(history->filteredIds().size(), 1);
        history->setSearchQuery(QStringLiteral("wulan"));
        QTRY_COMPARE(history->filteredIds().size(), 1);
    }

    // The title bar says when the till is offline and how many sales wait to be sent; clicking it tries
    // again, and once they went out it says online.
    void offlineIsShownAndClickingTriesAgain()
    {
        qunsetenv("SELVANE_SERVER_URL");
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        ShiftService().open(0);
        choose(s, SidebarSection::order);
        QPointer<OrderContent> order = openedOrderContent(s);
        QVERIFY(order);
        sellOneTea(order);
        if (QTest::currentTestFailed())
            return;
        auto *indicator =
            s.top<OrderScreen>()->findChild<QToolButton *>(QStringLiteral("connectionIndicator"));
        QVERIFY(indicator);
        QTRY_COMPARE(indicator->text(), QStringLiteral("Offline · 1 pesanan menunggu dikirim"));
        QVERIFY(indicator->isVisible());

        fake::FakeStoreServer server;
        QVERIFY(server.listen());
        qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());
        QTest::mouseClick(indicator, Qt::LeftButton);
        QTRY_COMPARE(indicator->text(), QStringLiteral("Online"));
        QCOMPARE(server.postRequests("save_transaction").size(), 1);
        // The shell behind the page says the same.
        QVERIFY(s.nav()->pop());
        QTRY_COMPARE(s.nav()->depth(), 1);
        auto *shellIndicator =
            s.top<DashboardScreen>()->findChild<QToolButton *>(QStringLiteral("connectionIndicator"));
        QVERIFY(shellIndicator);
        QTRY_COMPARE(shellIndicator->text(), QStringLiteral("Online"));
        qunsetenv("SELVANE_SERVER_URL");
    }

    void logout_data()
    {
        QTest::addColumn<bool>("fromOrderPage");
        QTest::newRow("from the shell") << false;
        QTest::newRow("from the order page") << true;
    }

    void logout()
    {
        QFETCH(bool, fromOrderPage);
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        if (fromOrderPage) {
            choose(s, SidebarSection::order);
            QTRY_VERIFY(s.top<OrderScreen>());
        }
        QWidget *screen = s.nav()->top();
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("logoutButton")), Qt::LeftButton);

        QTRY_VERIFY(s.top<LoginScreen>());
        QCOMPARE(s.nav()->depth(), 1);
        QVERIFY(!s.nav()->pop());
        QTRY_VERIFY(!anyWidgetNamed(QStringLiteral("dashboardScreen")) &&
                    !anyWidgetNamed(QStringLiteral("orderScreen")));
        // The signed-in user stays until the next sign-in replaces it.
        QVERIFY(AuthService::currentUser());
        // The new sign-in screen works.
        s.signIn(QStringLiteral("admin"), test::adminPassword());
    }

    void sidebarKeepsItsHeaderWhenTheProfileCannotBeRead()
    {
        Shell s;
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        s.env.clearLog();
        test::Db().exec(QStringLiteral("DROP TABLE store_profile"));
        shell->openSidebar();
        QCOMPARE(shell->sidebar()->findChild<QLabel *>(QStringLiteral("sidebarStoreName"))->text(),
                 QStringLiteral("Selvane Store"));
        QCOMPARE(s.env.logLines().size(), 1);
        QVERIFY(s.env.logLines().first().startsWith(
            QLatin1String("Store profile could not be read for the sidebar: Exception: ")));
    }

    // Small windows: every section shows its amounts and labels whole without a sideways scroll bar, and
    // the order page keeps the cart's total and commands in view while only the cart's lines scroll.
    void smallWindowsShowEverythingWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("sectionValue");
        for (const QSize size : {QSize(800, 600), QSize(600, 500)})
            for (const SidebarSection section :
                 {SidebarSection::order, SidebarSection::history, SidebarSection::dashboard,
                  SidebarSection::products, SidebarSection::users, SidebarSection::settings})
                QTest::addRow("%dx%d %s", size.width(), size.height(), qPrintable(sectionInfo(section).name))
                    << size << int(section);
    }
    void smallWindowsShowEverythingWhole()
    {
        QFETCH(QSize, size);
        QFETCH(int, sectionValue);
        const auto section = SidebarSection(sectionValue);
        Shell s;
        s.window.resize(size);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        // The first load of the dashboard lays down the built-in menu; the dishes join it.
        QTRY_VERIFY(!DatabaseService().getCategories().isEmpty());
        QTRY_VERIFY(!busy(s.nav()->top()));
        addCateringMenuAndSales();
        choose(s, section);
        QWidget *page = s.nav()->top();
        if (section == SidebarSection::order) {
            QTRY_VERIFY((page = s.top<OrderScreen>()));
            auto *order = page->findChild<OrderContent *>();
            QTRY_VERIFY(!order->state().isLoading);
            // With discount records on the till, a tap opens the options; Enter in the note adds the line.
            for (const ProductRef &p : order->state().products) {
                if (!p->id.startsWith(QLatin1String("catering")))
                    continue;
                const qsizetype lines = order->state().cart->cartItems().size();
                order->addToCart(p);
                QLineEdit *note = nullptr;
                QTRY_VERIFY((note = visibleNamed<QLineEdit>(page, QStringLiteral("itemNoteEdit"))));
                QTest::keyClick(note, Qt::Key_Return);
                QTRY_COMPARE(order->state().cart->cartItems().size(), lines + 1);
            }
            QCOMPARE(order->state().cart->cartItems().size(), 12);
            for (int n = 0; n < 8; ++n)
                QTest::mouseClick(page->findChildren<QToolButton *>(QStringLiteral("plusButton")).last(),
                                  Qt::LeftButton);
        }
        QTRY_VERIFY(!busy(page));
        settleLayouts();
        const QStringList cut = cutLabels(page);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList wide = sidewaysScrolling(page);
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral(", "))));
        // The window kept the size asked for: nothing on the page needs more.
        QCOMPARE(s.window.size(), size);

        if (section == SidebarSection::order) {
            for (const char *name : {"holdOrderButton", "checkoutButton", "clearButton", "totalValue"})
                QVERIFY2(wholeInView(page->findChild<QWidget *>(QString::fromLatin1(name))), name);
            auto *lines = page->findChild<QAbstractScrollArea *>(QStringLiteral("cartLinesScroll"));
            QVERIFY(lines);
            QTRY_VERIFY(lines->verticalScrollBar()->maximum() > 0);
            // Scrolled to its end, the last line shows whole with its amount.
            QScrollBar *bar = lines->verticalScrollBar();
            const auto amounts = page->findChildren<QLabel *>(QStringLiteral("cartItemAmount"));
            QTRY_VERIFY((bar->setValue(bar->maximum()), wholeInView(amounts.last())));
            QCOMPARE(amounts.last()->text(), QStringLiteral("115.974.000"));
        }
    }

    // A page title longer than the title bar ends in an ellipsis; the bar keeps the window's width.
    void longTitlesElide()
    {
        Shell s;
        s.window.resize(600, 500);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        const QString title = QStringLiteral("Pengaturan Toko & Printer untuk Cabang Utama dan Semua Kasir");
        shell->setTitle(title);
        auto *label = shell->findChild<QLabel *>(QStringLiteral("titleLabel"));
        QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(wholeInView(label));
        QCOMPARE(titleOf(shell), title);
        QCOMPARE(label->toolTip(), title);
        QCOMPARE(s.window.size(), QSize(600, 500));
        // Given room again, the whole title shows.
        s.window.resize(1280, 720);
        shell->setTitle(QStringLiteral("Pengaturan"));
        QTRY_COMPARE(label->text(), QStringLiteral("Pengaturan"));
    }

    void sidebarHeaderFallbacksAndCompactLayout()
    {
        Shell s;
        DatabaseService db;
        StoreProfileModel profile = db.getStoreProfile();
        profile.storeName = QStringLiteral("");
        profile.storeAddress = QStringLiteral("");
        profile.logoPath = QStringLiteral("no_such_picture.png");
        db.updateStoreProfile(profile);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        shell->openSidebar();
        Sidebar *sidebar = shell->sidebar();
        QCOMPARE(sidebar->findChild<QLabel *>(QStringLiteral("sidebarStoreName"))->text(),
                 QStringLiteral("Selvane"));
        QCOMPARE(sidebar->findChild<ElidedLabel *>(QStringLiteral("sidebarStoreAddress"))->fullText(),
                 QStringLiteral("Sistem Kasir Mandiri"));
        QCOMPARE(sidebar->findChild<QLabel *>(QStringLiteral("sidebarLogo"))->property("logoKind").toString(),
                 QStringLiteral("pos"));

        // A long address is cut with an ellipsis on one line.
        profile.storeAddress = QStringLiteral(
            "Jalan Panjang Sekali Nomor Seratus Dua Puluh Tiga, Kecamatan Contoh, Kota Contoh");
        db.updateStoreProfile(profile);
        shell->openSidebar();
        auto *address = sidebar->findChild<ElidedLabel *>(QStringLiteral("sidebarStoreAddress"));
        QVERIFY(address->text().endsWith(QChar(0x2026)));
        // An address typed on two lines still shows on one; a name with markup shows as typed.
        profile.storeAddress = QStringLiteral("Jl. Melati 5\nBandung");
        profile.storeName = QStringLiteral("<b>Kopi</b> & Teh");
        db.updateStoreProfile(profile);
        shell->openSidebar();
        QTRY_COMPARE(address->fullText(), QStringLiteral("Jl. Melati 5 Bandung"));
        QVERIFY_EXCLUDES(address->text(), u'\n');
        auto *name = sidebar->findChild<QLabel *>(QStringLiteral("sidebarStoreName"));
        QCOMPARE(name->text(), QStringLiteral("<b>Kopi</b> & Teh"));
        QCOMPARE(name->textFormat(), Qt::PlainText);

        QVERIFY(!sidebar->isCompact());
        s.window.resize(1280, 560);
        QTRY_VERIFY(sidebar->isCompact());
        QVERIFY(sidebar->item(SidebarSection::dashboard)->isCompact());
        s.window.resize(1280, 720);
        QTRY_VERIFY(!sidebar->isCompact());
        s.window.resize(390, 720);
        QTRY_VERIFY(sidebar->isCompact());
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
