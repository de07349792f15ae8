// Renders the application's screens offscreen to PNG files and checks that each picture shows something:
// many colours and dark (text) pixels. Exit status 1 when a picture is blank or shows no text.
//
//   selvane_screenshots <output directory>

#include "app/halvora_app.h"
#include "printing/qt_print_service.h"
#include "app/main.h"
#include "screens/dashboard/dashboard_content.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/history/order_history_content.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_content.h"
#include "screens/products/product_list_content.h"
#include "screens/settings/settings_content.h"
#include "screens/users/user_management_content.h"
#include "models/order_status.h"
#include "services/auth_service.h"
#include "services/cart_service.h"
#include "services/database_service.h"
#include "services/receipt_service.h"
#include "services/shift_service.h"
#include "ui/navigator.h"
#include "ui/theme_service.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace selvane;

namespace {

// Tests the condition first and the deadline second, so a condition that already holds returns
// true at once, even with ms at 0. The condition runs once per pass, and callers use that to store
// the widget they look for in a captured variable. False means that the time ran out.
bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events must be handled between tests, as no exec() loop runs in this program: without
        // this call timers, paints and queued signals would stand still and the condition could
        // not change.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() leaves objects given to deleteLater() alone here, so their deletion is
        // sent explicitly. Without it closed dialogs would stay in the object tree and later
        // findChild() calls could return them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Handles what is already queued and what that work queues in turn, such as a layout pass followed
// by a repaint, for which one round may be too few. It does not wait for time to pass: anything
// that depends on a timer or on slower work needs waitFor().
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The measurements of one picture, without a verdict. save() and savePrinted() apply limits of
// their own, because a coloured screen and a black and white receipt differ in what counts as
// normal.
struct Check {
    int colours = 0;
    // Sharp light-to-dark steps between neighbouring pixels: the strokes of letters (and icons). A flat
    // picture, however dark, has none.
    qint64 textEdges = 0;
};

// Compares each pixel only with its left neighbour in the same row. A black pixel (grey 0) beside
// a white one (255) differs by 255 and counts; greys 120 and 200 differ by 80 and do not. A null
// image has no rows and yields zeros.
Check inspect(const QImage &image)
{
    Check c;
    QSet<QRgb> colours;
    // RGB32 stores every pixel as one 32-bit value with opaque alpha, which lets the scan line be
    // read as QRgb and keeps differences in alpha from counting as extra colours.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            colours.insert(line[x]);
            // The first pixel of a row has no left neighbour. A vertical black stroke on white
            // counts twice per row, once on entering and once on leaving it, so a stroke 10 rows
            // high gives 20 edges.
            if (x > 0 && std::abs(qGray(line[x]) - qGray(line[x - 1])) > 100)
                ++c.textEdges;
        }
    }
    c.colours = int(colours.size());
    return c;
}

// Writes the picture before judging it, so one that fails the check is still on disk to look at.
// False means either that it could not be written or that it failed the check.
bool save(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    const Check c = inspect(image);
    // Both limits must hold: a smooth gradient has colours enough but no edges, and bare
    // two-colour text has edges but only 2 colours.
    const bool ok = c.colours >= 24 && c.textEdges >= 100;
    std::printf("%s: %dx%d, %d colours, %lld text edges%s\n", qPrintable(path), image.width(), image.height(),
                c.colours, c.textEdges, ok ? "" : "  <-- blank or without text");
    return ok;
}

// The window with a modal dialog drawn over it, as a person sees it.
QImage withDialog(QWidget *window, QDialog *dialog)
{
    // Grabbing a widget draws its child widgets but not separate windows such as a dialog, so the
    // dialog has to be grabbed by itself and painted on top.
    QImage image = window->grab().toImage();
    QPainter p(&image);
    // Black at alpha 90 of 255 dims the window behind the dialog: a white pixel of 255 drops to
    // about 165.
    p.fillRect(image.rect(), QColor(0, 0, 0, 90));
    const QPixmap d = dialog->grab();
    // The size in logical units, not in pixels of the pixmap: on a display with a scale of 2, a
    // pixmap 800 pixels wide is drawn 400 wide.
    const QSize size = d.deviceIndependentSize().toSize();
    // Centred by halving the space left over: a dialog 480 wide over a window 1280 wide starts at
    // x = 400. A dialog larger than the window gets a negative start and is cut off at the edges.
    p.drawPixmap(
        QRect(QPoint((image.width() - size.width()) / 2, (image.height() - size.height()) / 2), size), d);
    return image;
}

// Gives null when the screen on top of the navigator is of another type, so the same call serves
// as a test for which screen is showing and as access to it.
template <typename T> T *top(HalvoraApp *app) { return qobject_cast<T *>(app->navigator()->top()); }

// Signs in through the widgets, as a user would, and takes the dashboard arriving on top as the
// proof of success. It needs the login screen on top and returns false at once without it; a
// sign-in that never reaches the dashboard takes the full 5 seconds to fail.
bool signIn(HalvoraApp *app, const QString &user, const QString &password)
{
    auto *login = top<LoginScreen>(app);
    if (!login)
        return false;
    login->usernameEdit()->setText(user);
    login->passwordEdit()->setText(password);
    login->findChild<QPushButton *>(QStringLiteral("loginButton"))->click();
    return waitFor([&] { return top<DashboardScreen>(app) != nullptr; });
}

// A busy table's receipt: several lines, item and order discounts, two payments and a product name
// longer than the paper is wide.
QString demoReceipt(qint64 paperSize)
{
    StoreProfileModel profile;
    profile.storeName = QStringLiteral("Kopi Selvane");
    profile.storeAddress = QStringLiteral("Jl. Melati No. 7\nBlok C, Bandung");
    profile.storePhone = QStringLiteral("0812-3456-789");
    profile.receiptFooter = QStringLiteral("Terima kasih, sampai jumpa!");
    profile.paperSize = paperSize;
    // The name doubles as the id, so two calls with the same name give separate objects that carry
    // the same id, as with the two "Kopi Susu" below.
    const auto product = [](const QString &name) {
        auto p = std::make_shared<ProductModel>();
        p->id = name;
        p->name = name;
        return ProductRef(p);
    };
    const auto member =
        std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 10});
    CartService cart;
    for (int i = 0; i < 2; ++i)
        cart.addToCart(product(QStringLiteral("Kopi Susu")), 18000, QStringLiteral("ES"), member);
    cart.addToCart(product(QStringLiteral("Es Kopi Gula Aren Susu Oat Extra Shot Espresso")), 32000,
                   QStringLiteral("LRG"));
    cart.addToCart(product(QStringLiteral("Croissant Cokelat")), 22000);
    cart.addToCart(product(QStringLiteral("Teh Tarik")), 15000, QStringLiteral("PNS"));
    cart.setDiscount(
        std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("2"), QStringLiteral("Promo Pagi"), 5}));
    Order order = cart.toOrder();
    order.code = QStringLiteral("HI0305481207");
    order.customerName = QStringLiteral("Budi");
    order.note = QStringLiteral("Meja 4");
    // Before discounts the items come to 2 x 18000 + 32000 + 22000 + 15000 = 105000. The two
    // payments add up to 110000, so the receipt has an overpayment to show as well.
    order.payments = {Payment{QStringLiteral("QRIS Mandiri"), 50000.0},
                      Payment{QStringLiteral("Cash"), 60000.0}};
    return ReceiptService::generateTextReceipt(order, profile, QStringLiteral("Sari"));
}

// The receipt printed as the print dialog prints it, onto a PDF printer, and its first page rendered to
// PNG by pdftoppm at 150 dots per inch.
bool savePrinted(const QString &text, qint64 paperSize, const QString &dir, const QString &name)
{
    // Holds the PDF and the rendered page and is deleted with them on every return; only the copy
    // saved to dir outlives this function.
    QTemporaryDir work;
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("receipt.pdf"));
    {
        // The printer lives in a block of its own so that it is destroyed, and the PDF complete,
        // before pdftoppm opens the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setDocName(QStringLiteral("receipt.pdf"));
        QtPrintService::drawPages(printer, ReceiptPages::fromText(text, paperSize));
    }
    // A name without its extension: with -singlefile pdftoppm adds only ".png" and no page number,
    // which is the name loaded further down. Without that option the file name would carry a page
    // number and the load would fail.
    const QString stem = QDir(work.path()).filePath(QStringLiteral("page"));
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                    QStringLiteral("-singlefile"), pdf, stem});
    // waitForFinished() is also false when the program could not be started, so a machine without
    // pdftoppm ends up here too, with nothing after the colon in the message.
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        std::fprintf(stderr, "screenshots: pdftoppm failed: %s\n",
                     pdftoppm.readAllStandardError().constData());
        return false;
    }
    const QImage page(stem + QStringLiteral(".png"));
    const QString path = QDir(dir).filePath(name);
    // A null page means that pdftoppm left no readable file, even though it reported success; it
    // shares the message for a failed write.
    if (page.isNull() || !page.save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Black on white: the check is for the strokes of letters only.
    const Check c = inspect(page);
    const bool ok = c.textEdges >= 1000;
    std::printf("%s: %dx%d, %lld text edges%s\n", qPrintable(path), page.width(), page.height(), c.textEdges,
                ok ? "" : "  <-- blank");
    return ok;
}

// Passes one paper size to both the text and the pages, which have to agree: the receipt text is
// made for the paper size in its store profile and then drawn on pages of the size given here.
bool saveReceipt(qint64 paperSize, const QString &dir, const QString &name)
{
    return savePrinted(demoReceipt(paperSize), paperSize, dir, name);
}

// The first visible top-level dialog of this name, waited for.
QDialog *visibleDialog(const QString &name, int ms = 5000)
{
    // Stays null until a match is found, so a timeout returns null and callers can test the result
    // directly.
    QDialog *found = nullptr;
    waitFor(
        [&] {
            // Goes through all top-level widgets of the application, so the dialog is found
            // whoever its parent is. Name and visibility are tested before the cast stores
            // anything, which keeps a hidden dialog of the same name from being returned.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible() && (found = qobject_cast<QDialog *>(w)))
                    return true;
            return false;
        },
        ms);
    return found;
}

// Every product in every variant into the cart: a cart longer than any window, for the small-window
// pictures.
void fillLongCart(OrderContent *order, QWidget *window)
{
    for (const ProductRef &product : order->state().products) {
        // A product without variants still gets one pass, so it enters the cart once.
        const qsizetype variants = std::max<qsizetype>(1, product->variants.size());
        for (qsizetype v = 0; v < variants; ++v) {
            order->addToCart(product);
            // The visible options dialog: one closed before may still wait for its deletion.
            QDialog *options = nullptr;
            // Not every product opens the options dialog, so running out of time is a normal
            // answer here. The limit is kept at 300 ms because each product that does not ask
            // costs the whole of it.
            const bool asked = waitFor(
                [&] {
                    for (QDialog *d : window->findChildren<QDialog *>(QStringLiteral("itemOptionsDialog")))
                        if (d->isVisible())
                            options = d;
                    return options != nullptr;
                },
                300);
            if (asked) {
                const auto radios = options->findChildren<QRadioButton *>(QStringLiteral("variantRadio"));
                // The pass number picks the radio button, so pass 0 takes the first variant and
                // pass 1 the second. With fewer buttons than passes the dialog's own selection is
                // left as it is.
                if (v < radios.size())
                    radios.at(v)->setChecked(true);
                options->findChild<QPushButton *>(QStringLiteral("addToCartButton"))->click();
                // The next pass looks for a visible dialog of the same name, so this one has to be
                // hidden first or it would be taken for the new one.
                waitFor([&] { return !options->isVisible(); }, 1000);
            }
            settle();
            // Catering orders come by the dozen.
            if (product->name.startsWith(QLatin1String("Paket")))
                for (int n = 0; n < 11; ++n) {
                    // The buttons are looked up again for every click, because a click may rebuild
                    // the cart's lines and leave older pointers dangling. The last button belongs
                    // to the line at the end of the cart; one piece added above and 11 clicks make
                    // 12.
                    const auto plus = order->findChildren<QToolButton *>(QStringLiteral("plusButton"));
                    if (!plus.isEmpty())
                        plus.last()->click();
                    settle();
                }
        }
    }
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    // Status 2 marks a wrong call, apart from status 1 for pictures that failed.
    if (argc < 2) {
        std::fprintf(stderr, "usage: selvane_screenshots <output directory>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent directories too and accepts a directory that already exists. Its
    // result is not tested; a directory that cannot be made shows up as the first picture failing
    // to save.
    QDir().mkpath(outDir);

    // A fresh store of its own, with demo settings, so that the pictures never touch a real till.
    QTemporaryDir home;
    // The environment has to be set before the application object and the store exist, since Qt
    // derives its data and config locations on Linux from these variables. The temporary directory
    // is declared ahead of the application and the window, so it is removed after both are gone.
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    // The administrator's signIn() further down types this same password, so the two have to be
    // changed together.
    qputenv("SELVANE_ADMIN_PASSWORD", "admin123");
    qputenv("SELVANE_RECOVERY_PIN", "123456");
    // Drops a server address inherited from the calling shell, so that it cannot reach the
    // application in this run.
    qunsetenv("SELVANE_SERVER_URL");

    QApplication runtime(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("halvora"));
    window.resize(1280, 720);
    // The qualified name calls the application's own main, which returns its root widget and not
    // an exit status. It comes after the QApplication because no widget may be created before
    // that.
    HalvoraApp *app = selvane::main(0, nullptr);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    window.show();
    settle();

    // Collects the verdict of every picture. The operator &= always evaluates its right side, so
    // one bad picture does not stop the ones after it. A dialog or page that later steps depend on
    // ends the run with 1 instead.
    bool ok = true;
    ok &= save(window.grab().toImage(), outDir, QStringLiteral("login.png"));

    top<LoginScreen>(app)->findChild<QPushButton *>(QStringLiteral("forgotPasswordButton"))->click();
    QDialog *dialog = nullptr;
    // The assignment inside the condition hands the dialog to the code below. Visibility is waited
    // for as well, because a dialog can exist before it is laid out and shown.
    waitFor([&] {
        return (dialog = window.findChild<QDialog *>(QStringLiteral("recoveryDialog"))) &&
               dialog->isVisible();
    });
    if (!dialog) {
        std::fprintf(stderr, "screenshots: the recovery dialog did not open\n");
        return 1;
    }
    settle();
    ok &= save(withDialog(&window, dialog), outDir, QStringLiteral("recovery.png"));
    // Closed before signing in, so that the dialog does not lie over the login screen in what
    // follows.
    dialog->reject();
    settle();

    if (!signIn(app, QStringLiteral("admin"), QStringLiteral("admin123"))) {
        std::fprintf(stderr, "screenshots: the administrator could not sign in\n");
        return 1;
    }
    settle();
    ok &= save(window.grab().toImage(), outDir, QStringLiteral("dashboard.png"));
    top<DashboardScreen>(app)->openSidebar();
    settle();
    ok &= save(window.grab().toImage(), outDir, QStringLiteral("dashboard_admin_sidebar.png"));

    // The account is written straight to the database while the administrator is still signed in.
    // The last argument is the user name and the second the password that signIn() types below.
    DatabaseService().addUser(QStringLiteral("Sari Kasir"), QStringLiteral("kasir123"),
                              QStringLiteral("kasir"), QStringLiteral("sari"));
    // signIn() accepts only a login screen on top, so the administrator has to be logged out, and
    // the change of screen settled, before the cashier's turn.
    top<DashboardScreen>(app)->logout();
    settle();
    if (!signIn(app, QStringLiteral("sari"), QStringLiteral("kasir123"))) {
        std::fprintf(stderr, "screenshots: the cashier could not sign in\n");
        return 1;
    }
    top<DashboardScreen>(app)->openSidebar();
    settle();
    ok &= save(window.grab().toImage(), outDir, QStringLiteral("dashboard_cashier_sidebar.png"));

    // A fuller menu in the first category, with catering prices, so that the small-window pictures show a
    // cart of many lines and amounts of many digits.
    {
        // Done before the order page is opened, so that the page finds these products when it
        // loads.
        DatabaseService db;
        // value(0) returns a default category for an empty list instead of reading past its end.
        const QString category = db.getCategories().value(0).id;
        const QStringList names{
            QStringLiteral("Nasi Goreng Spesial"),  QStringLiteral("Paket Tumpeng Keluarga"),
            QStringLiteral("Mie Ayam Bakso"),       QStringLiteral("Soto Betawi"),
            QStringLiteral("Sate Ayam Madura"),     QStringLiteral("Es Kopi Gula Aren 1 Liter"),
            QStringLiteral("Pisang Goreng Keju"),   QStringLiteral("Teh Tarik"),
            QStringLiteral("Paket Nasi Box Kantor")};
        for (int i = 0; i < names.size(); ++i) {
            ProductModel p;
            p.id = QStringLiteral("extra%1").arg(i);
            p.name = names.at(i);
            p.categoryId = category;
            // Prices rise by 137500 a step: the first product costs 15000, the second 152500 and
            // the ninth 15000 + 8 x 137500 = 1115000. Twelve of the ninth, as fillLongCart()
            // orders it, come to 13380000.
            p.variants = {ProductVariant{QStringLiteral("x%1").arg(i), QStringLiteral("Reguler"),
                                         double(15000 + i * 137500), QStringLiteral("REG")}};
            db.insertProduct(p);
        }
    }

    // The order page with a filled cart, then its checkout dialog.
    top<DashboardScreen>(app)->selectSection(SidebarSection::order);
    OrderContent *order = nullptr;
    // Waits for the page and for the end of its loading, because the product list read below comes
    // from its state.
    waitFor([&] { return (order = window.findChild<OrderContent *>()) && !order->state().isLoading; });
    if (!order) {
        std::fprintf(stderr, "screenshots: the order page did not open\n");
        return 1;
    }
    // Gives a running sync up to 2 seconds to end; the run goes on whether it did or not.
    waitFor([&] { return DatabaseService::isSyncing() == false; }, 2000);
    const QList<ProductRef> products = order->filteredProducts();
    // Adds the second product twice and the others once (i % 2 is 0, 1, 0), which makes four
    // additions of at most three products. A shorter menu simply gives fewer.
    for (int i = 0; i < std::min<qsizetype>(3, products.size()); ++i)
        for (int n = 0; n <= i % 2; ++n)
            order->addToCart(products.at(i));
    // A product with choices opens its options dialog: take the first choice.
    QDialog *options = nullptr;
    // Answers one options dialog per round and ends when none is visible for 300 ms, so it copes
    // with no dialog as well as with several. The settle() after each click lets the answered
    // dialog go away before the next search.
    while (waitFor(
        [&] {
            return (options = window.findChild<QDialog *>(QStringLiteral("itemOptionsDialog"))) &&
                   options->isVisible();
        },
        300)) {
        options->findChild<QPushButton *>(QStringLiteral("addToCartButton"))->click();
        settle();
    }
    settle();
    ok &= save(window.grab().toImage(), outDir, QStringLiteral("order_cart.png"));
    // The first sale with no shift open asks for the opening cash first.
    order->findChild<QPushButton *>(QStringLiteral("checkoutButton"))->click();
    // A missing prompt only marks the run as failed, since the checkout dialog may still come up;
    // a missing checkout dialog ends the run, because the steps after it fill in its fields.
    if (QDialog *prompt = visibleDialog(QStringLiteral("openShiftDialog"))) {
        prompt->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit"))->setText(QStringLiteral("500.000"));
        settle();
        ok &= save(withDialog(&window, prompt), outDir, QStringLiteral("shift_open_prompt.png"));
        prompt->findChild<QPushButton *>(QStringLiteral("cashConfirmButton"))->click();
        settle();
    } else {
        std::fprintf(stderr, "screenshots: the open-shift prompt did not open\n");
        ok = false;
    }
    QDialog *checkout = nullptr;
    waitFor([&] {
        return (checkout = window.findChild<QDialog *>(QStringLiteral("checkoutDialog"))) &&
               checkout->isVisible();
    });
    if (!checkout) {
        std::fprintf(stderr, "screenshots: the checkout dialog did not open\n");
        return 1;
    }
    checkout->findChild<QLineEdit *>(QStringLiteral("customerNameEdit"))->setText(QStringLiteral("Budi"));
    // Adds a part payment before the picture, so that the dialog is shown with a payment already
    // listed.
    checkout->findChild<QLineEdit *>(QStringLiteral("amountEdit"))->setText(QStringLiteral("20000"));
    checkout->findChild<QToolButton *>(QStringLiteral("addPaymentButton"))->click();
    settle();
    ok &= save(withDialog(&window, checkout), outDir, QStringLiteral("checkout_dialog.png"));
    checkout->reject();
    settle();
    // A long cart in small windows: the totals and the cart's buttons stay in view while its lines scroll.
    fillLongCart(order, &window);
    // Sizes are applied from large to small, and each picture is named after its own, such as
    // order_800x600.png. The layout has to settle before scrolling, because the scroll bar's
    // maximum depends on the new height.
    for (const QSize size : {QSize(800, 600), QSize(600, 500)}) {
        window.resize(size);
        settle();
        // Scrolled to the catering lines at the end of the cart, the widest amounts.
        if (auto *lines = order->findChild<QScrollArea *>(QStringLiteral("cartLinesScroll")))
            lines->verticalScrollBar()->setValue(lines->verticalScrollBar()->maximum());
        settle();
        ok &= save(window.grab().toImage(), outDir,
                   QStringLiteral("order_%1x%2.png").arg(size.width()).arg(size.height()));
    }
    // Back to the first size, so the small windows affect only their own two pictures.
    window.resize(1280, 720);
    settle();
    // The back-office sections, each in a window of the shell's size.
    const auto section = [&](QWidget *content, const QString &name) {
        QWidget frame;
        frame.setProperty("page", true);
        // A plain QWidget does not paint a style sheet background unless this attribute is set.
        // The "page" property is set before the frame is shown, in time for style rules that
        // select on it.
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        auto *column = new QVBoxLayout(&frame);
        column->addWidget(content);
        frame.show();
        settle();
        // Content without a progress widget passes at once; otherwise the picture waits until the
        // progress is hidden, or for 5 seconds at most. The widget is looked up on each pass
        // because it may be gone by the next.
        waitFor([&] {
            return !content->findChild<QWidget *>(QStringLiteral("settingsProgress")) ||
                   !content->findChild<QWidget *>(QStringLiteral("settingsProgress"))->isVisible();
        });
        settle();
        ok &= save(frame.grab().toImage(), outDir, name);
    };
    // A day of sales (paid in several ways, one held, one voided) for the dashboard and the order history.
    {
        DatabaseService db;
        const QList<ProductModel> menu = db.getProducts();
        const QStringList customers{QStringLiteral("Budi"), QStringLiteral("Sari"), QStringLiteral("Dewi"),
                                    QStringLiteral("Ömer"), QStringLiteral("Ani")};
        const QStringList methods{QStringLiteral("Cash"), QStringLiteral("QRIS Mandiri"),
                                  QStringLiteral("EDC")};
        // Makes 14 orders, or none when the menu is empty. The pattern depends only on i, so the
        // same menu gives the same orders on every run.
        for (int i = 0; i < 14 && !menu.isEmpty(); ++i) {
            CartService cart;
            for (int l = 0; l <= i % 3; ++l) {
                // Steps through the menu and wraps round at its end. Order i = 4 has two lines,
                // positions 12 and 13; with 10 products these are the third and the fourth.
                const ProductModel &p = menu.at((i * 3 + l) % menu.size());
                if (p.variants.isEmpty())
                    continue;
                for (int n = 0; n <= (i + l) % 2; ++n)
                    cart.addToCart(std::make_shared<const ProductModel>(p), p.variants.first().price,
                                   p.variants.first().code);
            }
            const bool held = i == 13; // the newest orders show every badge
            Order order = cart.toOrder();
            // Codes run from HI1512000 up to HI1512012, and the held order becomes HOLD1512013.
            order.code = QStringLiteral("%1%2")
                             .arg(held ? QStringLiteral("HOLD") : QStringLiteral("HI"))
                             .arg(1512000 + i);
            order.customerName = customers.at(i % customers.size());
            // Paid orders are settled exactly, with the method changing from order to order: i = 0
            // pays in cash, 1 by QRIS, 2 by EDC, 3 in cash again. A held order has no payment yet.
            if (!held)
                order.payments = {Payment{methods.at(i % methods.size()), cart.total()}};
            order.status = held ? order_status::kHeld : order_status::kFinished;
            order.cashier = AuthService::currentUser();
            db.saveOrder(order);
            // Has to follow saveOrder() directly, while the order just saved is still the last
            // transaction. One round later the call would pick the held order.
            if (i == 12)
                db.voidOrder(*db.getLastTransactionId());
        }
    }
    {
        auto *dashboard = new DashboardContent;
        bool loaded = false;
        // Connected before the frame is shown, so that a load started by showing it cannot finish
        // unnoticed. The flag is declared before the frame and so outlives the widget whose signal
        // writes to it.
        QObject::connect(dashboard, &DashboardContent::salesSummaryLoadFinished,
                         [&loaded] { loaded = true; });
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(dashboard);
        frame.show();
        // Allows 15 seconds in place of the usual 5. A timeout does not stop the run: the picture
        // is taken of whatever is there and save() judges it.
        waitFor([&] { return loaded; }, 15000);
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("dashboard_sales.png"));
    }
    {
        auto *history = new OrderHistoryContent;
        bool loaded = false;
        // The same order as for the dashboard above: the flag and the connection come first, then
        // the frame is shown, and only then does the wait begin.
        QObject::connect(history, &OrderHistoryContent::ordersLoaded, [&loaded] { loaded = true; });
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(history);
        frame.show();
        waitFor([&] { return loaded; });
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("order_history.png"));
    }
    section(new ProductListContent, QStringLiteral("products.png"));
    section(new UserManagementContent, QStringLiteral("users.png"));
    // The product dialog editing a product of three sizes, over the product list.
    {
        // Stored before the product list is built, so that the list contains its card.
        DatabaseService().insertProduct(ProductModel{
            QStringLiteral("prod_sizes"),
            QStringLiteral("Es Kopi Susu"),
            QStringLiteral("cat1"),
            {{QStringLiteral("901"), QStringLiteral("Reguler"), 18000, QStringLiteral("EKS-REG")},
             {QStringLiteral("902"), QStringLiteral("Large"), 22000, QStringLiteral("EKS-LRG")},
             {QStringLiteral("903"), QStringLiteral("Jumbo"), 26500, QStringLiteral("EKS-JMB")}}});
        auto *products = new ProductListContent;
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(products);
        frame.show();
        settle();
        QToolButton *edit = nullptr;
        // All cards share one object name, so the right one is picked by the product id in its
        // property. The edit button is then searched inside that card only, as other cards may
        // have a button of the same name.
        for (QWidget *card : products->findChildren<QWidget *>(QStringLiteral("productCard")))
            if (card->property("productId").toString() == QLatin1String("prod_sizes"))
                edit = card->findChild<QToolButton *>(QStringLiteral("editProductButton"));
        QDialog *productDialog = nullptr;
        // Without the card or its button nothing is clicked, productDialog stays null and the test
        // below ends the run.
        if (edit) {
            edit->click();
            waitFor([&] {
                return (productDialog = frame.findChild<QDialog *>(QStringLiteral("productDialog"))) &&
                       productDialog->isVisible();
            });
        }
        if (!productDialog) {
            std::fprintf(stderr, "screenshots: the product dialog did not open\n");
            return 1;
        }
        settle();
        ok &= save(withDialog(&frame, productDialog), outDir, QStringLiteral("product_dialog_variants.png"));
        productDialog->reject();
        settle();
    }
    section(new SettingsContent, QStringLiteral("settings.png"));
    // Another preset: nothing of the coffee browns may stay behind.
    ThemeService::instance().setTheme(QStringLiteral("crimson"));
    // Lets the change of theme reach the existing widgets before a new settings page is built
    // under it.
    settle();
    section(new SettingsContent, QStringLiteral("settings_crimson.png"));

    // A network printer at the counter: its section of the settings, and the receipt dialog's three ways
    // of printing, in the default preset again (where the red of an error stands out).
    ThemeService::instance().setTheme(QStringLiteral("coffee"));
    settle();
    {
        CounterPrinterModel counter;
        counter.kind = CounterPrinterModel::Kind::Network;
        counter.host = QStringLiteral("192.168.1.50");
        counter.drawer = CounterPrinterModel::Drawer::Pin2;
        // Stored before the settings page is built, so that the page loads these values into its
        // fields.
        DatabaseService().saveCounterPrinter(counter);
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        auto *column = new QVBoxLayout(&frame);
        auto *content = new SettingsContent;
        column->addWidget(content);
        frame.show();
        settle();
        waitFor([&] {
            auto *progress = content->findChild<QWidget *>(QStringLiteral("settingsProgress"));
            return !progress || !progress->isVisible();
        });
        settle();
        auto *card = content->findChild<QWidget *>(QStringLiteral("counterPrinterCard"));
        // The form is taller than the frame, so the card is scrolled into view. This comes after
        // the layout has settled, since positions are not final before that.
        if (auto *scroll = content->findChild<QScrollArea *>(); scroll && card)
            scroll->ensureWidgetVisible(card, 0, 0);
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("settings_counter_printer.png"));

        // The paper size appears twice, once for the receipt text and once for the dialog, and the
        // two have to match.
        auto *dialog = new ReceiptDialog(demoReceipt(58), 58, std::make_shared<PlatformReceiptPrinter>(),
                                         &frame, &frame);
        // open() returns at once, whereas exec() would hold this function until somebody closed
        // the dialog and no picture could be taken.
        dialog->open();
        settle();
        ok &= save(withDialog(&frame, dialog), outDir, QStringLiteral("receipt_dialog_counter.png"));
        dialog->reject();
        delete dialog;
        settle();
        // A host that is no address: saving shows why under the field and keeps what is stored.
        if (auto *host = content->findChild<QLineEdit *>(QStringLiteral("counterHostEdit"))) {
            // The last number, 300, is above the 255 that a part of an IPv4 address can hold.
            host->setText(QStringLiteral("192.168.1.300"));
            content->findChild<QPushButton *>(QStringLiteral("saveSettingsButton"))->click();
            settle();
            // Scrolled again, because the error line may change the height of the form and saving
            // may move the view.
            if (auto *scroll = content->findChild<QScrollArea *>(); scroll && card)
                scroll->ensureWidgetVisible(card, 0, 0);
            settle();
            ok &= save(frame.grab().toImage(), outDir, QStringLiteral("settings_counter_printer_error.png"));
        }
    }

    ok &= saveReceipt(58, outDir, QStringLiteral("receipt_58mm.png"));
    ok &= saveReceipt(80, outDir, QStringLiteral("receipt_80mm.png"));
    // The shift card: a shift's sales, its X report on screen and printed, then its Z report (after the
    // warning about the held order still open and the counted cash) on screen and printed.
    {
        DatabaseService db;
        const QList<ProductModel> menu = db.getProducts();
        const QStringList methods{QStringLiteral("Cash"), QStringLiteral("QRIS Mandiri"),
                                  QStringLiteral("EDC")};
        for (int i = 0; i < 9 && !menu.isEmpty(); ++i) {
            // Takes the products in turn, starting over when the menu has fewer than nine. A
            // product without variants has no price to sell at, so its turn is skipped and the
            // shift gets fewer sales.
            const ProductModel &p = menu.at(i % menu.size());
            if (p.variants.isEmpty())
                continue;
            CartService cart;
            for (int n = 0; n <= i % 3; ++n)
                cart.addToCart(std::make_shared<const ProductModel>(p), p.variants.first().price,
                               p.variants.first().code);
            Order order = cart.toOrder();
            order.code = QStringLiteral("HI%1").arg(1512100 + i);
            order.customerName = QStringLiteral("Tamu");
            // Every third sale, the one in cash, is paid with 3000 more than its total, so the
            // reports have change to deal with; the QRIS and EDC sales are paid exactly.
            order.payments = {
                Payment{methods.at(i % methods.size()), i % 3 == 0 ? cart.total() + 3000 : cart.total()}};
            order.status = order_status::kFinished;
            order.cashier = AuthService::currentUser();
            const qint64 id = db.saveOrder(order);
            // Ties the saved order to the shift through the id that saveOrder() returned. The demo
            // orders made earlier for the dashboard did not get this call.
            ShiftService().record(ShiftEvent::Sale, id);
        }
        auto *settings = new SettingsContent;
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(settings);
        frame.show();
        waitFor(
            [&] { return !settings->findChild<QWidget *>(QStringLiteral("settingsProgress"))->isVisible(); });
        settle();
        auto *card = settings->findChild<QWidget *>(QStringLiteral("shiftCard"));
        if (auto *scroll = settings->findChild<QScrollArea *>(QStringLiteral("settingsForm")); scroll && card)
            scroll->ensureWidgetVisible(card, 0, 0);
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("settings_shift.png"));
        const qint64 paper = db.getStoreProfile().paperSize;
        // A missing card or button skips the X report's pictures, and the test on card keeps
        // findChild() from being called on null. The X report is taken before the Z report, which
        // ends the shift it describes.
        if (auto *x = card ? card->findChild<QPushButton *>(QStringLiteral("xReportButton")) : nullptr) {
            x->click();
            if (QDialog *report = visibleDialog(QStringLiteral("shiftReportDialog"))) {
                settle();
                ok &= save(withDialog(&frame, report), outDir, QStringLiteral("shift_x_report.png"));
                report->reject();
                settle();
            } else {
                std::fprintf(stderr, "screenshots: the X report did not open\n");
                ok = false;
            }
            // The printed report is made anew from the service and not taken from the dialog's
            // text. With no report to give, the printed picture is left out.
            if (const std::optional<ShiftReport> now = ShiftService().xReport())
                ok &= savePrinted(ShiftService::reportText(*now, db.getStoreProfile()), paper, outDir,
                                  QStringLiteral("shift_x_printed.png"));
        }
        if (auto *z = card ? card->findChild<QPushButton *>(QStringLiteral("zReportButton")) : nullptr) {
            z->click();
            // The warning may be absent, so it gets only 2 seconds and its absence is no failure.
            // When it does show it must be confirmed, because the count of the cash comes after
            // it.
            if (QDialog *warning = visibleDialog(QStringLiteral("heldOrdersWarningDialog"), 2000)) {
                settle();
                ok &= save(withDialog(&frame, warning), outDir, QStringLiteral("shift_z_held_warning.png"));
                warning->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"))->click();
            }
            if (QDialog *count = visibleDialog(QStringLiteral("countedCashDialog"))) {
                count->findChild<QLineEdit *>(QStringLiteral("cashAmountEdit"))
                    ->setText(QStringLiteral("640.000"));
                settle();
                ok &= save(withDialog(&frame, count), outDir, QStringLiteral("shift_z_counted_cash.png"));
                // Confirming the counted cash is what leads to the Z report. If this dialog does
                // not appear the report does not either, and the branch below for a missing report
                // marks the run as failed.
                count->findChild<QPushButton *>(QStringLiteral("cashConfirmButton"))->click();
            }
            if (QDialog *report = visibleDialog(QStringLiteral("shiftReportDialog"))) {
                settle();
                ok &= save(withDialog(&frame, report), outDir, QStringLiteral("shift_z_report.png"));
                report->reject();
                settle();
            } else {
                std::fprintf(stderr, "screenshots: the Z report did not open\n");
                ok = false;
            }
            // Read back from the stored reports, as the shift is closed by now; with none stored
            // the printed picture is skipped.
            const QList<ShiftReport> past = ShiftService().pastZReports();
            if (!past.isEmpty())
                ok &= savePrinted(ShiftService::reportText(past.first(), db.getStoreProfile()), paper, outDir,
                                  QStringLiteral("shift_z_printed.png"));
        }
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("settings_shift_closed.png"));
    }
    // The backups card of the settings, with a few days of backups listed.
    {
        DatabaseService db;
        // Makes sure that there is a real backup file, which the loop below copies under the names
        // of earlier days.
        db.dailyBackupIfDue();
        const QString folder = db.backupFolder();
        // The copies differ from the real backup in name only. QFile::copy() does not overwrite,
        // so a name that is already taken is left as it is.
        for (const char *name : {"selvane-2026-03-05_08-01-12.db", "selvane-2026-03-06_07-58-40.db"})
            QFile::copy(db.listBackups().value(0).path, QDir(folder).filePath(QString::fromLatin1(name)));
        auto *settings = new SettingsContent;
        QWidget frame;
        frame.setProperty("page", true);
        frame.setAttribute(Qt::WA_StyledBackground);
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(settings);
        frame.show();
        waitFor(
            [&] { return !settings->findChild<QWidget *>(QStringLiteral("settingsProgress"))->isVisible(); });
        settle();
        auto *scroll = settings->findChild<QScrollArea *>(QStringLiteral("settingsForm"));
        // Goes to the very end of the form, which is where the backups have to be for this
        // picture. The maximum is right only after the settle() above has laid out the form.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("settings_backups.png"));
    }
    // A damaged database file at start-up: the sign-in screen names it and offers the newest good backup.
    {
        // Closed first, so that no open connection goes on working with pages it read earlier and
        // the login screen has to open the file afresh. This block stays last: once the file is
        // damaged, nothing that needs the store can follow.
        DatabaseService::closeConnection();
        QFile file(DatabaseService::databasePath());
        if (file.open(QIODevice::ReadWrite)) {
            // ReadWrite opens the file without truncating it, so only the first 100 bytes change.
            // That is the length of the SQLite file header, without which the file is no longer
            // recognised as a database, although its size is unchanged.
            file.write(QByteArray(100, 'x'));
            file.close();
        }
        auto *login = new LoginScreen;
        QWidget frame;
        frame.resize(1280, 720);
        (new QVBoxLayout(&frame))->addWidget(login);
        frame.layout()->setContentsMargins(0, 0, 0, 0);
        frame.show();
        // The login screen may create its warning late, so the condition accepts null and goes on
        // looking.
        waitFor([&] {
            auto *warning = login->findChild<QWidget *>(QStringLiteral("damagedDatabaseWarning"));
            return warning && warning->isVisible();
        });
        settle();
        ok &= save(frame.grab().toImage(), outDir, QStringLiteral("login_damaged_database.png"));
    }

    // Deleting the widget here also takes it out of the window's layout and child list, so the
    // window does not delete it a second time. It goes while the QApplication and the temporary
    // store still exist.
    delete app;
    return ok ? 0 : 1;
}
