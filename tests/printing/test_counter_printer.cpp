/*
 * Builds receipt and drawer jobs, compares their bytes with ESC/POS sequences, and follows
 * receipts out to a network printer, a USB device file and the Windows spooler. A transport test
 * builds a CounterJob from a printer model, gets a link from linkFor(), and lets run() drive the
 * printing coroutine while the event loop turns. It then compares what the fake printer recorded
 * with the job's bytes, or the error text with the expected message. The section pause and the
 * write deadline are static settings shared by the tests, so init() and cleanup() set them around
 * each one.
 */
#include "printing/counter_printer.h"
#include "support/compare.h"
#include "printing/device_printer_link.h"
#include "printing/network_printer_link.h"
#include "services/database_service.h"
#include "support/fake_network_printer.h"
#include "support/fake_spooler.h"
#include "support/test_env.h"
#include "utils/error.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace selvane;
using namespace selvane::test;

namespace {

// fromHex() skips characters that are not hex digits, so the literals below can be spaced by
// command: "1b40 1b7413" gives the five bytes 1b 40 1b 74 13.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// A receipt of both copies: a centred store name, a blank line inside the customer copy, the staff copy.
const QString kReceipt = QStringLiteral("\n   Kopi Kita\nLatte 18.000\n\nCash 20.000\n[SECTION_BREAK]\n"
                                        "STAFF COPY\nLatte 1\n");
// Four lines in the customer copy, the blank one included, and two in the staff copy. The newline
// that opens the text and the section marker do not count as lines.
constexpr int kReceiptLines = 6;
// Up to "Finishing...": the 76 bytes of the job without a drawer pulse, less three feeds and the cut.
constexpr int kFirstWrite = 76 - 6;

// The cutter, code page and pulse length keep the model's defaults. Tests such as
// receiptJobBytes() depend on these being a cutter and PC850, so changing a default changes the
// bytes they expect.
CounterPrinterModel network(quint16 port)
{
    CounterPrinterModel p;
    p.kind = CounterPrinterModel::Kind::Network;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.drawer = CounterPrinterModel::Drawer::Pin2;
    return p;
}

// Runs a job to its end; the error's message when it failed.
std::optional<QString> run(std::unique_ptr<PrinterLink> link, CounterJob job, QStringList *statuses = nullptr)
{
    // No value means that the job succeeded. Callers compare the result with std::nullopt or with
    // the full message.
    std::optional<QString> failure;
    bool done = false;
    // Everything the coroutine needs is passed as a parameter and not captured. Parameters live in
    // the coroutine frame, while captures would live in the temporary lambda object, which is gone
    // after this statement although the coroutine may still be suspended.
    auto task = [](std::unique_ptr<PrinterLink> link, CounterJob job, QStringList *statuses,
                   std::optional<QString> *failure, bool *done) -> QCoro::Task<> {
        // Only Error becomes a result. Any other exception skips the line that sets done, so the
        // wait below runs to its limit and the job is reported as not ended.
        try {
            // A named local keeps the callback alive in the coroutine frame for as long as print()
            // is suspended. Without a status list the callback drops the text.
            const std::function<void(const QString &)> onStatus = [statuses](const QString &s) {
                if (statuses)
                    *statuses << s;
            };
            co_await CounterPrinter::print(std::move(link), job, onStatus);
        } catch (const Error &e) {
            *failure = e.message();
        }
        *done = true;
    }(std::move(link), std::move(job), statuses, &failure, &done);
    // Waiting has to turn the event loop, because sockets, timers and the pseudo-terminal's
    // notifier make progress only there. The text returned after 20 seconds differs from both
    // success and the printer messages, so a hanging job fails the comparison.
    if (!QTest::qWaitFor([&done] { return done; }, 20000))
        return QStringLiteral("(the job did not end)");
    return failure;
}

// A long receipt: many chunks.
QString longReceipt(int lines)
{
    // Lines are numbered from 000 and take 41 bytes each with their line feed, so the position of
    // a line in the job can be worked out. The staff copy adds one line: longReceipt(60) makes a
    // job of 61 lines.
    QString text = QStringLiteral("\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Line %1 of the long receipt, padded out\n").arg(i, 3, 10, QLatin1Char('0'));
    return text + QStringLiteral("[SECTION_BREAK]\nSTAFF\n");
}

#ifndef _WIN32
// The far side of a pseudo-terminal standing in for a USB printer that answers status queries (none on
// Windows, where a USB receipt printer is reached through the spooler).
class FakeUsbPrinter
{
public:
    // The argument is the byte sent back for each paper query: 0x12 lets a job through, 0x72
    // reports that the paper is out. The cover query is answered with 0x12 in either case.
    FakeUsbPrinter(char paperAnswer) : m_paper(paperAnswer)
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process. The far side can be opened by its path only after grantpt() and unlockpt().
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        // Raw mode makes the terminal pass bytes through unchanged. In the usual mode it would add
        // a carriage return to each line feed of the job, echo the answers back, and hold a
        // one-byte answer until a newline came.
        termios mode{};
        ::tcgetattr(m_master, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(m_master, TCSANOW, &mode);
        // ptsname() may hand out a static buffer, so the name is copied at once. This is the path
        // that a test puts into the printer model as its device.
        path = QString::fromLocal8Bit(::ptsname(m_master));
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        // Answers are sent from the event loop, so the till gets a reply only while run() is
        // waiting. A test that blocked the thread would look like a printer that never answers.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // Queries are looked for after each single byte. One that is split over two reads, or
            // that sits between job bytes in one read, is still found when its third byte arrives.
            // A failed read returns -1 and the loop does not run.
            for (ssize_t i = 0; i < n; ++i) {
                received += buffer[i];
                // The length 3 is explicit so that exactly the three query bytes are compared. The
                // last byte tells the queries apart: 2 asks about the cover, 4 about the paper.
                if (received.endsWith(QByteArray("\x10\x04\x02", 3))) {
                    const char ok = 0x12;
                    ::write(m_master, &ok, 1);
                } else if (received.endsWith(QByteArray("\x10\x04\x04", 3))) {
                    ::write(m_master, &m_paper, 1);
                }
            }
        });
    }
    ~FakeUsbPrinter() { ::close(m_master); }
    QString path;
    // Holds the status queries as well as the job, in order of arrival. A test that wants only the
    // job has to take the queries out first.
    QByteArray received;

private:
    char m_paper;
    int m_master;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
#endif

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestCounterPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The short pause keeps the suite quick, and it also
    // undoes the 300 ms that withoutCutterTheFeedsAndThePause() sets.
    void init() { ReceiptService::setSectionPause(std::chrono::milliseconds(50)); }
    // Runs even when a check has failed and left the test early, so a deadline of 300 ms cannot
    // leak into the next test.
    void cleanup() { PrinterLink::setWriteDeadline(PrinterLink::kStandardWriteDeadline); }

    // Two copies and a cutter in PC850: the bytes, command by command. A receipt never carries the drawer's
    // pulse, though this printer has a drawer.
    void receiptJobBytes()
    {
        // No connection is made here; the port only completes the model.
        CounterPrinterModel printer = network(9100);
        const QByteArray expected = hex("1b40"                        // ESC @: initialise
                                        "1b7402"                      // ESC t 2: code page PC850
                                        "2020204b6f7069204b697461 0a" // "   Kopi Kita" LF
                                        "4c617474652031382e303030 0a" // "Latte 18.000" LF
                                        "0a"                          // the blank line
                                        "436173682032302e303030 0a"   // "Cash 20.000" LF
                                        "0a0a0a0a"                    // four feeds
                                        "1d5601"                      // GS V 1: cut
                                        "535441464620434f5059 0a"     // "STAFF COPY" LF
                                        "4c617474652031 0a"           // "Latte 1" LF
                                        "0a0a0a"                      // three feeds
                                        "1d5601");                    // GS V 1: cut
        const CounterJob job = CounterJob::receipt(kReceipt, printer);
        // Both sides are turned into spaced hex so that a failure prints readable bytes.
        QCOMPARE(job.bytes().toHex(' '), expected.toHex(' '));
        QCOMPARE(job.lineCount(), kReceiptLines);
    }

    // The drawer's own job: initialise, then ESC p on the printer's pin with the pulse in 2 ms units.
    void drawerJobBytes_data()
    {
        QTest::addColumn<int>("drawer");
        QTest::addColumn<int>("pulseMs");
        QTest::addColumn<QByteArray>("bytes");
        // The pulse is halved to get the byte: 100 ms gives 50, which is 0x32, and 200 ms gives
        // 100, which is 0x64. The closing 0xfa is 250, so the pin then rests for 500 ms.
        QTest::newRow("pin 2, 100 ms")
            << int(CounterPrinterModel::Drawer::Pin2) << 100 << hex("1b40 1b7000 32 fa");
        QTest::newRow("pin 5, 200 ms")
            << int(CounterPrinterModel::Drawer::Pin5) << 200 << hex("1b40 1b7001 64 fa");
        // Without a drawer the job is empty, without even the initialisation, so there is nothing
        // to send.
        QTest::newRow("no drawer") << int(CounterPrinterModel::Drawer::None) << 100 << QByteArray();
    }
    void drawerJobBytes()
    {
        QFETCH(int, drawer);
        QFETCH(int, pulseMs);
        QFETCH(QByteArray, bytes);
        CounterPrinterModel printer = network(9100);
        printer.drawer = CounterPrinterModel::Drawer(drawer);
        printer.pulseMs = pulseMs;
        const CounterJob job = CounterJob::drawer(printer);
        QCOMPARE(job.bytes().toHex(' '), bytes.toHex(' '));
        QCOMPARE(job.lineCount(), 0);
    }

    // A printer without a cutter gets the same feeds but no cut command, and the job pauses
    // between the copies so that the first can be torn off.
    void withoutCutterTheFeedsAndThePause()
    {
        CounterPrinterModel printer = network(9100);
        printer.cutter = false;
        printer.codePage = QStringLiteral("PC858");
        const CounterJob job = CounterJob::receipt(kReceipt, printer);
        const QByteArray bytes = job.bytes();
        QVERIFY(bytes.startsWith(hex("1b40 1b7413")));
        QVERIFY_EXCLUDES(bytes, hex("1d56"));
        // The first 0a ends the cash line and the next four are the feeds. The staff copy follows
        // directly, where a printer with a cutter would have 1d5601 in between.
        QVERIFY_CONTAINS(bytes, hex("436173682032302e303030 0a 0a0a0a0a 535441464620434f5059"));
        QVERIFY(bytes.endsWith(hex("4c617474652031 0a 0a0a0a")));

        FakeNetworkPrinter fake;
        QStringList statuses;
        QElapsedTimer clock;
        clock.start();
        // Longer than the value from init(), so that the elapsed time below shows that the pause
        // was really waited for. It has to be set before the job runs.
        ReceiptService::setSectionPause(std::chrono::milliseconds(300));
        // The link is made from a model with default settings while the job was built without a
        // cutter and in PC858. The bytes still match at the end, so these settings come from the
        // job and the link supplies the way to the printer.
        QCOMPARE(run(CounterPrinter::linkFor(network(fake.port()), {}), job, &statuses), std::nullopt);
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(statuses,
                 QStringList({QStringLiteral("Printing Customer Copy..."),
                              QStringLiteral("Please cut/tear paper..."),
                              QStringLiteral("Printing Staff Copy..."), QStringLiteral("Finishing...")}));
        QCOMPARE(fake.printed.toHex(' '), bytes.toHex(' '));
    }

    // A job larger than one chunk must arrive whole and in order, with the status queries between
    // the chunks kept apart from the printed bytes.
    void networkPrinterGetsTheJobInChunks()
    {
        FakeNetworkPrinter fake;
        const CounterJob job = CounterJob::receipt(longReceipt(60), network(fake.port()));
        // Guards the test itself: 60 lines of 41 bytes are 2460 bytes, above the 1536 of three
        // 512-byte chunks. A larger chunk size would need a longer receipt here.
        QVERIFY(job.bytes().size() > 3 * CounterPrinter::kChunkSize);
        QCOMPARE(run(CounterPrinter::linkFor(network(fake.port()), {}), job), std::nullopt);
        QCOMPARE(fake.printed.toHex(' '), job.bytes().toHex(' '));
        // Two questions before the job, one after every chunk of at most 512 bytes.
        QVERIFY2(fake.queries >= 2 + job.bytes().size() / CounterPrinter::kChunkSize,
                 qPrintable(QString::number(fake.queries)));
        // The closing of the connection reaches the fake through the event loop and may come after
        // run() has returned, so the check is repeated for a while.
        QTRY_VERIFY(fake.closedByTill);
    }

    // PORT stands for the port number, which is known only once the fake exists. The test puts it
    // in before comparing.
    void failures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused")
            << int(FakeNetworkPrinter::Mode::Refuse)
            << QStringLiteral("the printer at 127.0.0.1:PORT refused the connection; no line went out");
        QTest::newRow("paper out") << int(FakeNetworkPrinter::Mode::PaperOut)
                                   << QStringLiteral(
                                          "the printer at 127.0.0.1:PORT is out of paper; no line went out");
        QTest::newRow("cover open")
            << int(FakeNetworkPrinter::Mode::CoverOpen)
            << QStringLiteral("the printer at 127.0.0.1:PORT has its cover open; no line went out");
    }
    // Each of these faults must be noticed before the first job byte is sent, which is why the
    // messages end in "no line went out" and not in a count.
    void failures()
    {
        QFETCH(int, mode);
        QFETCH(QString, message);
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode(mode)};
        const CounterJob job = CounterJob::receipt(kReceipt, network(fake.port()));
        QCOMPARE(run(CounterPrinter::linkFor(network(fake.port()), {}), job),
                 message.replace(QStringLiteral("PORT"), QString::number(fake.port())));
        // Not a byte of the job: no drawer opened, no line printed.
        QVERIFY_EXCLUDES(fake.printed, hex("1b70"));
        QVERIFY_EXCLUDES(fake.printed, "Latte");
    }

    // A connection that is neither accepted nor refused must end by the till's own limit, not by
    // the much longer one a system may have.
    void printerThatNeverAcceptsFailsAfterThreeSeconds()
    {
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::NoAccept};
        QElapsedTimer clock;
        clock.start();
        const CounterJob job = CounterJob::receipt(kReceipt, network(fake.port()));
        QCOMPARE(run(CounterPrinter::linkFor(network(fake.port()), {}), job),
                 QStringLiteral("the printer at 127.0.0.1:%1 did not accept the connection within 3 seconds; "
                                "no line went out")
                     .arg(fake.port()));
        // The lower bound leaves 100 ms for a timer that fires early, and the upper one leaves
        // room for a slow machine.
        QVERIFY(clock.elapsed() >= 2900);
        QVERIFY(clock.elapsed() < 6000);
    }

    // Some printers never answer status queries. Silence is therefore not an error: the till waits
    // one status deadline, then sends the whole job without asking again.
    void silentPrinterIsPrintedToAnyway()
    {
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::Silent};
        const CounterJob job = CounterJob::receipt(longReceipt(30), network(fake.port()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(CounterPrinter::linkFor(network(fake.port()), {}), job), std::nullopt);
        QCOMPARE(fake.printed.toHex(' '), job.bytes().toHex(' '));
        // Asked once, waited once: a printer that does not answer is not asked again.
        QCOMPARE(fake.queries, 1);
        // Thirty lines make more than 1200 bytes, so three chunks of 512. Waiting for an answer
        // after each of them would go past this bound, which has room for less than two deadlines
        // and half a second.
        QVERIFY(clock.elapsed() < 2 * CounterPrinter::kStatusDeadline.count() + 500);
    }

    // The printer goes away after the first chunk: the message counts only the lines it confirmed, and
    // every one of them is in what it received.
    void droppedMidJobSaysHowManyLinesWentOut()
    {
        // The limit of 700 bytes lies beyond the first chunk of at most 512, so one chunk can be
        // confirmed before the connection goes, and well short of the whole job of more than 2460.
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::DropAfter, 700};
        const CounterJob job = CounterJob::receipt(longReceipt(60), network(fake.port()));
        const std::optional<QString> failure = run(CounterPrinter::linkFor(network(fake.port()), {}), job);
        QVERIFY(failure);
        const QRegularExpression shape(
            QStringLiteral(
                "^the printer at 127\\.0\\.0\\.1:%1 dropped the connection; (\\d+) of 61 lines went out$")
                .arg(fake.port()));
        const QRegularExpressionMatch m = shape.match(*failure);
        QVERIFY2(m.hasMatch(), qPrintable(*failure));
        const int sent = m.captured(1).toInt();
        // Both ends matter: 0 would mean that the confirmed chunk was not counted, 61 that lines
        // were counted which never arrived.
        QVERIFY(sent > 0 && sent < 61);
        // The lines reported are the first `sent` lines, and the printer has every one of them.
        QVERIFY(fake.printed.contains(
            QStringLiteral("Line %1 of").arg(sent - 1, 3, 10, QLatin1Char('0')).toLatin1()));
        const QByteArray next = QStringLiteral("Line %1 of").arg(sent, 3, 10, QLatin1Char('0')).toLatin1();
        // The fake may hold more than its limit, but by no more than one chunk: 1212 bytes with
        // chunks of 512.
        QVERIFY(fake.printed.size() <= 700 + CounterPrinter::kChunkSize);
        Q_UNUSED(next);
    }

    // The printer takes the connection and the first chunk, then reads nothing more: the job fails once the
    // write deadline has passed, counting only the lines of the chunk it confirmed.
    void printerThatStopsReadingFailsAfterTheWriteDeadline()
    {
        // Must be set before the job starts. With the standard deadline the test would wait far
        // longer for the same result.
        PrinterLink::setWriteDeadline(std::chrono::milliseconds(300));
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode::StallAfter, 700};
        const CounterJob job = CounterJob::receipt(longReceipt(60), network(fake.port()));
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> failure = run(CounterPrinter::linkFor(network(fake.port()), {}), job);
        const qint64 elapsed = clock.elapsed();
        // Confirms that the fake really reached its limit, so that the failure below comes from
        // the stall and not from an earlier fault.
        QVERIFY(fake.stalled);
        QVERIFY2(failure, "the job was reported as printed");
        const QRegularExpression shape(
            QStringLiteral(
                "^the printer at 127\\.0\\.0\\.1:%1 stopped taking data; (\\d+) of 61 lines went out$")
                .arg(fake.port()));
        const QRegularExpressionMatch m = shape.match(*failure);
        QVERIFY2(m.hasMatch(), qPrintable(*failure));
        const int sent = m.captured(1).toInt();
        QVERIFY(sent > 0 && sent < 61);
        // Every line counted reached the printer before it stopped.
        QCOMPARE(fake.printed.size(), 700);
        QVERIFY(fake.printed.contains(QStringLiteral("Line %1 of the long receipt, padded out\n")
                                          .arg(sent - 1, 3, 10, QLatin1Char('0'))
                                          .toLatin1()));
        // The lower bound shows that the deadline was waited out, the upper one that the 300 ms
        // set above applied and not the standard deadline.
        QVERIFY2(elapsed >= 300 && elapsed < PrinterLink::kStandardWriteDeadline.count() / 2,
                 qPrintable(QString::number(elapsed)));
    }

    // A job is done only when the printer has taken every byte. One that reads a few bytes and closes, or
    // that accepts and never reads a job larger than its buffers, fails; the lines named as gone out are
    // only those it acknowledged, not those handed to the system.
    void printerMustTakeEveryByte_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("cause");
        const int readThenClose = int(FakeNetworkPrinter::Mode::ReadThenClose);
        QTest::newRow("reads 3, closes") << readThenClose << 3 << QStringLiteral("dropped the connection");
        QTest::newRow("reads 200, closes")
            << readThenClose << 200 << QStringLiteral("dropped the connection");
        // Where the system does not tell what the printer acknowledged, its never closing tells.
        QTest::newRow("never reads") << int(FakeNetworkPrinter::Mode::NeverRead) << 0
#ifdef Q_OS_LINUX
                                     << QStringLiteral("stopped taking data");
#else
                                     << QStringLiteral(
                                            "(stopped taking data|did not confirm the end of the job)");
#endif
    }
    void printerMustTakeEveryByte()
    {
        QFETCH(int, mode);
        QFETCH(int, after);
        QFETCH(QString, cause);
        PrinterLink::setWriteDeadline(std::chrono::milliseconds(300));
        FakeNetworkPrinter fake{FakeNetworkPrinter::Mode(mode), after};
        // About 16 KB: several times what the printer's receive buffers hold.
        const CounterJob job = CounterJob::receipt(longReceipt(400), network(fake.port()));
        // The 400 numbered lines and the one staff line make 401.
        const int total = job.lineCount();
        const std::optional<QString> failure = run(CounterPrinter::linkFor(network(fake.port()), {}), job);
        QVERIFY2(failure, "the job was reported as printed");
        const QRegularExpression shape(
            QStringLiteral(
                "^the printer at 127\\.0\\.0\\.1:%1 %2; (no line went out|(\\d+) of %3 lines went out)$")
                .arg(QString::number(fake.port()), cause, QString::number(total)));
        const QRegularExpressionMatch m = shape.match(*failure);
        QVERIFY2(m.hasMatch(), qPrintable(*failure));
        // The inner group exists only when a count was reported. For "no line went out" it is
        // empty and toInt() gives 0, which passes the check below.
        const int sent = m.captured(2).toInt();
        if (FakeNetworkPrinter::Mode(mode) == FakeNetworkPrinter::Mode::ReadThenClose)
            QCOMPARE(fake.received.size(), qsizetype(after));
        else
            QCOMPARE(fake.unreadConnections(), 1);
#ifdef Q_OS_LINUX
        // What the printer's buffers could hold, not the job handed to the system.
        QVERIFY2(sent < total / 2, qPrintable(*failure));
#else
        Q_UNUSED(sent);
#endif
    }

#ifndef _WIN32 // device files: on Windows a USB printer is an installed printer, reached through the spooler
    // Only a character device is a printer: a plain file keeps its bytes and a folder is not opened, both
    // refused before a byte goes out; a missing device says so.
    void usbPathThatIsNoDeviceIsRefused()
    {
        // The folder and what is in it are removed when the test ends. It serves twice, as the
        // place of the plain file and as the folder that must be refused.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lp0"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        CounterPrinterModel printer;
        printer.kind = CounterPrinterModel::Kind::Usb;
        // One job serves all the cases, because the device path decides where the bytes go and not
        // what they are.
        const CounterJob job = CounterJob::receipt(kReceipt, printer);
        const QList<std::pair<QString, QString>> cases{
            {file, QStringLiteral("\"%1\" is a file, not a printer device; no line went out").arg(file)},
            {dir.path(),
             QStringLiteral("\"%1\" is a folder, not a printer device; no line went out").arg(dir.path())},
            {dir.filePath(QStringLiteral("missing/lp9")),
             QStringLiteral(
                 "the printer device %1 cannot be opened: No such file or directory; no line went out")
                 .arg(dir.filePath(QStringLiteral("missing/lp9")))},
        };
        for (const auto &[path, message] : cases) {
            printer.device = path;
            QCOMPARE(run(CounterPrinter::linkFor(printer, {}), job), message);
        }
        // Reading the file back shows that the refused attempt neither emptied it nor wrote to it,
        // which the message alone would not prove.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
    }
#endif

#ifndef _WIN32 // a pseudo-terminal stands in for the device file
    // The device is opened for reading as well as writing: the answers to the queries come back
    // over the same path that takes the job.
    void usbDeviceIsReadBackForItsPaper()
    {
        CounterPrinterModel printer;
        printer.kind = CounterPrinterModel::Kind::Usb;
        {
            FakeUsbPrinter device(0x12);
            printer.device = device.path;
            const CounterJob job = CounterJob::receipt(kReceipt, printer);
            QCOMPARE(run(CounterPrinter::linkFor(printer, {}), job), std::nullopt);
            // Asked for the cover and the paper before the job, and for the paper after each chunk.
            QTRY_VERIFY(device.received.endsWith(hex("100404")));
            QVERIFY(device.received.startsWith(hex("100402 100404 1b40")));
            // Taking out the queries leaves the job alone. This works because the receipt's own
            // bytes contain no 0x10, so no part of the job is removed with them.
            QByteArray job_ = device.received;
            job_.replace(hex("100402"), {});
            job_.replace(hex("100404"), {});
            QCOMPARE(job_.toHex(' '), job.bytes().toHex(' '));
        }
        {
            // 0x72 is 0x12 with the bits of 0x60 added, and these are the ones that say the paper
            // is out.
            FakeUsbPrinter device(0x72);
            printer.device = device.path;
            const CounterJob job = CounterJob::receipt(kReceipt, printer);
            QCOMPARE(
                run(CounterPrinter::linkFor(printer, {}), job),
                QStringLiteral("the printer device %1 is out of paper; no line went out").arg(device.path));
            QVERIFY_EXCLUDES(device.received, "Latte");
        }
    }
#endif

    // A device that is a printer's name and not a path goes to the spooler. The fake takes the
    // place of the Windows calls, so this runs on other systems too.
    void windowsPrinterThroughTheSpooler()
    {
        FakeSpooler spooler;
        SpoolerGuard guard(spooler);
        CounterPrinterModel printer;
        printer.kind = CounterPrinterModel::Kind::Usb;
        printer.device = QStringLiteral("EPSON TM-T20III Receipt");
        // An installed printer is offered under its own name, unlike a device file, which
        // paidInCashAndActionNames() expects as "Print (USB)".
        QCOMPARE(CounterPrinter::actionText(printer), printer.device);
        const CounterJob job = CounterJob::receipt(longReceipt(20), printer);
        QCOMPARE(run(CounterPrinter::linkFor(printer, {}), job), std::nullopt);
        QCOMPARE(spooler.written.toHex(' '), job.bytes().toHex(' '));
        QStringList expected{QStringLiteral("OpenPrinterW EPSON TM-T20III Receipt"),
                             QStringLiteral("StartDocPrinterW Selvane receipt RAW")};
        // The writes are copied from the log itself, so their number and sizes are left open. What
        // is checked is that they all lie between the start and the end of the document.
        for (const QString &entry : spooler.log.filter(QStringLiteral("WritePrinter")))
            expected << entry;
        expected << QStringLiteral("EndDocPrinter") << QStringLiteral("ClosePrinter");
        QCOMPARE(spooler.log, expected);
        // Twenty lines are 820 bytes before the other commands, more than one chunk of 512, so a
        // single write would mean that the job was not divided.
        QVERIFY(spooler.log.filter(QStringLiteral("WritePrinter")).size() >= 2);
    }

    // The expected log shows the clean-up after each failure: nothing to close when opening
    // failed, only the printer when no document was started, and both document and printer after a
    // failed write.
    void windowsSpoolerFailures_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<int>("acceptedPerWrite");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("log");
        const QString name = QStringLiteral("the printer \"Kasir\"");
        QTest::newRow("unknown printer")
            << QStringLiteral("OpenPrinterW") << -1
            << name + QStringLiteral(" cannot be opened (Windows error 1801); no line went out")
            << QStringList{QStringLiteral("OpenPrinterW Kasir")};
        QTest::newRow("no job")
            << QStringLiteral("StartDocPrinterW") << -1
            << name + QStringLiteral(" did not start a print job (Windows error 1801); no line went out")
            << QStringList{QStringLiteral("OpenPrinterW Kasir"),
                           QStringLiteral("StartDocPrinterW Selvane receipt RAW"),
                           QStringLiteral("ClosePrinter")};
        // The fake takes 10 of the 70 bytes offered. A write that takes less than it was given
        // counts as a failure even though the error number is 0, and none of its lines is reported
        // as gone out.
        QTest::newRow("short write")
            << QString() << 10
            << name + QStringLiteral(" did not take the job (Windows error 0); no line went out")
            << QStringList{QStringLiteral("OpenPrinterW Kasir"),
                           QStringLiteral("StartDocPrinterW Selvane receipt RAW"),
                           QStringLiteral("WritePrinter %1").arg(kFirstWrite),
                           QStringLiteral("EndDocPrinter"), QStringLiteral("ClosePrinter")};
    }
    void windowsSpoolerFailures()
    {
        QFETCH(QString, failOn);
        QFETCH(int, acceptedPerWrite);
        QFETCH(QString, message);
        QFETCH(QStringList, log);
        // The fake is set up before the guard puts it in place, and being declared first it
        // outlives the guard.
        FakeSpooler spooler;
        spooler.failOn = failOn;
        spooler.acceptedPerWrite = acceptedPerWrite;
        SpoolerGuard guard(spooler);
        CounterPrinterModel printer;
        printer.kind = CounterPrinterModel::Kind::Usb;
        printer.device = QStringLiteral("Kasir");
        QCOMPARE(run(CounterPrinter::linkFor(printer, {}), CounterJob::receipt(kReceipt, printer)), message);
        // Joined into one string, the logs are shown in full when they differ, and not only their
        // first differing entry.
        QCOMPARE(spooler.log.join(u'/'), log.join(u'/'));
    }

    // One cash payment among several is enough to count as paid in cash, while an empty list of
    // payments does not.
    void paidInCashAndActionNames()
    {
        auto pay = [](const char *method, double amount) {
            return Payment{QString::fromLatin1(method), amount};
        };
        QVERIFY(CounterPrinter::paidInCash({pay("QRIS", 10000), pay("Cash", 8000)}));
        QVERIFY(!CounterPrinter::paidInCash({pay("QRIS", 18000)}));
        QVERIFY(!CounterPrinter::paidInCash({}));
        CounterPrinterModel p = network(9100);
        QCOMPARE(CounterPrinter::actionText(p), QStringLiteral("Print (Network)"));
        p.kind = CounterPrinterModel::Kind::Usb;
        p.device = QStringLiteral("/dev/usb/lp0");
        QCOMPARE(CounterPrinter::actionText(p), QStringLiteral("Print (USB)"));
    }

    // A new database gives a printer of kind None, and each field checked after saving must come
    // back as it was set.
    void settingsKeptInTheTillsOwnTable()
    {
        TestEnv env;
        DatabaseService service;
        QCOMPARE(service.getCounterPrinter().kind, CounterPrinterModel::Kind::None);
        // Port, cutter, drawer and code page are moved away from the values used elsewhere in
        // these tests, so that a field that was not stored does not pass by matching its default.
        CounterPrinterModel p = network(9101);
        p.cutter = false;
        p.drawer = CounterPrinterModel::Drawer::Pin5;
        p.pulseMs = 120;
        p.codePage = QStringLiteral("PC858");
        service.saveCounterPrinter(p);
        const CounterPrinterModel back = service.getCounterPrinter();
        QCOMPARE(back.kind, CounterPrinterModel::Kind::Network);
        QCOMPARE(back.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(back.port, 9101);
        QCOMPARE(back.cutter, false);
        QCOMPARE(back.drawer, CounterPrinterModel::Drawer::Pin5);
        QCOMPARE(back.pulseMs, 120);
        QCOMPARE(back.codePage, QStringLiteral("PC858"));
    }
};

QTEST_GUILESS_MAIN(TestCounterPrinter)
#include "test_counter_printer.moc"
