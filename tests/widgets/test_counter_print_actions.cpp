#include "printing/counter_printer.h"
#include "support/compare.h"
#include "screens/settings/counter_printer_card.h"
#include "services/database_service.h"
#include "support/fake_network_printer.h"
#include "support/fake_printing.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "widgets/printing_status_dialog.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace selvane;
using namespace selvane::test;

namespace {

const QString kReceipt =
    QStringLiteral("\n   Kopi Kita\nLatte 18.000\n[SECTION_BREAK]\nSTAFF COPY\nLatte 1\n");

CounterPrinterModel network(quint16 port)
{
    CounterPrinterModel p;
    p.kind = CounterPrinterModel::Kind::Network;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.drawer = CounterPrinterModel::Drawer::Pin2;
    return p;
}

} // namespace

// The receipt dialog's counter-printer action and the settings' test print on a fake network printer.
class TestCounterPrintActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QWidget> m_screen;

    QString noticeText() const
    {
        Notice *notice = Notice::find(m_screen.get());
        return notice && notice->isVisible() ? notice->text() : QString();
    }

    // Opens the dialog of a sale and clicks its counter action; the button's text.
    QString printFromDialog(bool paidInCash)
    {
        auto printer = std::make_shared<PlatformReceiptPrinter>();
        auto *dialog = new ReceiptDialog(kReceipt, 58, printer, m_screen.get(), m_screen.get());
        dialog->setOpensDrawer(paidInCash);
        dialog->open();
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("counterPrintButton"));
        if (!button)
            return {};
        QSignalSpy finished(dialog, &ReceiptDialog::printFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        if (!QTest::qWaitFor([&finished] { return finished.count() == 1; }, 10000))
            return QStringLiteral("(did not finish)");
        // The dialog stays open for another print; the status dialog goes (it is deleted later).
        const bool open =
            dialog->isVisible() &&
            QTest::qWaitFor([this] { return !m_screen->findChild<PrintingStatusDialog *>(); }, 2000);
        const QString text = button->text() + (open ? QString() : QStringLiteral(" (closed)"));
        delete dialog;
        return text;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(800, 600);
        m_screen->show();
    }
    void cleanup()
    {
        m_screen.reset();
        m_env.reset();
    }

    void saleOpensTheDrawerOnlyWhenPaidInCash_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::newRow("paid in cash") << true;
        QTest::newRow("paid by card") << false;
    }
    void saleOpensTheDrawerOnlyWhenPaidInCash()
    {
        QFETCH(bool, cash);
        FakeNetworkPrinter fake;
        DatabaseService().saveCounterPrinter(network(fake.port()));
        QCOMPARE(printFromDialog(cash), QStringLiteral("Print (Network)"));
        QTRY_VERIFY(fake.closedByTill);
        QCOMPARE(fake.printed.toHex(' '),
                 CounterJob::receipt(kReceipt, network(fake.port()), cash).bytes().toHex(' '));
        QCOMPARE(fake.printed.contains(QByteArray::fromHex("1b700032fa")), cash);
        QCOMPARE(noticeText(), QString());
    }

    // The Bluetooth printer chosen in the settings as the counter printer: both copies go through the
    // Bluetooth printer as one job of raw bytes, cut after each copy when it has a cutter, the drawer opened
    // first only for a sale paid in cash; without a cutter the copies are parted by feeds alone.
    void bluetoothPrinterAsCounterPrinter_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("cutter");
        QTest::newRow("cash, cutter") << true << true;
        QTest::newRow("card, no cutter") << false << false;
    }
    void bluetoothPrinterAsCounterPrinter()
    {
        QFETCH(bool, cash);
        QFETCH(bool, cutter);
        ReceiptService::setSectionPause(std::chrono::milliseconds(0));
        FakeThermalPrinter thermal;
        thermal.connected = false;
        InstanceGuard<ThermalPrinter> guard(thermal);
        DatabaseService db;
        StoreProfileModel profile = db.getStoreProfile();
        profile.selectedPrinterName = QStringLiteral("TM-58");
        profile.selectedPrinterMac = QStringLiteral("00:11:22:33:44:55");
        db.updateStoreProfile(profile);
        CounterPrinterModel bluetooth;
        bluetooth.kind = CounterPrinterModel::Kind::Bluetooth;
        bluetooth.cutter = cutter;
        bluetooth.drawer = CounterPrinterModel::Drawer::Pin2;
        db.saveCounterPrinter(bluetooth);

        QCOMPARE(printFromDialog(cash), QStringLiteral("Print (Bluetooth)"));
        QCOMPARE(noticeText(), QString());
        QVERIFY_CONTAINS(thermal.log, QStringLiteral("connect 00:11:22:33:44:55"));
        // Raw bytes only: no line went through the line-by-line Bluetooth printing.
        QCOMPARE(thermal.entries(QStringLiteral("line ")), QStringList());
        QCOMPARE(thermal.raw.toHex(' '), CounterJob::receipt(kReceipt, bluetooth, cash).bytes().toHex(' '));
        QVERIFY(thermal.raw.startsWith(
            QByteArray::fromHex(cash ? "1b40 1b7402 1b700032fa 20" : "1b40 1b7402 20")));
        QCOMPARE(thermal.raw.count(QByteArray::fromHex("1b70")), cash ? 1 : 0);
        QCOMPARE(thermal.raw.count(QByteArray::fromHex("1d5601")), cutter ? 2 : 0);
        QVERIFY_CONTAINS(thermal.raw, "Kopi Kita\n");
        QVERIFY_CONTAINS(thermal.raw, "STAFF COPY\n");
    }

    void failureIsShownInRed()
    {
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::Refuse};
        DatabaseService().saveCounterPrinter(network(fake.port()));
        QCOMPARE(printFromDialog(true), QStringLiteral("Print (Network)"));
        QCOMPARE(noticeText(),
                 QStringLiteral("Printing failed: Exception: the printer at 127.0.0.1:%1 refused the "
                                "connection; no line went out")
                     .arg(fake.port()));
        QCOMPARE(Notice::find(m_screen.get())->kind(), Notice::Kind::Error);
    }

    void noCounterPrinterNoAction()
    {
        QCOMPARE(printFromDialog(true), QString());
        CounterPrinterModel usb;
        usb.kind = CounterPrinterModel::Kind::Usb;
        usb.device = QStringLiteral("Kasir EPSON");
        DatabaseService().saveCounterPrinter(usb);
        auto printer = std::make_shared<PlatformReceiptPrinter>();
        ReceiptDialog dialog(kReceipt, 58, printer, m_screen.get(), m_screen.get());
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("counterPrintButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Kasir EPSON"));
    }

    void settingsTestPrintUsesTheCardsChoices()
    {
        FakeNetworkPrinter fake;
        CounterPrinterModel stored = network(fake.port());
        DatabaseService().saveCounterPrinter(stored);
        CounterPrinterCard card(
            [](int width) {
                return QList<std::pair<QString, int>>{{QStringLiteral("Kopi Kita"), 2},
                                                      {QString(width, u'-'), 1}};
            },
            m_screen.get());
        card.setPaperSize(80);
        card.load();
        card.show();
        QCOMPARE(card.printer().port, int(fake.port()));
        auto *test = card.findChild<QPushButton *>(QStringLiteral("counterTestPrintButton"));
        QSignalSpy printed(&card, &CounterPrinterCard::printed);
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE(printed.count(), 1);
        // Initialise, PC850, centred large store name, 42 dashes at size 1, three feeds and the cut; no
        // drawer pulse for a test page.
        const QByteArray expected = QByteArray::fromHex("1b40 1b7402 1b6101 1d2111") + "Kopi Kita\n" +
                                    QByteArray::fromHex("1d2101") + QByteArray(42, '-') + "\n\n\n\n" +
                                    QByteArray::fromHex("1d5601");
        QTRY_VERIFY(fake.closedByTill);
        QCOMPARE(fake.printed.toHex(' '), expected.toHex(' '));
        QCOMPARE(noticeText(), QStringLiteral("Test print berhasil dikirim ke printer"));
    }
};

QTEST_MAIN(TestCounterPrintActions)
#include "test_counter_print_actions.moc"
