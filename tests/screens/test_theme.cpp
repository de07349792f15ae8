// Colour presets: what each one paints, the fade of a change, and the stored choice.

#include "shell_fixture.h"

#include "screens/login/recovery_dialog.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "ui/theme_service.h"
#include "widgets/sidebar.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

using namespace selvane;
using selvane::test::Shell;

namespace {
// A negative coordinate counts back from the right or bottom edge: x = -3 in an image 200 pixels
// wide reads column 197. The offset is applied to the size of the grabbed image, not of the
// widget.
QColor pixel(QWidget *w, int x, int y)
{
    const QImage image = w->grab().toImage();
    return image.pixelColor(x < 0 ? image.width() + x : x, y < 0 ? image.height() + y : y);
}

// Only exact white counts; the blended pixels at the edge of a letter do not. The total therefore
// depends on the font, and callers compare it with a low threshold.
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

void switchTo(const QString &key) { ThemeService::instance().setTheme(key); }

// Hidden widgets are searched too, so an empty list means that the overlays have been destroyed,
// not just hidden.
QList<QLabel *> overlays()
{
    QList<QLabel *> list;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("themeFadeOverlay"))
            list.append(qobject_cast<QLabel *>(w));
    return list;
}
} // namespace

// Tests that build a Shell drive the shared ThemeService and read painted pixels; the last ones
// use a service of their own and look at its signal and at the stored profile. The shared service
// outlives each test, so cleanup() has to bring it back to "coffee".
class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row. Without it the preset of
    // one test would be the starting point of the next; openDialogTakesTheNewColours(), for one,
    // expects the coffee brown before it switches.
    void cleanup()
    {
        // A switch also writes the choice to the database, and the finished test's own environment
        // is gone by now, so the reset gets a new one.
        test::TestEnv env;
        switchTo(QStringLiteral("coffee"));
        // Keeps the event loop running until no overlay is left, so that the next test counts only
        // its own.
        QTRY_VERIFY(overlays().isEmpty());
    }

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
        // Short, so that five rows run quickly, but still a real fade with overlays and a finished
        // signal.
        s.app->setThemeFadeDuration(10);
        s.signIn(QStringLiteral("admin"), test::adminPassword());
        auto *shell = s.top<DashboardScreen>();
        shell->openSidebar();
        // Start from another preset so that every row is a real change.
        switchTo(key == QLatin1String("ocean") ? QStringLiteral("crimson") : QStringLiteral("ocean"));
        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        switchTo(key);
        // wait() sees only signals that arrive after it is called. The count comes first so that a
        // signal already emitted does not end in a two second timeout.
        QVERIFY(faded.count() == 1 || faded.wait(2000));
        QTRY_VERIFY(overlays().isEmpty());

        auto *titleBar = shell->findChild<QWidget *>(QStringLiteral("titleBar"));
        QCOMPARE(pixel(titleBar, -3, titleBar->height() / 2), primary);
        // The title is drawn in white on the primary colour, so its letters supply the white
        // pixels.
        QVERIFY(whitePixels(titleBar->findChild<QLabel *>(QStringLiteral("titleLabel"))) > 20);
        QCOMPARE(pixel(shell->findChild<QWidget *>(QStringLiteral("contentArea")), 3, 3), background);

        Sidebar *sidebar = shell->sidebar();
        SidebarItem *highlighted = sidebar->item(SidebarSection::dashboard);
        SidebarItem *other = sidebar->item(SidebarSection::history);
        // The same spot is read on both entries: the dashboard, the section in view after signing
        // in, is filled with the primary colour there, and history must not be.
        QCOMPARE(pixel(highlighted, -30, highlighted->height() / 2), primary);
        QVERIFY(whitePixels(highlighted) > 20);
        QVERIFY(pixel(other, -30, other->height() / 2) != primary);
    }

    void openDialogTakesTheNewColours()
    {
        Shell s;
        s.app->setThemeFadeDuration(10);
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
        auto *dialog = test::openDialog<RecoveryDialog>();
        QVERIFY(dialog);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("recoverySaveButton"));
        // Reads the button before the switch as well, which shows that this spot carries the
        // primary colour and that the later value is a change.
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

    // The fade duration is left at its default here, because the default itself is under test.
    void changeFadesOverTwoHundredMilliseconds()
    {
        Shell s;
        QCOMPARE(s.app->themeFadeDuration(), 200);
        QTest::mouseClick(s.find<QPushButton>(QStringLiteral("forgotPasswordButton")), Qt::LeftButton);
        auto *dialog = test::openDialog<RecoveryDialog>();
        QVERIFY(dialog);

        QSignalSpy faded(s.app, &HalvoraApp::themeFadeFinished);
        // The overlays must exist as soon as this call returns. They are collected before the
        // event loop runs again, while both animations are still at work.
        switchTo(QStringLiteral("ocean"));
        // One picture of the old colours over the window and one over the dialog, fading out.
        const QList<QLabel *> layers = overlays();
        QCOMPARE(layers.size(), 2);
        QList<qreal> opacities;
        // The values of both animations go into one list, held by reference; the wait for the
        // overlays to vanish keeps it alive until they are done.
        for (QLabel *layer : layers) {
            auto *fade = layer->findChild<QPropertyAnimation *>(QStringLiteral("themeFade"));
            QVERIFY(fade);
            QCOMPARE(fade->duration(), 200);
            QCOMPARE(fade->state(), QAbstractAnimation::Running);
            connect(fade, &QPropertyAnimation::valueChanged, this,
                    [&opacities](const QVariant &v) { opacities.append(v.toReal()); });
        }
        // Clicks made during the fade must reach the widgets under the picture.
        QVERIFY(layers.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(faded.wait(3000));
        QTRY_VERIFY(overlays().isEmpty());
        // A value strictly between 0 and 1 proves a gradual fade and not a jump. It also proves
        // that the list is not empty, which last() below needs.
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
        // Deleted outright, not closed, so the dialog disappears in the middle of the fade. The
        // finished signal must still come.
        delete dialog;
        QVERIFY(faded.wait(3000));
        QTRY_VERIFY(overlays().isEmpty());
    }

    void everyLaunchStartsWithCoffee()
    {
        // "ocean" is stored before the application starts, as after a restart.
        Shell s(false, [] {
            DatabaseService db;
            db.updateStoreProfile(db.getStoreProfile().copyWith(QStringLiteral("ocean")));
        });
        // A service built by hand shows the starting state of the class; instance() further down
        // shows that of the running application.
        ThemeService fresh;
        QCOMPARE(fresh.currentPreset(), QStringLiteral("coffee"));
        QCOMPARE(fresh.currentPrimary(), QColor(0x8B5E3C));
        QCOMPARE(fresh.currentBackground(), QColor(0xF6F1EB));

        // The application shows the coffee colours although "ocean" is stored.
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QCOMPARE(ThemeService::instance().currentPreset(), QStringLiteral("coffee"));
        // Starting up neither applies the stored preset nor overwrites it.
        QCOMPARE(DatabaseService().getStoreProfile().themePreset, QStringLiteral("ocean"));
        auto *titleBar = s.top<LoginScreen>()->findChild<QWidget *>(QStringLiteral("titleBar"));
        QCOMPARE(pixel(titleBar, -3, titleBar->height() / 2), QColor(0x8B5E3C));
        QCOMPARE(pixel(s.top<LoginScreen>(), 3, -3), QColor(0xF6F1EB));
    }

    void setThemeIgnoresUnknownAndCurrentKeys_data()
    {
        // One key differs from a preset only in its capital letter, one names no preset, and one
        // is what a new service already uses.
        QTest::addColumn<QString>("key");
        QTest::newRow("upper case") << QStringLiteral("Ocean");
        QTest::newRow("unknown") << QStringLiteral("forest");
        QTest::newRow("already in force") << QStringLiteral("coffee");
    }

    void setThemeIgnoresUnknownAndCurrentKeys()
    {
        QFETCH(QString, key);
        test::TestEnv env;
        DatabaseService db;
        // The stored preset differs from every key in the rows and from the starting preset, so an
        // unwanted write would show even for "coffee".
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
        // Filled by the listener while the signal is being delivered, so it records what the store
        // held at that moment.
        QString presetWhenNotified;
        connect(&service, &ThemeService::changed, this,
                [&] { presetWhenNotified = DatabaseService().getStoreProfile().themePreset; });
        service.setTheme(QStringLiteral("ocean"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(service.currentPrimary(), QColor(0x2563EB));
        // Listeners hear of it before the choice is written.
        QCOMPARE(presetWhenNotified, QStringLiteral("coffee"));
        QVariantMap after = db.getStoreProfile().toMap();
        QCOMPARE(after.value(QStringLiteral("theme_preset")).toString(), QStringLiteral("ocean"));
        // With the old preset put back into the new map, one comparison covers all the other
        // fields.
        after.insert(QStringLiteral("theme_preset"), before.value(QStringLiteral("theme_preset")));
        QCOMPARE(after, before);
    }

    void unwritableStoreStillSwitchesTheColours()
    {
        test::TestEnv env;
        // Without its table the write must fail, while the change in memory and its signal still
        // go ahead.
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
