// Settings: loading, saving the profile and the recovery PIN, the theme, logo and printer choices, and
// the test print on the (fake) Bluetooth printer.

#include "support/backoffice_fixture.h"
#include "support/compare.h"
#include "printing/escpos_encoder.h"
#include "support/test_db.h"

#include "screens/login/recovery_dialog.h"
#include "screens/settings/backup_section.h"
#include "screens/settings/settings_content.h"
#include "services/backup_status.h"
#include "services/shift_service.h"
#include "support/blocked_backup_folder.h"
#include "support/fake_printing.h"
#include "ui/theme_service.h"
#include "ui/wheel_guard.h"
#include "utils/dates.h"
#include "widgets/logo.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <QWheelEvent>

using namespace selvane;
using namespace selvane::test;

namespace {
using Settings = Section<SettingsContent>;

// Loading ends after the constructor returns, so the tests poll this with QTRY_VERIFY before they
// touch a field. isVisible() is true only when the form and all its parents are shown.
bool formShown(Settings &s) { return s.find(QStringLiteral("settingsForm"))->isVisible(); }

// Reads the stored profile afresh on each call, so a check made after a save sees what reached the
// database and not what the form still holds.
StoreProfileModel profile() { return DatabaseService().getStoreProfile(); }

// An empty name becomes nullopt, which stands for a paired device that reports none: device({},
// "AA:02") has an address and no name, and printerChoice expects it to be listed by that address.
PairedDevice device(const QString &name, const QString &address)
{
    return PairedDevice{name.isEmpty() ? std::nullopt : std::optional<QString>(name), address};
}

// Clicks Save and waits for the outcome. The saved signal also ends a refused or failed save, so
// callers have to check the notice or the database to learn which it was. A failing QVERIFY in
// here leaves this helper but not the calling test, which runs on with the failure recorded.
void save(Settings &s)
{
    // The spy has to exist before the click, because the signal may come during the click itself.
    // In that case count() is already 1 and wait() would run out its 10 seconds for a second
    // signal.
    QSignalSpy saved(s.content, &SettingsContent::saved);
    click(s.find(QStringLiteral("saveSettingsButton")));
    QVERIFY(saved.count() == 1 || saved.wait(10000));
}

// Whether the whole of `field` shows in the settings page's scrolled view.
bool shownInPage(Settings &s, QWidget *field)
{
    // isVisible() stays true for a field that is merely scrolled out of sight, so its rectangle is
    // also mapped into the viewport's coordinates and has to lie wholly inside it. A field cut by
    // the edge counts as not shown.
    auto *scroll = s.find<QScrollArea>(QStringLiteral("settingsForm"));
    const QRect inView(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    return field->isVisible() && scroll->viewport()->rect().contains(inView);
}

// Scrolls the settings page to its top or its end.
void scrollPage(Settings &s, bool toEnd)
{
    QScrollBar *bar = s.find<QScrollArea>(QStringLiteral("settingsForm"))->verticalScrollBar();
    bar->setValue(toEnd ? bar->maximum() : bar->minimum());
}

// Types a PIN into the recovery dialog of the sign-in screen; true when it reset the password.
bool recoveryAccepts(const QString &pin)
{
    // The dialog is a child of this local widget and is destroyed with it on return. A successful
    // call has a lasting effect: it sets the password of "admin" to "after-recovery", which
    // newPinWorksInRecovery then signs in with.
    QWidget host;
    auto *dialog = new RecoveryDialog(&host);
    dialog->open();
    type(dialog, QStringLiteral("recoveryUsernameEdit"), QStringLiteral("admin"));
    type(dialog, QStringLiteral("recoveryPinEdit"), pin);
    type(dialog, QStringLiteral("recoveryNewPasswordEdit"), QStringLiteral("after-recovery"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("recoverySaveButton")), Qt::LeftButton);
    // The outcome is read straight after the click without waiting. Having no outcome yet and
    // having one without a reset both give false.
    return dialog->outcome() && dialog->outcome()->reset;
}

// One notch of a mouse wheel over the middle of `w` (turned towards the user when `down`).
void wheelOver(QWidget *w, bool down)
{
    // Qt counts wheel turns in eighths of a degree, and a usual notch of 15 degrees is 120. A
    // negative y turns the wheel towards the user, which moves a page down and a drop-down to its
    // next entry.
    const QPointF at = QPointF(w->rect().center());
    QWheelEvent wheel(at, QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously and passes the application's event filters first, so the
    // caller can check the scroll bar and the choice on the next line.
    QApplication::sendEvent(w, &wheel);
}
} // namespace

// Each test builds its own Settings page. The optional function given to Settings prepares the
// database before the form loads, which is how a test starts from a stored printer or an existing
// backup. Guards for the clock and the printer are declared before the page, so they are in place
// while it loads and are undone after it is gone.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a check failed, so
    // a test such as crimsonRecoloursTheApplication may leave another preset behind.
    void cleanup()
    {
        // The theme is process-wide: every test starts from the preset a fresh process has.
        ThemeService::instance().setTheme(QStringLiteral("coffee"));
    }

    // A wheel turn over a drop-down that has no focus scrolls the page and leaves the choice as it was;
    // once the drop-down has the focus, the wheel is its own.
    void aWheelTurnScrollsThePageOverAnUnfocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("printer kind") << QStringLiteral("counterKindCombo");
        QTest::newRow("paper size") << QStringLiteral("paperSizeCombo");
    }

    void aWheelTurnScrollsThePageOverAnUnfocusedControl()
    {
        QFETCH(QString, control);
        // The guard is put in place before the page exists, so the page's controls are covered
        // from the moment they are built.
        WheelGuard::install();
        Settings s;
        QTRY_VERIFY(formShown(s));
        // At this size the form is taller than its view. Without a scroll range the wheel could
        // not move the page, so the range is checked below before the wheel is turned.
        s.window.resize(800, 600);
        auto *combo = s.find<QComboBox>(control);
        QVERIFY(combo && combo->count() > 1);
        QScrollArea *scroll = nullptr;
        // Climbs from the drop-down to the nearest scroll area around it, which is the one that
        // has to move when the drop-down passes the wheel on.
        for (QWidget *w = combo->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea *>(w);
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The margin of 150 pixels keeps the drop-down off the upper and lower edge where the page
        // allows it, so that the wheel turns over a part that is on screen.
        scroll->ensureWidgetVisible(combo, 0, 150);
        QScrollBar *bar = scroll->verticalScrollBar();
        const int value = bar->value();
        // A page already at its end can only be turned upwards, so the direction follows from the
        // scroll position. The starting entry is then the one from which that turn could change
        // the choice: the first for a downward turn, the last for an upward one. Starting at the
        // first entry and turning up would leave the choice alone even without the guard.
        const bool down = value < bar->maximum();
        const int index = down ? 0 : combo->count() - 1;
        combo->setCurrentIndex(index);
        // Loading or an earlier step may have left the focus in the drop-down, so it is taken away
        // and given to the window before the first turn.
        combo->clearFocus();
        s.window.setFocus();

        wheelOver(combo, down);
        QCOMPARE(combo->currentIndex(), index);
        QVERIFY2(down ? bar->value() > value : bar->value() < value, "the page did not scroll");

        // The first turn moved the page, so the drop-down is brought back into view before it gets
        // the focus.
        scroll->ensureWidgetVisible(combo, 0, 150);
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        wheelOver(combo, down);
        // One notch moves the choice by one entry: from 0 to 1 going down, or from count - 1 to
        // count - 2 going up.
        QCOMPARE(combo->currentIndex(), down ? 1 : combo->count() - 2);
    }

    void loadsProfileWithoutBluetooth()
    {
        Settings s; // no printer installed: every printer call fails at once
        QTRY_VERIFY(formShown(s));
        QCOMPARE(s.find<QLineEdit>(QStringLiteral("storeNameEdit"))->text(), QStringLiteral("Selvane Store"));
        QCOMPARE(s.find<QPlainTextEdit>(QStringLiteral("storeAddressEdit"))->toPlainText(),
                 QStringLiteral("Jl. Raya No. 123"));
        // A PIN is stored in this environment, but the field stays empty: the database holds a
        // hash, and an empty field stands for leaving the PIN as it is.
        QCOMPARE(s.find<QLineEdit>(QStringLiteral("recoveryPinEdit"))->text(), QString());
        QVERIFY(s.find<QPushButton>(QStringLiteral("presetTile_coffee"))->isChecked());
        auto *printer = s.find<QComboBox>(QStringLiteral("printerCombo"));
        QCOMPARE(printer->count(), 0);
        // With -1 nothing is selected, and Qt then shows the placeholder text instead of an entry.
        QCOMPARE(printer->currentIndex(), -1);
        QCOMPARE(printer->placeholderText(), QStringLiteral("Pilih Printer Bluetooth Terpasang"));
        const QStringList errors =
            s.env.logLines().filter(QStringLiteral("Error loading settings: Exception: "));
        // The failed device list is logged once and does not keep the rest of the form from
        // loading.
        QCOMPARE(errors.size(), 1);
    }

    // A wrong field stops the save and says so: its error under it, a notice naming it, the page (at
    // 800 x 600, saved from its end) scrolled to it and the focus in it. The error goes as the field is
    // corrected, before the next save; nothing else on the page was saved.
    void requiredFieldsAndPinLength_data()
    {
        // The column names have to match the variables given to QFETCH. Each row types text into
        // field, expects message in errorLabel and notice at the top of the page, and then types
        // corrected to make the error go away.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("corrected");
        // One letter is enough to correct the name, since the check asks only that the field is
        // not empty.
        QTest::newRow("no name") << QStringLiteral("storeNameEdit") << QString()
                                 << QStringLiteral("storeNameError")
                                 << QStringLiteral("Nama toko harus diisi")
                                 << QStringLiteral("Nama Toko: Nama toko harus diisi") << QStringLiteral("K");
        QTest::newRow("no phone") << QStringLiteral("storePhoneEdit") << QString()
                                  << QStringLiteral("storePhoneError")
                                  << QStringLiteral("Nomor telepon harus diisi")
                                  << QStringLiteral("Nomor Telepon: Nomor telepon harus diisi")
                                  << QStringLiteral("0");
        // Three digits are one short of the minimum of 4, so the correction adds exactly one
        // digit.
        QTest::newRow("3-digit PIN") << QStringLiteral("recoveryPinEdit") << QStringLiteral("123")
                                     << QStringLiteral("recoveryPinError")
                                     << QStringLiteral("PIN pemulihan minimal 4 digit")
                                     << QStringLiteral("PIN Pemulihan Toko: PIN pemulihan minimal 4 digit")
                                     << QStringLiteral("1234");
        // "  12" has four characters but only two digits. The length has to be taken after the
        // blanks are cut, or this PIN would pass the minimum of 4.
        QTest::newRow("2 digits behind blanks")
            << QStringLiteral("recoveryPinEdit") << QStringLiteral("  12")
            << QStringLiteral("recoveryPinError") << QStringLiteral("PIN pemulihan minimal 4 digit")
            << QStringLiteral("PIN Pemulihan Toko: PIN pemulihan minimal 4 digit") << QStringLiteral("");
    }

    void requiredFieldsAndPinLength()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, errorLabel);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        QFETCH(QString, corrected);
        Settings s;
        s.window.resize(800, 600);
        QTRY_VERIFY(formShown(s));
        // Taken before the refused save. Comparing the stored form itself afterwards shows that
        // the PIN was not written again, not even as a new hash of the same digits.
        const QString storedPin = profile().recoveryPin;
        type(s.content, field, text);
        // A valid change made along with the wrong field: if the save wrote the good parts of the
        // form, the stored preset would turn from coffee to crimson.
        click(s.find(QStringLiteral("presetTile_crimson")));
        // The wrong field has to be out of view before the save. The check two lines on makes sure
        // of it, because otherwise the later check that the page scrolled to the field would pass
        // without any scrolling.
        scrollPage(s, true);
        auto *edit = s.find<QLineEdit>(field);
        QVERIFY(!shownInPage(s, edit));
        save(s);
        QCOMPARE(s.find<QLabel>(errorLabel)->text(), message);
        QCOMPARE(s.notice(), notice);
        QCOMPARE(s.noticeKind(), Notice::Kind::Warning);
        // Polled, since the page may need a turn of the event loop before it has scrolled to the
        // field.
        QTRY_VERIFY(shownInPage(s, edit));
        QVERIFY(edit->hasFocus());
        QCOMPARE(profile().recoveryPin, storedPin);
        QCOMPARE(profile().themePreset, QStringLiteral("coffee"));
        QVERIFY(DatabaseService().verifyRecoveryPin(QString::fromLatin1(TestEnv::kRecoveryPin)));

        // There is no save between this typing and the checks below, so it is the edit itself that
        // has to clear and hide the error.
        type(s.content, field, corrected);
        QCOMPARE(s.find<QLabel>(errorLabel)->text(), QString());
        QVERIFY(!s.find<QLabel>(errorLabel)->isVisible());
    }

    // The counter printer's host or device is checked with the rest of the form: a wrong one is shown under
    // its field in red and nothing at all is saved; a good one is saved with the profile.
    void counterPrinterHostAndDevice_data()
    {
        // The kind travels as an int because the drop-down holds it in that form as item data,
        // where findData looks it up.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved
        const int network = int(CounterPrinterModel::Kind::Network);
        const int usb = int(CounterPrinterModel::Kind::Usb);
        // Three blanks count as no host at all, so this row gets the message for an empty field
        // and not the one that quotes the text.
        QTest::newRow("no host") << network << QStringLiteral("   ")
                                 << QStringLiteral("Enter the printer's host name or IP address");
        QTest::newRow("port in the host")
            << network << QStringLiteral("10.0.0.7:9100")
            << QStringLiteral("\"10.0.0.7:9100\" is not a host name or IP address");
        // The last part, 300, is above the 255 that one part of an IPv4 address can hold. Digits
        // and dots alone would also suit a host name, so the text must not be let through as one.
        QTest::newRow("address out of range")
            << network << QStringLiteral("192.168.1.300")
            << QStringLiteral("\"192.168.1.300\" is not a host name or IP address");
        QTest::newRow("blank inside") << network << QStringLiteral("kasir printer")
                                      << QStringLiteral("\"kasir printer\" is not a host name or IP address");
        QTest::newRow("address") << network << QStringLiteral(" 10.0.0.7 ") << QString();
        QTest::newRow("name") << network << QStringLiteral("printer-1.cafe.lan") << QString();
        QTest::newRow("IPv6") << network << QStringLiteral("fe80::1") << QString();
#ifdef Q_OS_WIN // a USB printer is an installed printer, named as Windows lists it
        QTest::newRow("no name") << usb << QString()
                                 << QStringLiteral("Enter the name of the installed printer");
        QTest::newRow("comma in the name")
            << usb << QStringLiteral("Kasir,1")
            << QStringLiteral("\"Kasir,1\" is not a printer's name: it holds \",\" or \"!\"");
        QTest::newRow("name") << usb << QStringLiteral("POS-58 Kasir") << QString();
#else
        QTest::newRow("no device") << usb << QString()
                                   << QStringLiteral("Enter the printer's device, such as /dev/usb/lp0");
        QTest::newRow("not a path") << usb << QStringLiteral("usb/lp0")
                                    << QStringLiteral(
                                           "\"usb/lp0\" is not a device path such as /dev/usb/lp0");
        // The row expects a save on machines with and without such a device, so a printer that is
        // not plugged in can still be set up.
        QTest::newRow("device") << usb << QStringLiteral("/dev/usb/lp0") << QString();
        // This device is present on Unix systems, so the row exercises an existing character
        // device without a printer attached.
        QTest::newRow("character device") << usb << QStringLiteral("/dev/null") << QString();
        // Only a character device is a printer: a file there would be overwritten by every receipt.
        const QString file = m_files.filePath(QStringLiteral("lp0"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement. It lies in the member folder m_files, which outlives this function and is
        // still there when the row runs.
        QFile(file).open(QIODevice::WriteOnly);
        QTest::newRow("a file") << usb << file
                                << QStringLiteral("\"%1\" is a file, not a printer device").arg(file);
        QTest::newRow("a folder")
            << usb << m_files.path()
            << QStringLiteral("\"%1\" is a folder, not a printer device").arg(m_files.path());
#endif
    }
    // Each row takes one of two paths: with a message the save must be refused as a whole, and
    // without one the printer and the profile must both be stored.
    void counterPrinterHostAndDevice()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Settings s;
        QTRY_VERIFY(formShown(s));
        auto *combo = s.find<QComboBox>(QStringLiteral("counterKindCombo"));
        // The entry is looked up by its stored kind rather than by position, so reordering the
        // drop-down does not disturb the rows.
        combo->setCurrentIndex(combo->findData(kind));
        const bool network = kind == int(CounterPrinterModel::Kind::Network);
        type(s.content, network ? QStringLiteral("counterHostEdit") : QStringLiteral("counterDeviceEdit"),
             text);
        // A valid change beside the printer field. Whether "Kopi Baru" reaches the database shows
        // if the rest of the form was saved or held back.
        type(s.content, QStringLiteral("storeNameEdit"), QStringLiteral("Kopi Baru"));
        save(s);
        auto *error = s.find<QLabel>(network ? QStringLiteral("counterHostError")
                                             : QStringLiteral("counterDeviceError"));
        QCOMPARE(error->text(), message);
        // The label is visible exactly when there is a message, so an accepted host or device must
        // leave no empty error line on the card.
        QCOMPARE(error->isVisible(), !message.isEmpty());
        const CounterPrinterModel stored = DatabaseService().getCounterPrinter();
        if (!message.isEmpty()) {
            QCOMPARE(error->property("role").toString(), QStringLiteral("error"));
            QCOMPARE(s.notice(), (network ? QStringLiteral("Host: ") : QStringLiteral("Device: ")) + message);
            QWidget *field =
                s.find(network ? QStringLiteral("counterHostEdit") : QStringLiteral("counterDeviceEdit"));
            QVERIFY(field->hasFocus());
            // The card's own Test Print points at the same field.
            s.find(QStringLiteral("storeNameEdit"))->setFocus();
            // The focus was moved to the store name just before, so it can be back in the printer
            // field only because of this click.
            click(s.find(QStringLiteral("counterTestPrintButton")));
            QTRY_VERIFY(field->hasFocus());
            // The printer kind is still None and the store name below is still the default, so
            // neither half of the form was written.
            QCOMPARE(stored.kind, CounterPrinterModel::Kind::None);
            QCOMPARE(profile().storeName, QStringLiteral("Selvane Store"));
            return;
        }
        QCOMPARE(s.notice(), QStringLiteral("Pengaturan berhasil disimpan"));
        QCOMPARE(int(stored.kind), kind);
        QCOMPARE(network ? stored.host : stored.device, text.trimmed());
        QCOMPARE(profile().storeName, QStringLiteral("Kopi Baru"));
    }

    void emptyPinKeepsTheOneStoredAtSaving()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        // Changed behind the form's back after it loaded: saving keeps what is stored now.
        DatabaseService().setRecoveryPin(QStringLiteral("5555"));
        // The name is saved with its outer blanks cut, as the comparison with "Kopi Kita" shows,
        // while the PIN field is left untouched.
        type(s.content, QStringLiteral("storeNameEdit"), QStringLiteral("  Kopi Kita "));
        save(s);
        QCOMPARE(s.notice(), QStringLiteral("Pengaturan berhasil disimpan"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Success);
        QCOMPARE(profile().storeName, QStringLiteral("Kopi Kita"));
        // Had the form written back the hash it loaded, the earlier PIN would be in force again
        // and 5555 would no longer verify.
        QVERIFY(DatabaseService().verifyRecoveryPin(QStringLiteral("5555")));
    }

    void newPinWorksInRecovery()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        auto *pin = s.find<QLineEdit>(QStringLiteral("recoveryPinEdit"));
        QCOMPARE(pin->maxLength(), 6);
        // The blanks fill the field: " 4321 " has 6 characters, so the counter shows 6/6 because
        // it counts what is typed. The PIN that is saved is the trimmed 4321, as the recovery
        // further down proves.
        type(s.content, QStringLiteral("recoveryPinEdit"), QStringLiteral(" 4321 "));
        QCOMPARE(s.find<QLabel>(QStringLiteral("recoveryPinCounter"))->text(), QStringLiteral("6/6"));
        save(s);
        QCOMPARE(s.notice(), QStringLiteral("Pengaturan berhasil disimpan"));
        QVERIFY(PasswordHash::isHashForm(profile().recoveryPin));
        // The old PIN is tried first and must fail. The accepted call after it is then the one
        // that changed the password, which the sign-in at the end confirms.
        QVERIFY(!recoveryAccepts(QString::fromLatin1(TestEnv::kRecoveryPin)));
        QVERIFY(recoveryAccepts(QStringLiteral("4321")));
        QVERIFY(
            DatabaseService().authenticateLocal(QStringLiteral("admin"), QStringLiteral("after-recovery")));
    }

    // A save that fails in the database must keep both the typed PIN and its hash out of the
    // notice and the log, and leave the form ready for another try.
    void failedSaveNeverShowsThePin()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        // SQLite refuses writes while query_only is on but still answers reads. It is switched on
        // after the form has loaded, so the save fails at its write.
        test::Db().exec(QStringLiteral("PRAGMA query_only = ON"));
        type(s.content, QStringLiteral("recoveryPinEdit"), QStringLiteral("918273"));
        save(s);
        QVERIFY2(s.notice().startsWith(QStringLiteral("Gagal menyimpan pengaturan: ")),
                 qPrintable(s.notice()));
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        // The notice and the whole log are searched together, for the typed digits and for
        // "argon2", which the text form of an Argon2 hash contains. An error message that quoted
        // the failing statement with its values would be caught here.
        const QString everything = s.notice() + s.env.logLines().join(QLatin1Char('\n'));
        QVERIFY_EXCLUDES(everything, QStringLiteral("918273"));
        QVERIFY_EXCLUDES(everything, QStringLiteral("argon2"));
        // The typed PIN stays in its field and the button is usable again, so the administrator
        // can repeat the save without filling in the form anew. The theme must not change either,
        // since the new profile was not stored.
        QCOMPARE(s.find<QLineEdit>(QStringLiteral("recoveryPinEdit"))->text(), QStringLiteral("918273"));
        QVERIFY(s.find<QPushButton>(QStringLiteral("saveSettingsButton"))->isEnabled());
        QCOMPARE(ThemeService::instance().currentPreset(), QStringLiteral("coffee"));
        // Switched off again so that later writes over this connection succeed.
        test::Db().exec(QStringLiteral("PRAGMA query_only = OFF"));
    }

    void crimsonRecoloursTheApplication()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        // Counts theme changes from before the tile is picked, so a recolouring on the pick itself
        // would be noticed too.
        QSignalSpy changed(&ThemeService::instance(), &ThemeService::changed);
        click(s.find(QStringLiteral("presetTile_crimson")));
        QVERIFY(s.find<QPushButton>(QStringLiteral("presetTile_crimson"))->isChecked());
        QVERIFY(!s.find<QPushButton>(QStringLiteral("presetTile_coffee"))->isChecked());
        QCOMPARE(changed.count(), 0); // chosen here only until saved
        save(s);
        QTRY_COMPARE(ThemeService::instance().currentPreset(), QStringLiteral("crimson"));
        // One save recolours the application once. A second signal would mean that the theme was
        // set twice.
        QCOMPARE(changed.count(), 1);
        // The number is read as red, green and blue: DC, 26 and 26, or 220, 38 and 38. QColor
        // ignores the alpha byte of such a value and makes the colour opaque.
        QCOMPARE(ThemeService::instance().currentPrimary(), QColor(0xDC2626));
        QCOMPARE(profile().themePreset, QStringLiteral("crimson"));
    }

    // Tiles and the custom path share one stored value, logoPath, which holds either a tile's key
    // such as "store" or a path. The form therefore lets one displace the other: typing a path
    // leaves the tile unchosen, and picking a tile empties the path.
    void logoChoice()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        type(s.content, QStringLiteral("customLogoEdit"), QStringLiteral("inventory/custom_logo.png"));
        QVERIFY(!s.find<QPushButton>(QStringLiteral("logoTile_coffee"))->isChecked());
        click(s.find(QStringLiteral("logoTile_store")));
        QCOMPARE(s.find<QLineEdit>(QStringLiteral("customLogoEdit"))->text(), QString());
        QVERIFY(s.find<QPushButton>(QStringLiteral("logoTile_store"))->isChecked());
        save(s);
        QCOMPARE(profile().logoPath, std::optional<QString>(QStringLiteral("store")));

        // The path comes after a saved tile, so this save has to replace the key "store". The
        // blanks around it are cut before it is stored.
        type(s.content, QStringLiteral("customLogoEdit"), QStringLiteral("  inventory/custom_logo.png "));
        save(s);
        QCOMPARE(profile().logoPath, std::optional<QString>(QStringLiteral("inventory/custom_logo.png")));

        // Loaded afresh: the unknown path stands in the custom field and no tile is selected.
        Settings again;
        QTRY_VERIFY(formShown(again));
        QCOMPARE(again.find<QLineEdit>(QStringLiteral("customLogoEdit"))->text(), QString()); // a fresh store
        // The whole profile is read, changed and written back, so only the logo differs from what
        // the form loaded.
        StoreProfileModel p = profile();
        p.logoPath = QStringLiteral("menu/board.png");
        DatabaseService().updateStoreProfile(p);
        // This button reloads the profile along with the device list, which is how the form comes
        // to show a path written straight to the database.
        click(again.find(QStringLiteral("refreshDevicesButton")));
        QTRY_COMPARE(again.find<QLineEdit>(QStringLiteral("customLogoEdit"))->text(),
                     QStringLiteral("menu/board.png"));
        for (const QString &key : SettingsContent::logoKeys())
            QVERIFY(!again.find<QPushButton>(QStringLiteral("logoTile_") + key)->isChecked());
    }

    // A store without a logo of its own keeps the point-of-sale icon through any save: no tile stands
    // chosen for it, and only picking a tile or typing a path changes it.
    void savingKeepsTheStoredLogo()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        // value_or treats a missing path and an empty one alike, as both mean that the store has
        // no logo of its own.
        QCOMPARE(profile().logoPath.value_or(QString()), QString());
        type(s.content, QStringLiteral("storeNameEdit"), QStringLiteral("Kopi Kita"));
        click(s.find(QStringLiteral("presetTile_crimson")));
        save(s);
        QCOMPARE(s.notice(), QStringLiteral("Pengaturan berhasil disimpan"));
        QCOMPARE(profile().storeName, QStringLiteral("Kopi Kita"));
        QCOMPARE(profile().logoPath.value_or(QString()), QString());
        // The picture kind is worked out from the stored path, and no path gives "pos". The
        // preview has to agree with it even though no tile is marked as chosen.
        QCOMPARE(logo::pictureKind(profile().logoPath), QStringLiteral("pos"));
        for (const QString &key : SettingsContent::logoKeys())
            QVERIFY2(!s.find<QPushButton>(QStringLiteral("logoTile_") + key)->isChecked(), qPrintable(key));
        QCOMPARE(s.find(QStringLiteral("logoPreview"))->property("pictureKind").toString(),
                 QStringLiteral("pos"));

        // A custom picture stored elsewhere survives a save of other fields as well.
        StoreProfileModel p = profile();
        p.logoPath = QStringLiteral("menu/board.png");
        DatabaseService().updateStoreProfile(p);
        QSignalSpy reloaded(s.content, &SettingsContent::loaded);
        click(s.find(QStringLiteral("refreshDevicesButton")));
        // The reload has to be over before the next field is typed, or it could overwrite the
        // phone number with the stored one.
        QTRY_COMPARE(reloaded.count(), 1);
        type(s.content, QStringLiteral("storePhoneEdit"), QStringLiteral("0800"));
        save(s);
        QCOMPARE(profile().logoPath, std::optional<QString>(QStringLiteral("menu/board.png")));
        // Picking a tile is a deliberate choice, so this time the stored path is replaced by the
        // tile's key.
        click(s.find(QStringLiteral("logoTile_utensils")));
        save(s);
        QCOMPARE(profile().logoPath, std::optional<QString>(QStringLiteral("utensils")));
    }

    void pinIsHiddenWithAnEyeButton()
    {
        Settings s;
        QTRY_VERIFY(formShown(s));
        auto *pin = s.find<QLineEdit>(QStringLiteral("recoveryPinEdit"));
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        // The eye is an action inside the line edit and not a button of its own, so it is looked
        // up as the field's child and triggered directly.
        auto *eye = pin->findChild<QAction *>(QStringLiteral("recoveryPinVisibilityToggle"));
        QVERIFY(eye);
        eye->trigger();
        QCOMPARE(pin->echoMode(), QLineEdit::Normal);
        eye->trigger();
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        // Hidden, it still counts and saves what was typed.
        type(s.content, QStringLiteral("recoveryPinEdit"), QStringLiteral("2468"));
        // The counter goes by the text itself and not by what the field displays: four hidden
        // digits of six give 4/6.
        QCOMPARE(s.find<QLabel>(QStringLiteral("recoveryPinCounter"))->text(), QStringLiteral("4/6"));
        save(s);
        QVERIFY(DatabaseService().verifyRecoveryPin(QStringLiteral("2468")));
    }

    void customLogoStaysInsideTheImages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        // The one row that names an icon keeps its own kind. The paths that lead out of the images
        // and the web address all fall back to "pos".
        QTest::newRow("icon key") << QStringLiteral("store") << QStringLiteral("store");
        QTest::newRow("parent folder") << QStringLiteral("../../etc/passwd") << QStringLiteral("pos");
        QTest::newRow("absolute file") << QStringLiteral("/etc/hostname") << QStringLiteral("pos");
        QTest::newRow("web address") << QStringLiteral("http://example.com/logo.png")
                                     << QStringLiteral("pos");
    }

    void customLogoStaysInsideTheImages()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        Settings s;
        QTRY_VERIFY(formShown(s));
        type(s.content, QStringLiteral("customLogoEdit"), path);
        // The preview follows the typing without a save, so the path is judged as soon as it
        // stands in the field.
        QCOMPARE(s.find(QStringLiteral("logoPreview"))->property("pictureKind").toString(), kind);
    }

    // Covers how devices are named in the list, how the stored printer is found again by its
    // address, and what becomes of the choice when that printer or the whole list is gone.
    void printerChoice()
    {
        FakeThermalPrinter fake;
        // One device of each sort: with a name, with only an address, and with neither. The list
        // falls back in that order, to "RPP02", then "AA:02", then "Unknown Device".
        fake.devices = {device(QStringLiteral("RPP02"), QStringLiteral("AA:01")),
                        device({}, QStringLiteral("AA:02")), PairedDevice{}};
        // Puts the fake in the printer's place before the page is built, because the page asks for
        // the paired devices while it loads.
        InstanceGuard<ThermalPrinter> guard(fake);
        Settings s([] {
            StoreProfileModel p = DatabaseService().getStoreProfile();
            p.selectedPrinterMac = QStringLiteral("AA:02");
            p.paperSize = 80;
            DatabaseService().updateStoreProfile(p);
        });
        QTRY_VERIFY(formShown(s));
        auto *combo = s.find<QComboBox>(QStringLiteral("printerCombo"));
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("RPP02"));
        QCOMPARE(combo->itemText(1), QStringLiteral("AA:02"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Unknown Device"));
        // The stored address AA:02 belongs to the second device, hence index 1. That device has no
        // name, so the match has to go by address.
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(s.find<QComboBox>(QStringLiteral("paperSizeCombo"))->currentText(), QStringLiteral("80 mm"));

        // A stored printer that is no longer paired leaves the choice empty, and saving writes none.
        fake.devices = {device(QStringLiteral("RPP02"), QStringLiteral("AA:01"))};
        // The stored address AA:09 is not among the paired devices, so nothing may be selected in
        // its place, not even the one device that is there.
        Settings other([] {
            StoreProfileModel p = DatabaseService().getStoreProfile();
            p.selectedPrinterMac = QStringLiteral("AA:09");
            p.selectedPrinterName = QStringLiteral("Gone");
            DatabaseService().updateStoreProfile(p);
        });
        QTRY_VERIFY(formShown(other));
        QCOMPARE(other.find<QComboBox>(QStringLiteral("printerCombo"))->currentIndex(), -1);

        // A refresh that cannot read the list leaves no printer to choose, not the list read before.
        fake.failOn = QStringLiteral("devices");
        QSignalSpy reloaded(other.content, &SettingsContent::loaded);
        click(other.find(QStringLiteral("refreshDevicesButton")));
        // loaded arrives even though the device list could not be read, so a failing printer does
        // not leave the form waiting.
        QTRY_COMPARE(reloaded.count(), 1);
        QCOMPARE(other.find<QComboBox>(QStringLiteral("printerCombo"))->count(), 0);
        fake.failOn.clear();
        save(other);
        // The address and the name are cleared together. Keeping the name would leave "Gone" in
        // the profile without a printer behind it.
        QCOMPARE(profile().selectedPrinterMac, std::nullopt);
        QCOMPARE(profile().selectedPrinterName, std::nullopt);
    }

    void testPrintWithoutPrinterSendsNothing()
    {
        FakeThermalPrinter fake;
        InstanceGuard<ThermalPrinter> guard(fake);
        Settings s;
        QTRY_VERIFY(formShown(s));
        // Clears whatever the page asked of the printer while loading, so the log holds just what
        // the test print causes.
        fake.log.clear();
        click(s.find(QStringLiteral("testPrintButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Pilih printer Bluetooth terlebih dahulu"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Warning);
        // Not even the connection is queried, so the missing choice is noticed before the printer
        // is touched.
        QCOMPARE(fake.log, QStringList());
    }

    // Checks the complete sequence on the printer. After the connection come eleven operations:
    // one feed, eight lines of text and two feeds. The text is taken from the form as it stands
    // and not from the saved profile.
    void testPrintSendsElevenOperations()
    {
        // A fixed time makes the printed line predictable. The 42 seconds are there to show that
        // they are left out: 09:05:42 prints as 09:05.
        FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 42))));
        ClockGuard clockGuard(clock);
        FakeThermalPrinter fake;
        // With no connection yet, the print has to ask for the state first and then connect to the
        // chosen address, which gives the first two log entries.
        fake.connected = false;
        fake.devices = {device(QStringLiteral("RPP02"), QStringLiteral("AA:01"))};
        InstanceGuard<ThermalPrinter> guard(fake);
        Settings s;
        QTRY_VERIFY(formShown(s));
        s.find<QComboBox>(QStringLiteral("printerCombo"))->setCurrentIndex(0);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. It is emitted by hand so that the page takes the printer as chosen.
        Q_EMIT s.find<QComboBox>(QStringLiteral("printerCombo"))->activated(0);
        // The blanks are deliberate: the test print sends " Kopi Kita " and "0812 " just as typed,
        // whereas a save would trim the name.
        type(s.content, QStringLiteral("storeNameEdit"), QStringLiteral(" Kopi Kita "));
        type(s.content, QStringLiteral("storePhoneEdit"), QStringLiteral("0812 "));
        // With the footer empty, the last line of text has to be the default "Terima Kasih".
        type(s.content, QStringLiteral("receiptFooterEdit"), QString());
        fake.log.clear();
        click(s.find(QStringLiteral("testPrintButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Test print berhasil dikirim ke printer"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Success);
        const QString dashes(32, QLatin1Char('-'));
        QCOMPARE(fake.log, (QStringList{
                               QStringLiteral("connected?"),
                               QStringLiteral("connect AA:01"),
                               QStringLiteral("feed"),
                               QStringLiteral("line 2 1 | Kopi Kita |"),
                               QStringLiteral("line 1 1 |Jl. Raya No. 123|"),
                               QStringLiteral("line 1 1 |Telp: 0812 |"),
                               QStringLiteral("line 1 1 |") + dashes + QStringLiteral("|"),
                               QStringLiteral("line 1 1 |TEST PRINT SUCCESS|"),
                               QStringLiteral("line 1 1 |Waktu: 07-03-2026 09:05|"),
                               QStringLiteral("line 1 1 |") + dashes + QStringLiteral("|"),
                               QStringLiteral("line 1 1 |Terima Kasih|"),
                               QStringLiteral("feed"),
                               QStringLiteral("feed"),
                           }));
        QVERIFY(s.find<QPushButton>(QStringLiteral("testPrintButton"))->isEnabled());
        // Nothing of the form was saved by printing.
        QCOMPARE(profile().storeName, QStringLiteral("Selvane Store"));

        // An empty store name prints the fallback.
        type(s.content, QStringLiteral("storeNameEdit"), QString());
        fake.log.clear();
        // The success notice of the first print is hidden, so that the wait below ends with the
        // notice of the second print and the log is complete when it is searched.
        Notice::find(s.content)->hide();
        click(s.find(QStringLiteral("testPrintButton")));
        QTRY_VERIFY(!s.notice().isEmpty());
        QVERIFY_CONTAINS(fake.log, QStringLiteral("line 2 1 |Selvane Store|"));
    }

    // The printer takes no line breaks (its encoder would print "?"): an address typed over two lines
    // goes out as two centred lines.
    void testPrintSendsEachAddressLine()
    {
        FakeThermalPrinter fake;
        fake.devices = {device(QStringLiteral("RPP02"), QStringLiteral("AA:01"))};
        InstanceGuard<ThermalPrinter> guard(fake);
        Settings s;
        QTRY_VERIFY(formShown(s));
        s.find<QComboBox>(QStringLiteral("printerCombo"))->setCurrentIndex(0);
        Q_EMIT s.find<QComboBox>(QStringLiteral("printerCombo"))->activated(0);
        auto *address = s.find<QPlainTextEdit>(QStringLiteral("storeAddressEdit"));
        address->clear();
        address->setFocus();
        // The address is typed key by key, so the line break comes from the Return key as it would
        // for a user.
        QTest::keyClicks(address, QStringLiteral("Jl. Melati 7"));
        QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, QStringLiteral("Blok C"));
        QCOMPARE(address->toPlainText(), QStringLiteral("Jl. Melati 7\nBlok C"));
        fake.log.clear();
        click(s.find(QStringLiteral("testPrintButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Test print berhasil dikirim ke printer"));
        const QStringList lines = fake.entries(QStringLiteral("line "));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{QStringLiteral("line 2 1 |Selvane Store|"),
                              QStringLiteral("line 1 1 |Jl. Melati 7|"), QStringLiteral("line 1 1 |Blok C|"),
                              QStringLiteral("line 1 1 |Telp: 08123456789|")}));
        // One more than the eight lines of a test print with a one-line address, because the
        // second address line is sent on its own.
        QCOMPARE(lines.size(), 9);
        // The number of feeds stays at three, one before the text and two after it, so the extra
        // address line brings no extra feed.
        QCOMPARE(fake.entries(QStringLiteral("feed")).size(), 3);
        for (const QString &line : lines)
            QVERIFY2(!EscPosEncoder::encodeText(line).contains('?'), qPrintable(line));
    }

    void testPrintRefusedConnection()
    {
        FakeThermalPrinter fake;
        fake.connected = false;
        // Together with connected = false this makes the print try to connect and then be refused.
        fake.connectSucceeds = false;
        fake.devices = {device(QStringLiteral("RPP02"), QStringLiteral("AA:01"))};
        InstanceGuard<ThermalPrinter> guard(fake);
        // Here the printer comes from the stored profile and is selected on loading, so the test
        // has no need to pick it in the drop-down.
        Settings s([] {
            StoreProfileModel p = DatabaseService().getStoreProfile();
            p.selectedPrinterMac = QStringLiteral("AA:01");
            DatabaseService().updateStoreProfile(p);
        });
        QTRY_VERIFY(formShown(s));
        fake.log.clear();
        click(s.find(QStringLiteral("testPrintButton")));
        QTRY_COMPARE(s.notice(), QStringLiteral("Test print gagal: Exception: Gagal terhubung ke printer"));
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        // The log ends with the attempt to connect. No feed or line follows, so nothing is sent to
        // a printer that refused.
        QCOMPARE(fake.log, (QStringList{QStringLiteral("connected?"), QStringLiteral("connect AA:01")}));
    }

    // "Backup Sekarang" writes a whole copy of the database where the administrator chooses in the file
    // dialog; cancelling the dialog writes nothing.
    void backupNowWritesWhereChosen()
    {
        Settings s;
        QVERIFY(s.exposed);
        auto *section = s.find<BackupSection>(QStringLiteral("backupCard"));
        QVERIFY(section);
        // A row that marks this database, so that finding its code in the copy proves that the
        // live data was written and not just an empty schema.
        Db().exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('HI0101001')"));
        // The folder name holds a blank, so the path has to come through the dialog and the backup
        // without being split.
        const QString target = QDir(s.env.dir()).filePath(QStringLiteral("usb stick/toko.db"));
        // The folder is made beforehand because the dialog chooses a file within an existing
        // folder.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));

        // backupFinished also comes when the dialog is cancelled. That lets the test wait for the
        // end of both rounds before it looks for the file.
        QSignalSpy finished(section, &BackupSection::backupFinished);
        click(s.find(QStringLiteral("backupNowButton")));
        auto *dialog = openDialog<QFileDialog>();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(finished.wait(5000));
        QVERIFY(!QFileInfo::exists(target));

        click(s.find(QStringLiteral("backupNowButton")));
        dialog = openDialog<QFileDialog>();
        QVERIFY(dialog);
        dialog->selectFile(target);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object system.
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(finished.wait(5000));
        // The notice shows the path with the platform's own separators, so the target is converted
        // before the search.
        QTRY_VERIFY(s.notice().contains(QDir::toNativeSeparators(target)));
        {
            // The copy is opened over a connection of its own. The block ends the life of the
            // connection object and the query before removeDatabase, which would otherwise
            // complain that the connection is still in use.
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            copy.setDatabaseName(target);
            QVERIFY(copy.open());
            QSqlQuery q(copy);
            // SQLite answers integrity_check with a single row "ok" when it finds no damage.
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(q.exec(QStringLiteral("SELECT transaction_CODE FROM cafe_transaction")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("HI0101001"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    // A listed backup is restored only after "Pulihkan" in the question; the replaced file stays beside it.
    void restoreAListedBackupAfterTheQuestion()
    {
        // The backup is taken between the two inserts, so it holds one transaction while the live
        // database holds two. The row count alone then tells which of them is in use.
        Settings s([] {
            Db db;
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('HI0101001')"));
            QVERIFY(db.dailyBackupIfDue());
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('HI0101002')"));
        });
        QVERIFY(s.exposed);
        auto *section = s.find<BackupSection>(QStringLiteral("backupCard"));
        auto *list = s.find<QListWidget>(QStringLiteral("backupList"));
        QVERIFY(section && list);
        QCOMPARE(list->count(), 1);
        auto *restore = s.find<QPushButton>(QStringLiteral("restoreBackupButton"));
        // Without a selected row there is nothing to restore, so the button becomes usable only
        // with the selection below.
        QVERIFY(!restore->isEnabled());
        list->setCurrentRow(0);
        QVERIFY(restore->isEnabled());
        // Opens the database anew on each call, so the count comes from the file that is in place
        // at that moment, also after the restore has exchanged it.
        const auto count = [] {
            return Db().scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")).toInt();
        };

        QSignalSpy finished(section, &BackupSection::restoreFinished);
        click(restore);
        auto *question = openDialog<QMessageBox>();
        QVERIFY(question);
        QCOMPARE(question->objectName(), QStringLiteral("confirmRestoreDialog"));
        click(question->findChild<QPushButton *>(QStringLiteral("cancelRestoreButton")));
        // restoreFinished is sent for a cancelled question too. Both transactions must still be
        // there afterwards.
        QVERIFY(finished.wait(5000));
        QCOMPARE(count(), 2);

        QSignalSpy loaded(s.content, &SettingsContent::loaded);
        // The row is selected again, so this round does not depend on what the cancelled one left
        // selected.
        list->setCurrentRow(0);
        click(restore);
        question = openDialog<QMessageBox>();
        QVERIFY(question);
        click(question->findChild<QPushButton *>(QStringLiteral("confirmRestoreButton")));
        QVERIFY(finished.wait(5000));
        QCOMPARE(count(), 1);
        QCOMPARE(s.noticeKind(), Notice::Kind::Success);
        // The replaced database is kept in the same folder under its old name with ".replaced-"
        // and a suffix. There must be exactly one, since the cancelled round may not set anything
        // aside, and the notice has to name it.
        const QStringList aside = QDir(QFileInfo(s.env.databasePath()).path())
                                      .entryList({QStringLiteral("selvane.db.replaced-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY_CONTAINS(s.notice(), aside.first());
        // The reload may already have happened while the test waited for restoreFinished, so the
        // signals counted so far are looked at before waiting for another.
        QVERIFY(loaded.count() > 0 || loaded.wait(5000)); // the form reads the restored profile
    }

    // Any file can be restored from: it is checked before anything is replaced, a file that is not a
    // database of this till is refused with its reason and changes nothing, and a sound one is restored
    // after the question with the replaced file kept aside.
    void restoreFromAChosenFile()
    {
        // The process id keeps test runs that go on at the same time out of each other's folder.
        // The folder is made before Settings, whose preparation already writes a backup into it.
        const QString dir = QDir::temp().filePath(
            QStringLiteral("selvane-restore-%1").arg(QCoreApplication::applicationPid()));
        // Clears what an aborted run with the same process id may have left behind.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        const QString good = QDir(dir).filePath(QStringLiteral("toko lama.db"));
        const QString notes = QDir(dir).filePath(QStringLiteral("catatan.db"));
        {
            // Plain text under a database's file ending, so the file has to be refused for its
            // content. The block closes it before anything reads it.
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Kopi 3, Teh 2\n");
        }
        Settings s([&good] {
            Db db;
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('HI0101001')"));
            // Copied between the two inserts, so the chosen file has one transaction and the live
            // database two.
            db.backupTo(good);
            db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES ('HI0101002')"));
        });
        QVERIFY(s.exposed);
        auto *section = s.find<BackupSection>(QStringLiteral("backupCard"));
        QVERIFY(section);
        const auto count = [] {
            return Db().scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")).toInt();
        };
        const auto aside = [&s] {
            return QDir(QFileInfo(s.env.databasePath()).path())
                .entryList({QStringLiteral("selvane.db.replaced-*")}, QDir::Files);
        };
        QSignalSpy finished(section, &BackupSection::restoreFinished);
        // Goes through the file dialog up to its acceptance and stops there, because what follows
        // depends on the file: a refusal at once, or the question.
        const auto choose = [&](const QString &file) {
            click(s.find(QStringLiteral("restoreFromFileButton")));
            auto *dialog = openDialog<QFileDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("restoreFileDialog"));
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        };

        choose(notes);
        // The unsuitable file leads straight to the end. No question is answered here, so the
        // check has to come before it.
        QVERIFY(finished.wait(5000));
        QCOMPARE(s.noticeKind(), Notice::Kind::Error);
        // The notice carries the explanation for the user and also SQLite's own words for a file
        // that is not in its format.
        QVERIFY2(s.notice().contains(QStringLiteral("bukan database kasir")) &&
                     s.notice().contains(QStringLiteral("file is not a database")),
                 qPrintable(s.notice()));
        // Both transactions are still there and no file was set aside, so the refusal came before
        // the database was touched.
        QCOMPARE(count(), 2);
        QVERIFY(aside().isEmpty());

        choose(good);
        auto *question = openDialog<QMessageBox>();
        QVERIFY(question);
        QCOMPARE(question->objectName(), QStringLiteral("confirmRestoreDialog"));
        click(question->findChild<QPushButton *>(QStringLiteral("confirmRestoreButton")));
        QVERIFY(finished.wait(5000));
        QCOMPARE(s.noticeKind(), Notice::Kind::Success);
        QCOMPARE(count(), 1);
        QCOMPARE(aside().size(), 1);
        QVERIFY(QFileInfo::exists(good)); // the chosen file is read, never moved
        QDir(dir).removeRecursively();
    }

    // The backup card says how the automatic backups have gone: after a failure, in red, when it failed,
    // why, and the last good backup with its age. A Z taken on the page and a "Backup Sekarang" into the
    // backups folder are listed at once, and the line names the new backup.
    void backupCardFollowsTheAutomaticBackups()
    {
        // Gives a local time in March 2026, so the steps below read as day and hour: at(4, 21, 15)
        // is the 4th at 21:15.
        const auto at = [](int day, int hour, int minute = 0) {
            return dates::fromLocalDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
        };
        FixedClock clock(at(2, 8));
        ClockGuard guard(clock);
        signIn(UserModel{QStringLiteral("1"), QStringLiteral("Administrator"), QStringLiteral("admin"),
                         QStringLiteral("admin")});
        // The signed-in user and the save location chooser are process-wide. The guard resets both
        // even when a check leaves the test early, and since it is declared before the page it
        // runs after the page is gone.
        const auto signOut = qScopeGuard([] {
            AuthService::setCurrentUser(UserModel{});
            BackupSection::setSaveLocationChooser({});
        });
        // Prepares a history before the page loads: a good backup on the 2nd at 08:00, then a
        // failed one after a Z on the 4th at 20:00. The first call must report no error and the
        // second must return one.
        Settings s([&clock, &at] {
            QCOMPARE(BackupStatus::dailyBackupIfDue().value_or(QString()), QString());
            clock.set(at(4, 20));
            BlockedBackupFolder blocked;
            QVERIFY(BackupStatus::backupAfterZ(3));
            // The folder is opened up again, or the backups that the test takes later on the page
            // would fail as well.
            blocked.release();
            // Leaves a shift open with 50000 in cash, which the Z report below closes with the
            // same amount counted.
            ShiftService().open(50000, QStringLiteral("Ayu"));
        });
        QVERIFY(s.exposed);
        auto *status = s.find<QLabel>(QStringLiteral("automaticBackupStatus"));
        auto *list = s.find<QListWidget>(QStringLiteral("backupList"));
        QVERIFY(status && list);
        QVERIFY(status->isVisible());
        QCOMPARE(status->property("role").toString(), QStringLiteral("error"));
        QVERIFY2(status->text().startsWith(
                     QStringLiteral("Cadangan otomatis terakhir GAGAL pada 04-03-2026 20:00: Exception: ")),
                 qPrintable(status->text()));
        QVERIFY_CONTAINS(status->text(), QStringLiteral("backups"));
        // From the 2nd at 08:00 to the 4th at 20:00 are two and a half days, shown as "2 hari", so
        // the age is given in whole days rounded down.
        QVERIFY2(
            status->text().endsWith(QStringLiteral(". Cadangan terakhir yang berhasil: "
                                                   "selvane-2026-03-02_08-00-00-n1.db (02-03-2026 08:00, "
                                                   "2 hari yang lalu).")),
            qPrintable(status->text()));
        // Just the good backup is listed: the failed one left no entry.
        QCOMPARE(list->count(), 1);

        clock.set(at(4, 21, 15));
        click(s.find(QStringLiteral("zReportButton")));
        QDialog *ask = waitDialog(QStringLiteral("countedCashDialog"));
        QVERIFY(ask);
        type(ask, QStringLiteral("cashAmountEdit"), QStringLiteral("50000"));
        pressEnabled(ask, "cashConfirmButton");
        QDialog *report = waitDialog(QStringLiteral("shiftReportDialog"));
        QVERIFY(report);
        // Checked while the report is still open, so the list and the status line must have
        // followed the Z without waiting for the dialog to close.
        QCOMPARE(list->count(), 2);
        // The newest backup stands first. Its name carries the time of the clock, 21:15, and the
        // number n2, so the failed attempt did not use up a number.
        QVERIFY_CONTAINS(list->item(0)->text(), QStringLiteral("selvane-2026-03-04_21-15-00-n2.db"));
        QCOMPARE(status->text(),
                 QStringLiteral("Cadangan terakhir yang berhasil: selvane-2026-03-04_21-15-00-n2.db "
                                "(04-03-2026 21:15, kurang dari 1 jam yang lalu)."));
        // A good backup ends the alarm: the line goes from the error role back to the muted one,
        // and its text above no longer mentions the failure.
        QCOMPARE(status->property("role").toString(), QStringLiteral("muted"));
        pressEnabled(report, "closeButton");

        // The name follows the pattern of the automatic backups and lies in their folder. The
        // clock still stands at 21:15, so the 21-40 comes from the chosen name alone.
        const QString chosen = QDir(QFileInfo(s.env.databasePath()).dir().filePath(QStringLiteral("backups")))
                                   .filePath(QStringLiteral("selvane-2026-03-04_21-40-00-n3.db"));
        // Answers in place of the file dialog. The chooser is a coroutine because the page awaits
        // it, and it holds its own copy of the path. It stays set until the guard above clears it.
        BackupSection::setSaveLocationChooser(
            [chosen](QWidget *, QString) -> QCoro::Task<QString> { co_return chosen; });
        QSignalSpy finished(s.find<BackupSection>(QStringLiteral("backupCard")),
                            &BackupSection::backupFinished);
        click(s.find(QStringLiteral("backupNowButton")));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(list->count(), 3);
        QVERIFY_CONTAINS(list->item(0)->text(), QStringLiteral("selvane-2026-03-04_21-40-00-n3.db"));
    }
};

// QTEST_MAIN supplies a main function that creates the QApplication the widgets need and runs the
// test slots. The moc file is included after it because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same unit.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
