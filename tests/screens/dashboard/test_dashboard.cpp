// The dashboard on real widgets: today's figures from a temporary store, the synchronisation with the fake
// store server, the failure rules, the refresh rule on an injected clock and the layout by window width.

#include "support/pos_fixture.h"
#include "support/checkout_driver.h"
#include "support/saved_orders.h"

#include "app/halvora_app.h"
#include "app/main.h"
#include "screens/dashboard/dashboard_content.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_screen.h"
#include "ui/navigator.h"
#include "widgets/sidebar.h"
#include "support/csv_reader.h"
#include "utils/dates.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace selvane;
using namespace selvane::test;
using namespace std::chrono_literals;

namespace {

// Holds one test's store, fake server and dashboard widget. Sales and server changes can be
// prepared before open(), because the widget does not exist until then. Tests that need the screen
// call open() first, since text(), shown() and refreshButton() dereference it without a check.
class DashboardWorld
{
public:
    DashboardWorld()
    {
        // sell() looks products up in the store, so the menu has to be pulled first. The request
        // log is emptied afterwards, so that dayWithoutSales() sees what the dashboard asked for
        // and not this pull.
        run(pos.db.syncMenuFromServer());
        pos.server.clearRequests();
    }
    // The widget goes while the store and the server in pos still exist. The order of the two
    // members below gives the same result, as members are destroyed in reverse.
    ~DashboardWorld() { screen.reset(); }

    // Stores a finished sale of one unit, paid in full by one method at the price given, which
    // need not be the menu's. The name must match a product exactly, otherwise the cart goes to
    // saveOrder empty.
    void sell(const QString &product, double price, const QString &method)
    {
        CartService cart;
        // The loop runs through all products, so two products of the same name would both land in
        // the cart. A matching product needs at least one variant, because first() requires a
        // non-empty list.
        for (const ProductModel &p : pos.db.getProducts())
            if (p.name == product)
                cart.addToCart(std::make_shared<const ProductModel>(p), price, p.variants.first().code);
        // The counter is raised before use: the first sale is "HI1" and the second "HI2", which
        // todaysSalesLinesExported() compares literally.
        test::saveOrder(pos.db, QStringLiteral("HI%1").arg(++m_sales), cart, QStringLiteral("Sari"),
                        {Payment{method, price}}, std::nullopt, QStringLiteral("4"));
    }

    // Shows the dashboard; waits for its first full load unless told not to.
    bool open(int width = 1000, bool wait = true)
    {
        screen = std::make_unique<DashboardContent>();
        // Attached before show(), so that a load ending while the window is still being exposed is
        // counted as well.
        QSignalSpy finished(screen.get(), &DashboardContent::salesSummaryLoadFinished);
        screen->resize(width, 700);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            return false;
        // wait() reports a further signal, not one already received. Without the size check a load
        // that ended during the exposure would cost ten seconds and then count as a failure.
        return !wait || finished.size() > 0 || finished.wait(10000);
    }
    // Calls the load directly, past the refresh button and its waiting time. True means that the
    // load ended within ten seconds, not that it succeeded: figuresAndFailureRules() gets true
    // from failing loads too. The signal has to come after loadSalesSummary() returns, or wait()
    // would miss it.
    bool reload()
    {
        QSignalSpy finished(screen.get(), &DashboardContent::salesSummaryLoadFinished);
        screen->loadSalesSummary();
        return finished.wait(10000);
    }
    QString text(const char *name) const
    {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool shown(const char *name) const
    {
        // isVisible() also needs every parent up to the window to be shown. A widget that is not
        // found counts as not shown, so a negated check means something only with the right object
        // name.
        auto *w = screen->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisible();
    }
    QToolButton *refreshButton() const
    {
        return screen->findChild<QToolButton *>(QStringLiteral("refreshButton"));
    }
    QString noticeText() const { return test::noticeText(screen.get()); }

    PosWorld pos;
    std::unique_ptr<DashboardContent> screen;

private:
    int m_sales = 0;
};

} // namespace

// Qt Test runs each private slot as a test, apart from special ones such as cleanup() and the
// "_data" slots, which supply rows. Each test builds a DashboardWorld of its own, so no sale or
// server setting passes from one to the next.
class TestDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row, failed ones included. The current user is
    // process-wide, so the sign-in made through the router would otherwise reach the next test.
    void cleanup() { AuthService::setCurrentUser(UserModel{}); }

    // Today's sales lines go to the chosen file: the lines of the day's finished sales, adding up to the
    // total the dashboard shows.
    void todaysSalesLinesExported()
    {
        DashboardWorld w;
        w.sell(QStringLiteral("Kopi TUBRUK"), 10000, QStringLiteral("Cash"));
        // The same product at a second price: the total of 22500 needs both sales, and the order
        // code is what tells the two exported lines apart.
        w.sell(QStringLiteral("Kopi TUBRUK"), 12500, QStringLiteral("Cash"));
        QVERIFY(w.open());
        QCOMPARE(w.text("totalSalesValue"), QStringLiteral("Rp 22.500"));
        const QString file = QDir(w.pos.env.dir()).filePath(QStringLiteral("today.csv"));
        QTest::mouseClick(w.screen->findChild<QPushButton *>(QStringLiteral("exportDayCsvButton")),
                          Qt::LeftButton);
        auto *dialog = waitDialog<QFileDialog>(QStringLiteral("exportCsvFileDialog"));
        QVERIFY(dialog);
        dialog->selectFile(file);
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        // The file is opened only after the notice has named it, which the test takes as the sign
        // that the export is done.
        QTRY_VERIFY(w.noticeText().contains(QDir::toNativeSeparators(file)));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const std::optional<test::CsvFile> csv = test::readCsv(f.readAll());
        QVERIFY(csv && csv->bom);
        QStringList codes;
        double total = 0;
        // The first row is the heading. value() gives an empty string for a column that is absent,
        // so a short row fails the comparison below without an out-of-range access.
        for (const QStringList &row : csv->rows.mid(1)) {
            codes << row.value(0) + QLatin1Char(':') + row.value(3);
            total += row.value(8).toDouble();
        }
        QCOMPARE(codes, (QStringList{QStringLiteral("HI1:Kopi TUBRUK"), QStringLiteral("HI2:Kopi TUBRUK")}));
        QCOMPARE(total, 22500.0);
    }

    void dayWithoutSales()
    {
        DashboardWorld w;
        QVERIFY(w.open());
        QCOMPARE(w.text("totalSalesValue"), QStringLiteral("Rp 0"));
        QCOMPARE(w.text("transactionCountValue"), QStringLiteral("0 transactions"));
        QVERIFY(w.shown("noPaymentData"));
        QVERIFY(w.shown("noSalesData"));
        QVERIFY(!w.shown("dashboardError"));
        // The synchronisation ran in its order: pull (after the upload), menu, discounts, types, statuses.
        QStringList paths;
        // "/api_get/" is nine characters long, so mid(9) turns "/api_get/getMenu" into "getMenu".
        // Requests on other paths are left out. The list is complete because open() waited for the
        // load to end.
        for (const auto &r : w.pos.server.requests())
            if (r.path.startsWith("/api_get/"))
                paths << QString::fromLatin1(r.path.mid(9));
        QCOMPARE(paths, (QStringList{QStringLiteral("getTransactionToday"), QStringLiteral("getMenu"),
                                     QStringLiteral("getDiscount"), QStringLiteral("getPaymentType"),
                                     QStringLiteral("getStatus")}));
    }

    // A reload after a sale (coming back from the order page) shows it; a failing synchronisation keeps
    // the figures and shows the error only when there is nothing to show.
    void figuresAndFailureRules()
    {
        DashboardWorld w;
        QVERIFY(w.open());
        // Sold after the first load, so the figure can reach the screen only through the reload
        // below.
        w.sell(QStringLiteral("Kopi TUBRUK"), 10000, QStringLiteral("Cash"));
        QVERIFY(w.reload());
        QCOMPARE(w.text("totalSalesValue"), QStringLiteral("Rp 10.000"));
        QCOMPARE(w.text("transactionCountValue"), QStringLiteral("1 transactions"));
        QVERIFY(w.shown("paymentMethodList"));
        QVERIFY(w.shown("productSalesList"));

        // A store error inside the synchronisation (the statuses cannot be stored) with figures on screen.
        w.pos.db.exec(QStringLiteral("DROP TABLE order_statuses"));
        // The load announces its end when it fails as well, so reload() still returns true here.
        QVERIFY(w.reload());
        QVERIFY(!w.shown("dashboardError"));
        QCOMPARE(w.text("totalSalesValue"), QStringLiteral("Rp 10.000"));

        // The same failure with nothing to show.
        w.pos.db.exec(QStringLiteral("DELETE FROM cafe_transaction"));
        // The statuses table is still missing, so the synchronisation fails as before, but now the
        // local read finds no sale either.
        QVERIFY(w.reload());
        QVERIFY(w.shown("dashboardError"));
        QVERIFY(w.text("dashboardError").startsWith(QStringLiteral("Error loading sales data: ")));
    }

    void unreachableServerKeepsLocalFigures()
    {
        DashboardWorld w;
        w.sell(QStringLiteral("Kopi TUBRUK"), 10000, QStringLiteral("QRIS"));
        // Has to come before open(), so that the first load already meets the dead server and the
        // figure can only be the stored one.
        w.pos.useDeadServer();
        QVERIFY(w.open());
        QVERIFY(!w.shown("dashboardError"));
        QCOMPARE(w.text("totalSalesValue"), QStringLiteral("Rp 10.000"));
    }

    // The refresh control opens again after the first local read while the synchronisation still runs.
    void refreshEnabledDuringSync()
    {
        DashboardWorld w;
        fake::Response slow = fake::Response::json(testMenu());
        // The menu is the second pull of the synchronisation. Holding its answer for 1.5 seconds
        // leaves a long stretch in which the local read is done and the synchronisation is not.
        slow.delayMs = 1500;
        w.pos.server.setResponse("/api_get/getMenu", slow);
        QVERIFY(w.open(1000, false));
        QSignalSpy finished(w.screen.get(), &DashboardContent::salesSummaryLoadFinished);
        QTRY_VERIFY(w.refreshButton()->isEnabled());
        // No end has been announced yet, which proves that the button opened before the
        // synchronisation was over and not because of it.
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait(10000));
    }

    void refreshRule()
    {
        DashboardWorld w;
        // Ten in the morning leaves room on both sides: the steps below move the clock about 30
        // seconds on and one hour back without leaving today.
        FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate::currentDate(), QTime(10, 0))));
        ClockGuard guard(clock);
        QVERIFY(w.open());
        QSignalSpy starts(w.screen.get(), &DashboardContent::salesSummaryLoadStarted);
        QSignalSpy finished(w.screen.get(), &DashboardContent::salesSummaryLoadFinished);
        // The first press is accepted even though the load on showing has just run.
        QTest::mouseClick(w.refreshButton(), Qt::LeftButton);
        // Checked without waiting, so an accepted press has to announce its start within the click
        // itself.
        QCOMPARE(starts.size(), 1);
        QVERIFY(finished.wait(10000));

        // Each advance is added to the clock as the previous step left it, not to the time of the
        // last accepted press.
        struct Step {
            std::chrono::microseconds advance;
            QString notice; // empty: accepted
        };
        // The wait left is rounded up: after 3.2 s, 26.8 s remain and read 27; at 29.999 s and at
        // 29.999999 s less than one second remains and reads 1. The refused presses do not restart
        // the wait, or the fourth step would not be accepted at 30 s.
        const QList<Step> steps{
            {3200ms, QStringLiteral("Please wait 27 seconds before refreshing again.")},
            {26799ms, QStringLiteral("Please wait 1 seconds before refreshing again.")},
            {std::chrono::microseconds(999),
             QStringLiteral("Please wait 1 seconds before refreshing again.")},
            {std::chrono::microseconds(1), QString()}, // exactly 30 seconds
            {-1h, QString()},                          // the clock was set back
        };
        for (const Step &s : steps) {
            clock.advance(s.advance);
            const qsizetype before = starts.size();
            QTest::mouseClick(w.refreshButton(), Qt::LeftButton);
            if (s.notice.isEmpty()) {
                QCOMPARE(starts.size(), before + 1);
                // The next press is measured from this one, so its load has to end first.
                QVERIFY(finished.wait(10000));
            } else {
                QCOMPARE(starts.size(), before);
                QCOMPARE(w.noticeText(), s.notice);
            }
        }
    }

    void layoutByWindowWidth_data()
    {
        // The rows sit on both sides of the two limits: small type below 600, two columns from 900
        // on.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoColumn");
        QTest::addColumn<bool>("smallType");
        QTest::newRow("599") << 599 << false << true;
        QTest::newRow("600") << 600 << false << false;
        QTest::newRow("899") << 899 << false << false;
        QTest::newRow("900") << 900 << true << false;
    }
    void layoutByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, twoColumn);
        QFETCH(bool, smallType);
        DashboardWorld w;
        QVERIFY(w.open(width));
        QCOMPARE(w.screen->panels()->isTwoColumn(), twoColumn);
        QCOMPARE(w.screen->panels()->isCompactType(), smallType);
        QWidget *summary = w.screen->findChild<QWidget *>(QStringLiteral("salesSummaryCard"));
        QWidget *payments = w.screen->findChild<QWidget *>(QStringLiteral("salesByPaymentMethodCard"));
        QWidget *products = w.screen->findChild<QWidget *>(QStringLiteral("popularProductsCard"));
        if (twoColumn) {
            // With two columns the payments stand under the summary and the products beside them.
            // In one column the products come between the summary and the payments.
            QCOMPARE(summary->x(), payments->x());
            QVERIFY(products->x() > summary->x());
            QVERIFY(payments->y() > summary->y());
        } else {
            QCOMPARE(summary->x(), products->x());
            QVERIFY(summary->y() < products->y());
            QVERIFY(products->y() < payments->y());
        }
    }

    // Through the router: signed in, the order page opened from the sidebar, a sale completed there, and
    // "Dashboard" chosen on the order page: the dashboard's reload shows the sale.
    void comingBackFromTheOrderPageShowsTheSale()
    {
        // Supplies the store and the server alone: its own screen is never opened, and the
        // dashboard tested here is the one the application makes.
        DashboardWorld w;
        QWidget window;
        window.resize(1280, 720);
        HalvoraApp *app = selvane::main(0, nullptr);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(app);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *login = qobject_cast<LoginScreen *>(app->navigator()->top());
        QVERIFY(login);
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("admin"));
        QTest::keyClicks(login->passwordEdit(), QString::fromLatin1(TestEnv::kAdminPassword));
        QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("loginButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DashboardScreen *>(app->navigator()->top()));
        ShiftService().open(0);
        auto *shell = qobject_cast<DashboardScreen *>(app->navigator()->top());
        QTRY_VERIFY(shell->findChild<DashboardContent *>());
        auto *dashboard = shell->findChild<DashboardContent *>();
        QTRY_COMPARE(dashboard->findChild<QLabel *>(QStringLiteral("totalSalesValue"))->text(),
                     QStringLiteral("Rp 0"));
        // The first synchronisation must be over, so that the later figure comes from the reload
        // on return and not from a first load ending late.
        QTRY_VERIFY(!DatabaseService::isSyncing());

        // Takes the page because the button and the sidebar are looked up inside it; the menu
        // button is pressed before the entry is chosen.
        const auto chooseInSidebar = [](QWidget *page, SidebarSection section) {
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
            QTest::mouseClick(page->findChild<Sidebar *>()->item(section), Qt::LeftButton);
        };
        chooseInSidebar(shell, SidebarSection::order);
        QTRY_VERIFY(qobject_cast<OrderScreen *>(app->navigator()->top()));
        auto *page = qobject_cast<OrderScreen *>(app->navigator()->top());
        auto *order = page->findChild<OrderContent *>();
        QVERIFY(order);
        QTRY_VERIFY(!order->state().isLoading);
        ProductRef tubruk;
        // The lambda is evaluated again on each try until the product list holds the name; the
        // match is kept in tubruk for the call below.
        QTRY_VERIFY([&] {
            for (const ProductRef &p : order->state().products)
                if (p->name == QLatin1String("Kopi TUBRUK"))
                    tubruk = p;
            return tubruk != nullptr;
        }());
        order->addToCart(tubruk);
        QTRY_COMPARE(order->state().cart->itemCount(), 1);
        QTest::mouseClick(order->findChild<QPushButton *>(QStringLiteral("checkoutButton")), Qt::LeftButton);
        completeCheckout(QStringLiteral("Sari"), {QStringLiteral("10000")});
        QDialog *receipt = waitDialog(QStringLiteral("receiptDialog"));
        QVERIFY(receipt);
        QTest::mouseClick(receipt->findChild<QPushButton *>(QStringLiteral("doneButton")), Qt::LeftButton);
        QTRY_VERIFY(order->state().cart->isEmpty());

        chooseInSidebar(page, SidebarSection::dashboard);
        QTRY_VERIFY(qobject_cast<DashboardScreen *>(app->navigator()->top()));
        // The same widget pointer as before the visit to the order page, so this also relies on
        // the dashboard staying alive underneath it.
        QTRY_COMPARE(dashboard->findChild<QLabel *>(QStringLiteral("totalSalesValue"))->text(),
                     QStringLiteral("Rp 10.000"));
        QCOMPARE(dashboard->findChild<QLabel *>(QStringLiteral("transactionCountValue"))->text(),
                 QStringLiteral("1 transactions"));
        // Deleted while the world still exists. Its destructor takes it out of the window's
        // children, so the window does not delete it again.
        delete app;
    }

    void leavingWhileSyncRunsDoesNotCrash()
    {
        DashboardWorld w;
        fake::Response slow = fake::Response::json(testMenu());
        slow.delayMs = 300;
        w.pos.server.setResponse("/api_get/getMenu", slow);
        QVERIFY(w.open(1000, false));
        // The dashboard is destroyed only once its menu request has arrived, so that the
        // synchronisation is certainly under way.
        QTRY_COMPARE(w.pos.server.requests("/api_get/getMenu").size(), 1);
        w.screen.reset();
        // A second pull queues behind the first: once it is answered, so is the one the dashboard waited on.
        run(w.pos.db.syncMenuFromServer());
        // Discounts follow the menu in a full synchronisation, so no request for them shows that
        // it stopped once its dashboard was gone.
        QCOMPARE(w.pos.server.requests("/api_get/getDiscount").size(), 0);
    }
};

QTEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
