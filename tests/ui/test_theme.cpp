// Colour presets: what each one paints, the fade of a change, and the stored choice.

#include "support/shell_fixture.h"
#include "support/saved_orders.h"

#include "screens/login/recovery_dialog.h"
#include "screens/order/order_content.h"
#include "screens/order/order_screen.h"
#include "services/cart_service.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "ui/theme_service.h"
#include "widgets/sidebar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

using namespace selvane;
using selvane::test::Shell;

namespace {
// Negative coordinates count back from the right or bottom edge: in a picture 200 pixels wide, x =
// -3 reads column 197. The sums are done on the image's own size, so the offsets are image pixels.
QColor pixel(QWidget *w, int x, int y)
{
    const QImage image = w->grab().toImage();
    return image.pixelColor(x < 0 ? image.width() + x : x, y < 0 ? image.height() + y : y);
}

// Counts only exact white, so the blended edge pixels of a glyph are left out. Callers therefore
// ask for more than a small number instead of an exact count, which would vary with the font.
int whitePixels(QWidget *w)
{
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white))
                ++n;
    return n;
}

// Goes through the shared service that the running application follows. A key that is already in
// force changes nothing and starts no fade, so a test that waits for one has to come from a
// different preset.
void switchTo(const QString &key) { ThemeService::instance().setTheme(key); }

// Colours that crimson never draws: those of the other presets as their table gives them, and any brown or
// blue, whatever tone of them.
bool foreign(QRgb rgb)
{
    // The entries carry no alpha, so a colour has to be masked to its lower 24 bits before it is
    // looked up here: 0xFF2563EB becomes 0x2563EB and is found.
    static const QList<QRgb> others{0x8B5E3C, 0x4B382F, 0xF6F1EB, 0x059669, 0x065F46, 0xF0FDF4,
                                    0x2563EB, 0x1E40AF, 0xF8FAFC, 0x374151, 0x1F2937, 0xF9FAFB};
    // Pixels less than half opaque are mostly what lies behind them, so their own tone says little
    // about the preset.
    if (qAlpha(rgb) < 128)
        return false;
    if (others.contains(rgb & 0xFFFFFF))
        return true;
    // The hue comes back as a fraction of the circle, or as -1 for a colour without hue. The
    // negative case has to leave before the scaling to degrees below.
    float h = 0, s = 0, v = 0;
    QColor(rgb).getHsvF(&h, &s, &v);
    if (h < 0)
        return false; // a grey
    h *= 360;
    // Catches tones that are not in the list. 0x3B82F6 has a hue near 217, saturation 0.76 and
    // value 0.96, so it is blue. 0xA0703C has hue 31, saturation 0.63 and value 0.63, so it is
    // brown. Crimson's 0xDC2626 has hue 0 and fits neither range. The upper limits for brown let
    // bright orange pass: 0xF59E0B has a value of 0.96.
    const bool blue = h >= 190 && h <= 260 && s >= 0.3f && v >= 0.3f;
    const bool brown = h >= 15 && h <= 45 && s >= 0.25f && s <= 0.85f && v >= 0.2f && v <= 0.7f;
    return blue || brown;
}

int foreignPixels(const QImage &picture)
{
    // ARGB32 gives each pixel as one QRgb with colour channels not multiplied by alpha. The cast
    // of the scan line below depends on that layout, and premultiplied channels would make
    // half-transparent pixels look darker than they are.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Remembers the verdict for each colour. A screen repeats few colours over very many pixels,
    // so the HSV conversion runs once per distinct value.
    QHash<QRgb, bool> seen;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            auto it = seen.find(line[x]);
            if (it == seen.end())
                it = seen.insert(line[x], foreign(line[x]));
            n += *it;
        }
    }
    return n;
}

// The settings' preset tiles show each preset's own colours on purpose.
bool presetTile(const QWidget *w)
{
    // Starts at the widget itself and climbs through its parents, so a label or icon inside a tile
    // counts as part of the tile too.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("presetTile_")))
            return true;
    return false;
}

// What on `page` is drawn in colours of another preset: its picture (every scrolled area whole), the
// pictures of its buttons, labels and fields, the colours its widgets' style sheets and palettes name.
QStringList foreignColours(QWidget *page)
{
    QStringList found;
    const auto name = [](const QWidget *w) -> QString {
        return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
    };
    // The grab of the page shows a scrolled area only as far as its viewport reaches. The inner
    // widget of each visible area is added as a picture of its own, which brings in the rows
    // scrolled out of sight.
    QList<QWidget *> pictures{page};
    for (QScrollArea *area : page->findChildren<QScrollArea *>())
        if (area->isVisible() && area->widget())
            pictures << area->widget();
    for (QWidget *shown : pictures) {
        QImage image = shown->grab().toImage();
        QPainter blank(&image);
        // Whitens the preset tiles in the copied picture, since their foreign colours are
        // intended. mapTo gives the tile's place relative to the widget that was grabbed, which
        // differs between the page and a scrolled area's inner widget.
        for (QWidget *tile : shown->findChildren<QWidget *>())
            if (tile->objectName().startsWith(QLatin1String("presetTile_")) && tile->isVisible())
                blank.fillRect(QRect(tile->mapTo(shown, QPoint(0, 0)), tile->size()), Qt::white);
        // Painting has to end before the image is read and converted below.
        blank.end();
        if (const int n = foreignPixels(image))
            found << QStringLiteral("%1 pixels of %2").arg(n).arg(name(shown));
    }
    // The word boundary limits matches to exactly six digits. In "#FF2563EB" a further digit
    // follows the sixth, so nothing matches and no wrong colour is cut out of the longer form.
    static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{6})\\b"));
    // Unlike the pictures above, this pass does not ask whether a widget is visible. A replaced
    // screen still waiting for its deletion would be reported too, so such widgets have to be gone
    // before the call.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (presetTile(w))
            continue;
        QList<QPixmap> drawn;
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->icon().isNull())
            drawn << button->icon().pixmap(24);
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->pixmap().isNull())
            drawn << label->pixmap();
        for (QAction *action : w->actions())
            if (!action->icon().isNull())
                drawn << action->icon().pixmap(24);
        for (const QPixmap &p : drawn)
            if (foreignPixels(p.toImage()))
                found << QStringLiteral("picture of ") + name(w);
        // The captured digits have no alpha, so full opacity is added: "2563EB" becomes
        // 0xFF2563EB. Without it foreign() would take every style sheet colour for a transparent
        // one and report nothing.
        for (auto m = hex.globalMatch(w->styleSheet()); m.hasNext();)
            if (foreign(0xFF000000 | m.next().captured(1).toUInt(nullptr, 16)))
                found << QStringLiteral("style sheet of ") + name(w);
        // Looks only at widgets that carry a palette of their own. An inherited colour would
        // otherwise be reported again for each child below the widget that set it.
        if (w->testAttribute(Qt::WA_SetPalette))
            for (const QPalette::ColorRole role :
                 {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                  QPalette::ButtonText, QPalette::Highlight})
                if (foreign(w->palette().color(role).rgba()))
                    found << QStringLiteral("palette of ") + name(w);
    }
    return found;
}

// A visible progress bar anywhere below the page counts as loading still in progress. Tests poll
// this before they look at a screen, because its content may arrive only after later turns of the
// event loop.
bool busy(QWidget *page)
{
    for (QProgressBar *bar : page->findChildren<QProgressBar *>())
        if (bar->isVisible())
            return true;
    return false;
}

// Searches all widgets of the application, since a fade covers the main window and an open dialog
// separately. The pointers are good only while the fade lasts, so tests call this again after a
// wait instead of keeping the list.
QList<QLabel *> overlays()
{
    QList<QLabel *> list;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("themeFadeOverlay"))
            list.append(qobject_cast<QLabel *>(w));
    return list;
}
} // namespace

// The painting and fading tests drive a whole application through Shell and read colours from
// grabbed pixels, after waiting for the end of the fade and the removal of its overlays. The tests
// of the stored choice use a ThemeService of their own beside the database. The shared service
// outlives each test, so the colours in force are state that passes from one to the next unless it
// is reset.
class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row. Several tests take coffee as their starting
    // point, and switching also writes the store, so an environment is set up before the preset is
    // put back. The wait keeps a fade that is still running from reaching into the next test.
    void cleanup()
    {
        test::TestEnv env;
        switchTo(QStringLiteral("coffee"));
        QTRY_VERIFY(overlays().isEmpty());
    }

    // The primary colour is compared with the title bar and the highlighted sidebar item, the
    // background with a corner of the content area.
    void presetPaintsTheShell_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("background");
        QTest::newRow("coffee") << QStringLiteral("coffee") << QColor(0x8B5E3C) << QColor(0xF6F1EB);
        QTest::newRow("emerald") << QStringLiteral("emerald") << QColor(0x059669) << QColor(0xF0FDF4);
        QTest::newRow("ocean") << QStringLiteral("ocean") << QColor(0x2563EB) << QColor(0xF8FAFC);
        QTest::newRow("crimson") << QStringLiteral("crimson") << QColor(0xDC2626) << QColor(0xFEF2F2);
        QTest::newRow("charcoal") << QStringLiteral("charcoal") << QColor(0x374151) << QColor(0xF9FAFB);
    }

    void presetPaintsTheShell()
    {
        QFETCH(QString, key);
        QFETCH(QColor, primary);
        QFETCH(QColor, background);
        Shell s;
        s.app->setThemeFadeDuration(10);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        shell->openSidebar();
        // Start from another preset so that every row is a real change.
        switchTo(key == QLatin1String("ocean") ? QStringLiteral("crimson") : QStringLiteral("ocean"));
        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        switchTo(key);
        // wait() notices only signals sent after it is called. The count is looked at first so
        // that a fade already finished does not turn into a timeout.
        QVERIFY(faded.count() == 1 || faded.wait(2000));
        QTRY_VERIFY(overlays().isEmpty());

        auto *titleBar = shell->findChild<QWidget *>(QStringLiteral("titleBar"));
        // Reads close to the right edge at half height, where the bar's plain fill is expected and
        // not its title.
        QCOMPARE(pixel(titleBar, -3, titleBar->height() / 2), primary);
        QVERIFY(whitePixels(titleBar->findChild<QLabel *>(QStringLiteral("titleLabel"))) > 20);
        QCOMPARE(pixel(shell->findChild<QWidget *>(QStringLiteral("contentArea")), 3, 3), background);

        Sidebar *sidebar = shell->sidebar();
        SidebarItem *highlighted = sidebar->item(SidebarSection::dashboard);
        SidebarItem *other = sidebar->item(SidebarSection::history);
        QCOMPARE(pixel(highlighted, -30, highlighted->height() / 2), primary);
        QVERIFY(whitePixels(highlighted) > 20);
        // Guards against a sidebar that paints all its items as highlighted, which the checks on
        // the dashboard item alone would accept.
        QVERIFY(pixel(other, -30, other->height() / 2) != primary);
    }

    void openDialogTakesTheNewColours()
    {
        Shell s;
        s.app->setThemeFadeDuration(10);
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
        auto *dialog = test::openDialog<RecoveryDialog>();
        QVERIFY(dialog);
        // The button is looked up once and read both before and after the change. This shows that
        // the open dialog is recoloured in place, with the same widgets, and not closed and built
        // anew.
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("recoverySaveButton"));
        QCOMPARE(pixel(save, -12, save->height() / 2), QColor(0x8B5E3C));

        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        switchTo(QStringLiteral("emerald"));
        QVERIFY(faded.count() == 1 || faded.wait(2000));
        QTRY_VERIFY(overlays().isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(pixel(save, -12, save->height() / 2), QColor(0x059669));
        QCOMPARE(pixel(dialog, 3, 3), QColor(0xF0FDF4));
        dialog->reject();
    }

    void changeFadesOverTwoHundredMilliseconds()
    {
        Shell s;
        // The duration is left alone here, unlike in the tests that shorten it to 10 ms, because
        // the default itself is under test.
        QCOMPARE(s.app->themeFadeDuration(), 200);
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
        auto *dialog = test::openDialog<RecoveryDialog>();
        QVERIFY(dialog);

        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        switchTo(QStringLiteral("ocean"));
        // One picture of the old colours over the window and one over the dialog, fading out.
        const QList<QLabel *> layers = overlays();
        QCOMPARE(layers.size(), 2);
        QList<qreal> opacities;
        for (QLabel *layer : layers) {
            auto *fade = layer->findChild<QPropertyAnimation *>(QStringLiteral("themeFade"));
            QVERIFY(fade);
            QCOMPARE(fade->duration(), 200);
            QCOMPARE(fade->state(), QAbstractAnimation::Running);
            // Connected before the event loop runs again, so the animation's later steps are all
            // recorded. The lambda writes to a local list, which is sound because the overlays are
            // gone before the function returns on the passing path.
            connect(fade, &QPropertyAnimation::valueChanged, this,
                    [&opacities](const QVariant &v) { opacities.append(v.toReal()); });
        }
        QVERIFY(layers.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(faded.wait(3000));
        QTRY_VERIFY(overlays().isEmpty());
        // One value strictly between 0 and 1 proves a gradual fade. A jump from 1 straight to 0
        // would meet the check of the last value but fail here.
        QVERIFY(
            std::any_of(opacities.cbegin(), opacities.cend(), [](qreal o) { return o > 0.0 && o < 1.0; }));
        QCOMPARE(opacities.last(), 0.0);
        dialog->reject();
    }

    void fadeEndsWhenADialogClosesDuringIt()
    {
        Shell s;
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
        auto *dialog = test::openDialog<RecoveryDialog>();
        QVERIFY(dialog);
        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        switchTo(QStringLiteral("crimson"));
        QCOMPARE(overlays().size(), 2);
        // Deleting the dialog takes one of the two fading pictures with it in mid-animation. The
        // finished signal still has to come, so it must not depend on both animations reaching
        // their end.
        delete dialog;
        QVERIFY(faded.wait(3000));
        QTRY_VERIFY(overlays().isEmpty());
    }

    // Saving "crimson" in the settings re-colours the open form, and every screen built afterwards draws
    // in crimson only: no brown, no blue, nothing of another preset, in pictures, style sheets or palettes.
    void crimsonLeavesNothingOfAnotherPreset()
    {
        Shell s;
        s.app->setThemeFadeDuration(10);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        QTRY_VERIFY(!busy(shell));
        {
            // Held, finished and void orders: the history shows every badge and mark.
            DatabaseService db;
            const ProductModel product = db.getProducts().value(0);
            CartService cart;
            cart.addToCart(std::make_shared<const ProductModel>(product), product.defaultPrice(),
                           product.variants.value(0).code);
            // The payment is the cart's full total, so the cart has to be filled first. The held
            // order below is saved with an empty payment list instead.
            const QList<Payment> cash{Payment{QStringLiteral("Cash"), cart.total()}};
            test::saveOrder(db, QStringLiteral("HOLD0101"), cart, QStringLiteral("Sari"), {}, std::nullopt,
                            QStringLiteral("2"));
            test::saveOrder(db, QStringLiteral("HI0101"), cart, QStringLiteral("Budi"), cash, std::nullopt,
                            QStringLiteral("4"));
            test::saveOrder(db, QStringLiteral("HI0102"), cart, QStringLiteral("Dewi"), cash, std::nullopt,
                            QStringLiteral("4"));
            // Voids the order that the store names as its last, so this has to follow the saves.
            // The result is dereferenced unchecked and needs at least one stored order.
            db.voidOrder(*db.getLastTransactionId());
        }

        shell->selectSection(SidebarSection::settings);
        QTRY_VERIFY(!busy(shell));
        QTest::mouseClick(shell->findChild<QPushButton *>(QStringLiteral("presetTile_crimson")),
                          Qt::LeftButton);
        // Created after the click on the tile and before the click on save, so the fade it records
        // belongs to the saving.
        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        QTest::mouseClick(shell->findChild<QPushButton *>(QStringLiteral("saveSettingsButton")),
                          Qt::LeftButton);
        QVERIFY(faded.wait(5000));
        QTRY_VERIFY(overlays().isEmpty());
        QCOMPARE(ThemeService::instance().currentPreset(), QStringLiteral("crimson"));

        // QVERIFY2 returns from the lambda only. A failed screen is recorded and the test goes on
        // to the next one, so a single run lists the foreign colours of all the screens it
        // reaches.
        const auto check = [](QWidget *page, const char *what) {
            // The section shown before goes first: only what is on screen now counts.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QStringList found = foreignColours(page);
            QVERIFY2(found.isEmpty(), qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") +
                                                 found.join(QStringLiteral(", "))));
        };
        check(shell, "settings");
        for (const SidebarSection section : {SidebarSection::products, SidebarSection::users,
                                             SidebarSection::dashboard, SidebarSection::history}) {
            shell->selectSection(section);
            QTRY_VERIFY(!busy(shell));
            if (section == SidebarSection::users) { // the role badges in their table
                auto *table = shell->findChild<QAbstractItemView *>(QStringLiteral("usersTable"));
                // An empty table would have no badges to examine and would pass without proving
                // anything, so the test waits for its rows.
                QTRY_VERIFY(table && table->model() && table->model()->rowCount() > 0);
            }
            check(shell, qPrintable(sectionInfo(section).name));
        }
        shell->openSidebar();
        check(shell->sidebar(), "sidebar");
        shell->closeSidebar();

        shell->selectSection(SidebarSection::order);
        OrderScreen *orderPage = nullptr;
        // The assignment is repeated on each poll until the screen is on top, so the pointer is
        // set once the macro passes. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((orderPage = s.top<OrderScreen>()));
        auto *order = orderPage->findChild<OrderContent *>();
        QTRY_VERIFY(!order->state().isLoading);
        order->addToCart(order->state().products.value(0));
        // With discount records on the till a tap asks for the options: a noted line, with its badges.
        QTRY_VERIFY(!order->state().cart->isEmpty() || QApplication::activeModalWidget());
        // The tap either fills the cart directly or opens a modal dialog, and the wait above
        // accepts both. Return in the note field confirms the dialog, so both paths lead to one
        // cart line.
        if (QWidget *options = QApplication::activeModalWidget()) {
            auto *note = options->findChild<QLineEdit *>(QStringLiteral("itemNoteEdit"));
            QTest::keyClicks(note, QStringLiteral("less ice"));
            QTest::keyClick(note, Qt::Key_Return);
        }
        QTRY_COMPARE(order->state().cart->cartItems().size(), 1);
        check(orderPage, "order page");
    }

    void everyLaunchStartsWithCoffee()
    {
        // "ocean" is stored before the application starts, as after a restart.
        Shell s(false, [] {
            DatabaseService db;
            db.updateStoreProfile(db.getStoreProfile().copyWith(QStringLiteral("ocean")));
        });
        // A second service, built while "ocean" is in the store, shows that construction does not
        // read the stored preset.
        ThemeService fresh;
        QCOMPARE(fresh.currentPreset(), QStringLiteral("coffee"));
        QCOMPARE(fresh.currentPrimary(), QColor(0x8B5E3C));
        QCOMPARE(fresh.currentBackground(), QColor(0xF6F1EB));

        // The application shows the coffee colours although "ocean" is stored.
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QCOMPARE(ThemeService::instance().currentPreset(), QStringLiteral("coffee"));
        // The stored choice also survives the launch: starting in coffee must not write coffee
        // back.
        QCOMPARE(DatabaseService().getStoreProfile().themePreset, QStringLiteral("ocean"));
        auto *titleBar = s.top<LoginScreen>()->findChild<QWidget *>(QStringLiteral("titleBar"));
        QCOMPARE(pixel(titleBar, -3, titleBar->height() / 2), QColor(0x8B5E3C));
        QCOMPARE(pixel(s.top<LoginScreen>(), 3, -3), QColor(0xF6F1EB));
    }

    void setThemeIgnoresUnknownAndCurrentKeys_data()
    {
        QTest::addColumn<QString>("key");
        // Keys are compared with their case, so "Ocean" does not select "ocean".
        QTest::newRow("upper case") << QStringLiteral("Ocean");
        QTest::newRow("unknown") << QStringLiteral("forest");
        QTest::newRow("already in force") << QStringLiteral("coffee");
    }

    void setThemeIgnoresUnknownAndCurrentKeys()
    {
        QFETCH(QString, key);
        test::TestEnv env;
        DatabaseService db;
        // The store holds a preset that is neither the service's current one nor any of the keys
        // tried. A write in any row would therefore show, also for "coffee", where the colours
        // alone would look unchanged.
        db.updateStoreProfile(db.getStoreProfile().copyWith(QStringLiteral("crimson")));
        ThemeService service;
        QSignalSpy changed(&service, &ThemeService::changed);
        service.setTheme(key);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(service.currentPreset(), QStringLiteral("coffee"));
        QCOMPARE(db.getStoreProfile().themePreset, QStringLiteral("crimson"));
    }

    void setThemeStoresTheChoiceAndNothingElse()
    {
        test::TestEnv env;
        DatabaseService db;
        const QVariantMap before = db.getStoreProfile().toMap();
        ThemeService service;
        QSignalSpy changed(&service, &ThemeService::changed);
        QString presetWhenNotified;
        // Reads the store from inside the notification, through a database service of its own, to
        // catch the order of signal and write. The connection ends with the local service, so the
        // captured string is not used after its lifetime.
        connect(&service, &ThemeService::changed, this,
                [&] { presetWhenNotified = DatabaseService().getStoreProfile().themePreset; });
        service.setTheme(QStringLiteral("ocean"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(service.currentPrimary(), QColor(0x2563EB));
        // Listeners hear of it before the choice is written.
        QCOMPARE(presetWhenNotified, QStringLiteral("coffee"));
        QVariantMap after = db.getStoreProfile().toMap();
        QCOMPARE(after.value(QStringLiteral("theme_preset")).toString(), QStringLiteral("ocean"));
        // Puts the old preset back into the copy. Comparing the whole maps then covers every other
        // field of the profile at once.
        after.insert(QStringLiteral("theme_preset"), before.value(QStringLiteral("theme_preset")));
        QCOMPARE(after, before);
    }

    void unwritableStoreStillSwitchesTheColours()
    {
        test::TestEnv env;
        // Without its table the profile cannot be written, while the rest of the database stays
        // usable. The failure has to end up in the log and not reach the caller of setTheme().
        test::Db().exec(QStringLiteral("DROP TABLE store_profile"));
        ThemeService service;
        QSignalSpy changed(&service, &ThemeService::changed);
        service.setTheme(QStringLiteral("charcoal"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(service.currentPreset(), QStringLiteral("charcoal"));
        QCOMPARE(service.currentPrimary(), QColor(0x374151));
        // Nothing is shown; the diagnostic output says why the choice was not kept.
        QCOMPARE(env.logLines().size(), 1);
        QVERIFY(env.logLines().first().startsWith(
            QLatin1String("Theme preset could not be stored: Exception: ")));
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
