#include "printing/counter_printer.h"
#include "support/compare.h"
#include "screens/settings/counter_printer_card.h"
#include "services/database_service.h"
#include "support/fake_network_printer.h"
#include "support/fake_printing.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "widgets/cash_drawer.h"
#include "widgets/printing_status_dialog.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QComboBox>
#include <QLabel>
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

    // What the receipt dialog said in green after its last print, empty when nothing.
    QString m_sentNotice;

    // Opens the dialog of a sale and clicks its counter action; the button's text. "Selesai" then closes
    // the dialog.
    QString printFromDialog()
    {
        auto printer = std::make_shared<PlatformReceiptPrinter>();
        auto *dialog = new ReceiptDialog(kReceipt, 58, printer, m_screen.get(), m_screen.get());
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
        QString text = button->text() + (open ? QString() : QStringLiteral(" (closed)"));
        auto *sent = dialog->findChild<QLabel *>(QStringLiteral("printSentNotice"));
        m_sentNotice = sent && sent->isVisible() ? sent->text() : QString();
        auto *done = dialog->findChild<QPushButton *>(QStringLiteral("doneButton"));
        if (done && done->text() == QStringLiteral("Selesai"))
            QTest::mouseClick(done, Qt::LeftButton);
        if (dialog->isVisible() || dialog->result() != QDialog::Rejected)
            text += QStringLiteral(" (Selesai left it open)");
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

    // A sale paid at least partly in cash opens the drawer once, by a job of its own sent as it is stored;
    // its receipt printed twice on the same printer never pulses the drawer again. Without cash, or without
    // a drawer, no pulse at all.
    void cashSaleOpensTheDrawerOnce_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<int>("drawer");
        QTest::addColumn<int>("pulses");
        const int pin2 = int(CounterPrinterModel::Drawer::Pin2);
        QTest::newRow("cash") << QStringList{QStringLiteral("Cash")} << pin2 << 1;
        QTest::newRow("partly cash") << QStringList{QStringLiteral("QRIS"), QStringLiteral("Cash")} << pin2
                                     << 1;
        QTest::newRow("card") << QStringList{QStringLiteral("Debit")} << pin2 << 0;
        QTest::newRow("no drawer") << QStringList{QStringLiteral("Cash")}
                                   << int(CounterPrinterModel::Drawer::None) << 0;
    }
    void cashSaleOpensTheDrawerOnce()
    {
        QFETCH(QStringList, methods);
        QFETCH(int, drawer);
        QFETCH(int, pulses);
        FakeNetworkPrinter fake;
        CounterPrinterModel printer = network(fake.port());
        printer.drawer = CounterPrinterModel::Drawer(drawer);
        DatabaseService().saveCounterPrinter(printer);
        Order sale;
        sale.code = QStringLiteral("HI1812123456");
        for (const QString &method : methods)
            sale.payments << Payment{method, 10000.0};

        openCashDrawerFor(sale, m_screen.get());
        // Counter jobs run one after another: the two prints connect after the pulse has ended.
        QCOMPARE(printFromDialog(), QStringLiteral("Print (Network)"));
        QCOMPARE(printFromDialog(), QStringLiteral("Print (Network)"));
        QCOMPARE(m_sentNotice, QStringLiteral("Struk terkirim ke printer."));
        QTRY_COMPARE(fake.connections, pulses + 2);
        const QByteArray receipt = CounterJob::receipt(kReceipt, printer).bytes();
        const QByteArray pulse = QByteArray::fromHex("1b40 1b700032fa");
        const QByteArray expected = (pulses ? pulse : QByteArray()) + receipt + receipt;
        QCOMPARE(fake.printed.toHex(' '), expected.toHex(' '));
        QCOMPARE(noticeText(), QString());
    }

    // A drawer that cannot be reached is shown in red: the cashier opens it by key.
    void drawerFailureIsShownInRed()
    {
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::Refuse};
        DatabaseService().saveCounterPrinter(network(fake.port()));
        Order sale;
        sale.code = QStringLiteral("HI1812123456");
        sale.payments << Payment{QStringLiteral("Cash"), 20000.0};
        openCashDrawerFor(sale, m_screen.get());
        QTRY_VERIFY(!noticeText().isEmpty());
        QCOMPARE(noticeText(), QStringLiteral("The cash drawer did not open: Exception: the printer at "
                                              "127.0.0.1:%1 refused the connection; no line went out")
                                   .arg(fake.port()));
        QCOMPARE(Notice::find(m_screen.get())->kind(), Notice::Kind::Error);
    }

    // The Bluetooth printer chosen in the settings as the counter printer: both copies go through the
    // Bluetooth printer as one job of raw bytes, cut after each copy when it has a cutter; without a cutter
    // the copies are parted by feeds alone.
    void bluetoothPrinterAsCounterPrinter_data()
    {
        QTest::addColumn<bool>("cutter");
        QTest::newRow("cutter") << true;
        QTest::newRow("no cutter") << false;
    }
    void bluetoothPrinterAsCounterPrinter()
    {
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

        QCOMPARE(printFromDialog(), QStringLiteral("Print (Bluetooth)"));
        QCOMPARE(noticeText(), QString());
        QVERIFY_CONTAINS(thermal.log, QStringLiteral("connect 00:11:22:33:44:55"));
        // Raw bytes only: no line went through the line-by-line Bluetooth printing.
        QCOMPARE(thermal.entries(QStringLiteral("line ")), QStringList());
        QCOMPARE(thermal.raw.toHex(' '), CounterJob::receipt(kReceipt, bluetooth).bytes().toHex(' '));
        QVERIFY(thermal.raw.startsWith(QByteArray::fromHex("1b40 1b7402 20")));
        QCOMPARE(thermal.raw.count(QByteArray::fromHex("1b70")), 0);
        QCOMPARE(thermal.raw.count(QByteArray::fromHex("1d5601")), cutter ? 2 : 0);
        QVERIFY_CONTAINS(thermal.raw, "Kopi Kita\n");
        QVERIFY_CONTAINS(thermal.raw, "STAFF COPY\n");
    }

    void failureIsShownInRed()
    {
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::Refuse};
        DatabaseService().saveCounterPrinter(network(fake.port()));
        QCOMPARE(printFromDialog(), QStringLiteral("Print (Network)"));
        QCOMPARE(m_sentNotice, QString());
        QCOMPARE(noticeText(),
                 QStringLiteral("Printing failed: Exception: the printer at 127.0.0.1:%1 refused the "
                                "connection; no line went out")
                     .arg(fake.port()));
        QCOMPARE(Notice::find(m_screen.get())->kind(), Notice::Kind::Error);
    }

    void noCounterPrinterNoAction()
    {
        QCOMPARE(printFromDialog(), QString());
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
