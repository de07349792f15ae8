// The shared Bluetooth printing dialogs: "Select Printer", "Printer Status" and the flow between them,
// on real widgets with a recording printer.

#include "services/receipt_service.h"
#include "support/compare.h"
#include "support/fake_printing.h"
#include "support/widget_driver.h"
#include "ui/notice.h"
#include "widgets/bluetooth_print_flow.h"
#include "widgets/print_status.h"
#include "widgets/printer_selection_dialog.h"
#include "widgets/printing_status_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using namespace selvane;
using namespace std::chrono_literals;

namespace {

const QString kAddress = QStringLiteral("00:11:22:33:44:55");

// One run of the flow, kept alive by the test; `done` once it has ended.
struct FlowRun {
    // Set last by watch(), so a test that has seen it true can also rely on `error` and `endedAt`.
    bool done = false;
    // Stays empty when the flow ended normally; otherwise the what() text of the exception that
    // left it.
    std::optional<QString> error;
    QElapsedTimer clock;
    // Milliseconds on `clock`, or -1 while the flow is still running.
    qint64 endedAt = -1;
    // Optional because a QCoro task starts running as soon as it is created: start() must first
    // start the clock, then fill this in.
    std::optional<QCoro::Task<>> task;
};

// Awaits the flow and turns its outcome into plain fields a test can poll. It writes through `run`
// whenever the flow ends, so the FlowRun has to live until then; the tests wait for `done` before
// theirs goes out of scope.
QCoro::Task<> watch(QCoro::Task<> flow, FlowRun *run)
{
    try {
        co_await std::move(flow);
    } catch (const std::exception &e) {
        run->error = QString::fromUtf8(e.what());
    }
    // Reached on success and after a caught exception alike, so a failed flow also counts as
    // ended.
    run->endedAt = run->clock.elapsed();
    run->done = true;
}

} // namespace

// Each test starts a flow with start(), plays the cashier through the real dialogs, then checks
// the notice, the status text and the log of printer calls. Screen, status and fake printer are
// new for each test, while the section pause and the close delays are static and carry over.
class TestPrinterDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_screen;
    // Replaced by init() for each test; the tests read its text and listen to its changes while a
    // flow runs.
    PrintStatus *m_status = nullptr;
    std::unique_ptr<test::FakeThermalPrinter> m_printer;
    test::FakePrintService m_service;

    // Starts the clock before the flow, so times taken in signal handlers and `endedAt` share one
    // zero point. `run` is kept by address and must not move or die while the flow is running.
    void start(FlowRun &run, const QString &text, BluetoothPrintFlow::Options options = {})
    {
        run.clock.start();
        run.task.emplace(
            watch(BluetoothPrintFlow::showPrinterSelectionDialog(
                      m_screen.get(), ReceiptService(*m_printer, m_service), m_status, text, options),
                  &run));
    }

    static PrinterSelectionDialog *selectionDialog() { return test::openDialog<PrinterSelectionDialog>(); }

    // The click goes to the viewport because that is where an item view receives its mouse events,
    // and visualItemRect() is in viewport coordinates. The row must exist: with the devices from
    // init(), 0 is the one without a name and 1 the one without an address.
    static void chooseRow(PrinterSelectionDialog *dialog, int row)
    {
        QListWidget *list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // findChild() searches the whole tree, so this also finds a status dialog whose parent is a
    // receipt dialog on the screen. Null once the dialog has been deleted; the screen itself must
    // still exist.
    PrintingStatusDialog *statusDialog() const { return m_screen->findChild<PrintingStatusDialog *>(); }

    // Empty both when there is no notice and when it is hidden, so comparing with QString() means
    // the cashier sees nothing.
    QString noticeText() const
    {
        Notice *notice = Notice::find(m_screen.get());
        return notice && notice->isVisible() ? notice->text() : QString();
    }

private Q_SLOTS:
    // Checks the real delays before replacing them for the whole run. The short ones keep the same
    // order, finishing before return, so the tests need not wait for seconds.
    void initTestCase()
    {
        QCOMPARE(BluetoothPrintFlow::closeAfterFinishing(), 5000ms);
        QCOMPARE(BluetoothPrintFlow::closeAfterReturn(), 6000ms);
        BluetoothPrintFlow::setCloseDelays(200ms, 400ms);
    }

    void init()
    {
        // The pause is static: this undoes the 400 ms that closesOnceAfterFinishing() leaves
        // behind.
        ReceiptService::setSectionPause(0ms);
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(800, 600);
        m_status = new PrintStatus(m_screen.get());
        m_printer = std::make_unique<test::FakeThermalPrinter>();
        // One device lacks a name and the other an address, so both gaps are covered wherever the
        // list is shown.
        m_printer->devices = {PairedDevice{std::nullopt, kAddress},
                              PairedDevice{QStringLiteral("TM-58"), std::nullopt}};
        // Starting unconnected makes the flow go through "connect" after it has asked
        // "connected?".
        m_printer->connected = false;
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
    }

    // The order matters: the screen goes first with its dialogs, then the event loop runs briefly,
    // and the printer goes last because pending work may still refer to it.
    void cleanup()
    {
        m_screen.reset();
        // Let deleted dialogs and finished timers go before the printer does.
        QTest::qWait(10);
        m_printer.reset();
    }

    void noPairedPrinters()
    {
        m_printer->devices.clear();
        FlowRun run;
        start(run, QStringLiteral("A"));
        QTRY_VERIFY(run.done);
        QCOMPARE(noticeText(), QStringLiteral("No paired Bluetooth printers found."));
        QVERIFY(!m_screen->findChild<PrinterSelectionDialog *>());
        QVERIFY(!statusDialog());
        // The log holds the listing alone: without devices the flow never asks for a connection.
        QCOMPARE(m_printer->log, QStringList{QStringLiteral("devices")});
    }

    // Where listing fails (no Bluetooth service), the flow ends with that error for the diagnostic
    // output and shows the cashier nothing.
    void listingFailureShowsNothing()
    {
        m_printer->failOn = QStringLiteral("devices");
        FlowRun run;
        start(run, QStringLiteral("A"));
        QTRY_VERIFY(run.done);
        QCOMPARE(run.error, QStringLiteral("Exception: Printer out of paper"));
        QCOMPARE(noticeText(), QString());
        QVERIFY(!m_screen->findChild<PrinterSelectionDialog *>());
    }

    void selectionListsDevicesAndCanBeDismissed()
    {
        FlowRun run;
        start(run, QStringLiteral("A"));
        PrinterSelectionDialog *dialog = selectionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Printer"));
        QCOMPARE(dialog->list()->count(), 2);
        QStringList names;
        QStringList addresses;
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("printerName")))
            names << label->text();
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("printerAddress")))
            addresses << label->text();
        // A missing name is replaced by "Unknown Device", while a missing address leaves its label
        // empty.
        QCOMPARE(names, (QStringList{QStringLiteral("Unknown Device"), QStringLiteral("TM-58")}));
        QCOMPARE(addresses, (QStringList{kAddress, QString()}));

        // Dismissing it chooses nothing and prints nothing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(run.done);
        QCOMPARE(run.error, std::nullopt);
        QCOMPARE(m_printer->log, QStringList{QStringLiteral("devices")});
        // Still the initial text, so the flow reported no progress before a printer was chosen.
        QCOMPARE(m_status->text(), QStringLiteral("Starting..."));
        QVERIFY(!statusDialog());
    }

    void failedConnection()
    {
        m_printer->connectSucceeds = false;
        m_printer->callTime = 100ms; // long enough to see the status dialog
        FlowRun run;
        start(run, QStringLiteral("A"));
        chooseRow(selectionDialog(), 0);
        QTRY_VERIFY(statusDialog() && statusDialog()->isVisible());
        // A QPointer turns null when the dialog is deleted, so the later wait checks that it is
        // really gone and not just hidden.
        QPointer<PrintingStatusDialog> status = statusDialog();
        QCOMPARE(status->windowTitle(), QStringLiteral("Printer Status"));
        QCOMPARE(status->statusText(), QStringLiteral("Connecting to printer..."));
        QTRY_VERIFY(run.done);
        QTRY_VERIFY(!status);
        QCOMPARE(noticeText(), QStringLiteral("Failed to connect to printer."));
        QCOMPARE(Notice::find(m_screen.get())->kind(), Notice::Kind::Error);
        // The whole log is compared: after the failed "connect" there is no "line" entry, so
        // nothing was sent to print.
        QCOMPARE(m_printer->log, (QStringList{QStringLiteral("devices"), QStringLiteral("connected?"),
                                              QStringLiteral("connect ") + kAddress}));
    }

    void printingErrors_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<bool>("showErrors");
        QTest::addColumn<QString>("notice");
        const QString failed = QStringLiteral("Printing failed: Exception: Printer out of paper");
        QTest::newRow("while printing, order screen") << "line" << true << failed;
        QTest::newRow("while connecting, order screen") << "connect" << true << failed;
        QTest::newRow("while printing, order history") << "line" << false << QString();
    }
    // A printing failure never leaves the flow as an exception, whether or not it is shown; the
    // option decides only about the notice. The dialog gets 150 ms to go, less than the 200 ms
    // delay after "Finishing...", so a delayed close would fail here.
    void printingErrors()
    {
        QFETCH(QString, failOn);
        QFETCH(bool, showErrors);
        QFETCH(QString, notice);
        m_printer->failOn = failOn;
        m_printer->callTime = 50ms;
        FlowRun run;
        BluetoothPrintFlow::Options options;
        options.showPrintingErrors = showErrors;
        start(run, QStringLiteral("A\nB"), options);
        chooseRow(selectionDialog(), 1);
        QTRY_VERIFY(statusDialog());
        QPointer<PrintingStatusDialog> status = statusDialog();
        QTRY_VERIFY(run.done);
        QCOMPARE(run.error, std::nullopt);
        // Closed at once, not after a delay.
        QTRY_VERIFY_WITH_TIMEOUT(!status, 150);
        QCOMPARE(noticeText(), notice);
    }

    // The status dialog follows the print and closes 5 seconds after "Finishing...", here while the last
    // line feeds are still going out; the later close after printing returned does nothing, so neither
    // the receipt dialog underneath nor a dialog opened afterwards is closed.
    void closesOnceAfterFinishing()
    {
        // Holds the flow between the two copies long enough to try Escape and the close button on
        // "Please cut/tear paper...".
        ReceiptService::setSectionPause(400ms);
        // At 150 ms a call, three feeds take about 450 ms, so a close 200 ms after "Finishing..."
        // comes before the third has gone out.
        m_printer->callTime = 150ms;
        QDialog receipt(m_screen.get());
        receipt.setObjectName(QStringLiteral("receiptDialog"));
        receipt.open();

        qint64 finishingAt = -1;
        qint64 closedAt = -1;
        int feedsWhenClosed = -1;
        FlowRun run;
        // Connected before the flow starts, so no status change can be missed.
        connect(m_status, &PrintStatus::changed, this, [&](const QString &text) {
            if (text == QLatin1String("Finishing..."))
                finishingAt = run.clock.elapsed();
        });
        BluetoothPrintFlow::Options options;
        options.over = &receipt;
        start(run, QStringLiteral("A[SECTION_BREAK]B"), options);
        chooseRow(selectionDialog(), 0);
        QTRY_VERIFY(statusDialog());
        QPointer<PrintingStatusDialog> status = statusDialog();
        QCOMPARE(status->parentWidget(), &receipt);
        connect(status, &QDialog::finished, this, [&] {
            closedAt = run.clock.elapsed();
            feedsWhenClosed =
                int(m_printer->log.mid(m_printer->log.lastIndexOf(QStringLiteral("line 0 0 |B|")))
                        .filter(QStringLiteral("feed"))
                        .size());
        });

        // It shows each status as it comes, and neither Escape nor the close button closes it.
        QTRY_COMPARE(status->statusText(), QStringLiteral("Please cut/tear paper..."));
        QTest::keyClick(status, Qt::Key_Escape);
        status->close();
        QVERIFY(status && status->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(status->statusText(), QStringLiteral("Printing Staff Copy..."), 2000);

        // A dialog opened above the status dialog is not what the close shuts.
        QDialog above(&receipt);
        above.open();
        QTRY_VERIFY_WITH_TIMEOUT(closedAt >= 0, 5000);
        QTRY_VERIFY(!status);
        QVERIFY(above.isVisible());

        // 190 rather than 200, as a timer may fire a few milliseconds early.
        QVERIFY2(closedAt - finishingAt >= 190, qPrintable(QString::number(closedAt - finishingAt)));
        QVERIFY2(feedsWhenClosed < 3, qPrintable(QString::number(feedsWhenClosed)));
        QTRY_VERIFY(run.done);

        QDialog later(m_screen.get());
        later.open();
        // Waits 400 + 200 = 600 ms after the flow has ended, well past the moment of the second
        // close, with three dialogs open that it could hit by mistake.
        QTest::qWait(int(BluetoothPrintFlow::closeAfterReturn().count()) + 200);
        QVERIFY(receipt.isVisible());
        QVERIFY(above.isVisible());
        QVERIFY(later.isVisible());
        QCOMPARE(m_status->text(), QStringLiteral("Finishing..."));
    }

    // A printer that reports no connection once printing starts prints nothing and reports nothing: the
    // status dialog still closes, 6 seconds after printing returned, showing "Connecting to printer...".
    void closesAfterReturnWhenNothingPrinted()
    {
        // The connect call itself succeeds, but the next "connected?" is answered with no.
        m_printer->connectOpens = false;
        FlowRun run;
        start(run, QStringLiteral("A"));
        chooseRow(selectionDialog(), 0);
        QTRY_VERIFY(statusDialog());
        QPointer<PrintingStatusDialog> status = statusDialog();
        qint64 closedAt = -1;
        connect(status, &QDialog::finished, this, [&] { closedAt = run.clock.elapsed(); });
        QTRY_VERIFY(run.done);
        // The flow has already ended here, yet the dialog stays: its close comes 400 ms later.
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->statusText(), QStringLiteral("Connecting to printer..."));
        QTRY_VERIFY_WITH_TIMEOUT(closedAt >= 0, 3000);
        QVERIFY2(closedAt - run.endedAt >= 390, qPrintable(QString::number(closedAt - run.endedAt)));
        // The second "connected?" is the check as printing starts; no line follows it.
        QCOMPARE(m_printer->log,
                 (QStringList{QStringLiteral("devices"), QStringLiteral("connected?"),
                              QStringLiteral("connect ") + kAddress, QStringLiteral("connected?")}));
        QCOMPARE(noticeText(), QString());
    }

    // The receipt dialog closed while the devices were read: the print the cashier asked for still goes on,
    // its dialogs over the screen.
    void receiptClosedMeanwhileStillPrints()
    {
        // Keeps the device listing busy, so that the receipt dialog is deleted before the
        // selection dialog opens.
        m_printer->callTime = 100ms;
        auto *receipt = new QDialog(m_screen.get());
        receipt->open();
        BluetoothPrintFlow::Options options;
        options.over = receipt;
        FlowRun run;
        start(run, QStringLiteral("A"), options);
        delete receipt;
        PrinterSelectionDialog *selection = selectionDialog();
        QVERIFY(selection);
        // With the receipt dialog gone, the selection dialog falls back to the screen as its
        // parent.
        QCOMPARE(selection->parentWidget(), m_screen.get());
        chooseRow(selection, 0);
        QTRY_VERIFY(run.done);
        QVERIFY_CONTAINS(m_printer->log, QStringLiteral("line 0 0 |A|"));
    }

    // The connection fails only after the screen has been deleted, so the flow has a failure to
    // report and nowhere to show it. It must still end, and without an error.
    void screenGoneShowsNothing()
    {
        m_printer->callTime = 100ms;
        m_printer->connectSucceeds = false;
        FlowRun run;
        start(run, QStringLiteral("A"));
        chooseRow(selectionDialog(), 0);
        QTRY_VERIFY(statusDialog());
        // From here on noticeText() and statusDialog() cannot be called, since both go through the
        // screen.
        m_screen.reset();
        QTRY_VERIFY(run.done);
        QCOMPARE(run.error, std::nullopt);
    }
};

// Provides main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPrinterDialogs)
#include "test_printer_dialogs.moc"
