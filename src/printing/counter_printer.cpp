#include "printing/counter_printer.h"

#include "printing/escpos_encoder.h"
#include "printing/network_printer_link.h"
#include "printing/spooler_printer_link.h"
#include "services/printing/receipt_pages.h"
#include "utils/error.h"

#ifndef Q_OS_WIN
#include "printing/device_printer_link.h"
#endif

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>

namespace selvane {

namespace {

// DLE EOT n: the printer's real-time status. 2: offline cause (bit 2 cover open, bit 5 stopped for want of
// paper); 4: roll paper sensor (bits 5 and 6 paper end). Every answer has bits 1 and 4 set and bits 0 and 7
// clear, which tells an answer from stray bytes.
const QByteArray kAskOfflineCause("\x10\x04\x02", 3);
const QByteArray kAskPaper("\x10\x04\x04", 3);
bool isStatus(quint8 b) { return (b & 0x93) == 0x12; }
bool paperOut(quint8 b) { return (b & 0x60) == 0x60; }

// The Bluetooth printer chosen in the settings, taking the job's bytes as they are.
class BluetoothPrinterLink : public PrinterLink
{
public:
    BluetoothPrinterLink(ReceiptService receipts, PairedDevice device)
        : m_receipts(receipts), m_device(std::move(device))
    {}
    QString name() const override
    {
        return QCoreApplication::translate("CounterPrinter", "the Bluetooth printer %1")
            .arg(m_device.name.value_or(
                m_device.address.value_or(QCoreApplication::translate("CounterPrinter", "Unknown Device"))));
    }
    QCoro::Task<> open() override
    {
        if (!m_device.address)
            throw Error(QCoreApplication::translate("CounterPrinter",
                                                    "no Bluetooth printer is chosen in the settings"));
        const ReceiptService receipts = m_receipts;
        const PairedDevice device = m_device;
        if (!co_await receipts.connectToDevice(device))
            throw Error(QCoreApplication::translate("CounterPrinter", "%1 did not connect").arg(name()));
    }
    QCoro::Task<> write(QByteArray bytes) override { co_await m_receipts.printer().writeRaw(bytes); }

private:
    ReceiptService m_receipts;
    PairedDevice m_device;
};

QCoro::Task<> pause(std::chrono::milliseconds length)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(length);
    co_await timer;
}

void addFeeds(CounterJob &job, EscPosEncoder &encoder, int count)
{
    for (int i = 0; i < count; ++i)
        job.pieces.append({encoder.lineFeed(), false, {}, false});
}

QString messageOf(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    return error ? error->message() : QString::fromLocal8Bit(e.what());
}

// The cause of a failed print with how far the job got.
Error printFailure(const QString &cause, int sent, int total)
{
    const QString count =
        sent == 0
            ? QCoreApplication::translate("CounterPrinter", "no line went out")
            : QCoreApplication::translate("CounterPrinter", "%1 of %2 lines went out").arg(sent).arg(total);
    return Error(QCoreApplication::translate("CounterPrinter", "%1; %2").arg(cause, count));
}

// What a printer that reads back says before a job: whether it answers status queries at all, and why it
// cannot print (cover open, out of paper), if so.
struct Readiness {
    bool answers = false;
    QString refusal;
};

QCoro::Task<Readiness> askReadiness(PrinterLink &link)
{
    Readiness ready;
    const std::optional<quint8> cause = co_await link.ask(kAskOfflineCause, CounterPrinter::kStatusDeadline);
    ready.answers = cause && isStatus(*cause);
    if (!ready.answers)
        co_return ready;
    if (*cause & 0x04) {
        ready.refusal =
            QCoreApplication::translate("CounterPrinter", "%1 has its cover open").arg(link.name());
        co_return ready;
    }
    if (*cause & 0x20) {
        ready.refusal = QCoreApplication::translate("CounterPrinter", "%1 is out of paper").arg(link.name());
        co_return ready;
    }
    const std::optional<quint8> paper = co_await link.ask(kAskPaper, CounterPrinter::kStatusDeadline);
    ready.answers = paper && isStatus(*paper);
    if (ready.answers && paperOut(*paper))
        ready.refusal = QCoreApplication::translate("CounterPrinter", "%1 is out of paper").arg(link.name());
    co_return ready;
}

// Gathers the job's pieces into chunks of at most CounterPrinter::kChunkSize bytes and writes them,
// counting the lines that went out.
class ChunkWriter
{
public:
    ChunkWriter(PrinterLink &link, bool answers) : m_link(link), m_answers(answers) {}

    bool wouldOverflow(const QByteArray &bytes) const
    {
        return m_chunk.size() + bytes.size() > CounterPrinter::kChunkSize;
    }
    void add(const CounterJob::Piece &piece)
    {
        m_chunk += piece.bytes;
        if (piece.isLine)
            m_chunkLineEnds.append(m_chunk.size());
    }
    // The lines the printer has: those of the chunks written (or, where it answers, confirmed by its
    // answer), and where the link can tell, only as far as the printer has acknowledged.
    int sent() const
    {
        const std::optional<PrinterLink::Progress> progress = m_link.progress();
        if (!progress)
            return m_sent;
        int acknowledged = 0;
        while (acknowledged < m_lineEnds.size() && m_lineEnds.at(acknowledged) <= progress->acknowledged)
            ++acknowledged;
        return qMin(m_sent, acknowledged);
    }

    QCoro::Task<> flush()
    {
        if (m_chunk.isEmpty())
            co_return;
        const QByteArray bytes = m_chunk;
        const int chunkLines = int(m_chunkLineEnds.size());
        if (const std::optional<PrinterLink::Progress> before = m_link.progress())
            for (const qsizetype end : std::as_const(m_chunkLineEnds))
                m_lineEnds.append(before->written + end);
        m_chunk.clear();
        m_chunkLineEnds.clear();
        co_await m_link.write(bytes);
        if (m_answers) {
            // The answer comes after the chunk on the same connection: the printer has the chunk. A
            // printer that has answered before and now stays silent has stopped reading.
            const std::optional<quint8> paper = co_await m_link.ask(kAskPaper, PrinterLink::writeDeadline());
            if (!paper)
                throw Error(QCoreApplication::translate("CounterPrinter", "%1 stopped taking data")
                                .arg(m_link.name()));
            m_answers = isStatus(*paper);
            if (m_answers && paperOut(*paper)) {
                m_sent += chunkLines;
                throw Error(
                    QCoreApplication::translate("CounterPrinter", "%1 ran out of paper").arg(m_link.name()));
            }
        }
        m_sent += chunkLines;
    }

private:
    PrinterLink &m_link;
    bool m_answers;
    QByteArray m_chunk;
    QList<qsizetype> m_chunkLineEnds; // where each line of the chunk ends in it
    QList<qint64> m_lineEnds;         // where each line written ends in everything the link wrote
    int m_sent = 0;
};

// Counter jobs run one after another: the drawer's pulse for a sale and its receipt go to the same
// printer, and a second job started meanwhile must not mix its bytes into the first.
class JobTurn
{
public:
    static QCoro::Task<JobTurn> take()
    {
        while (s_busy) {
            LinkWait wait;
            s_waiting.append(&wait);
            co_await wait.wait(std::chrono::hours(24));
            s_waiting.removeOne(&wait);
        }
        s_busy = true;
        co_return JobTurn();
    }
    JobTurn(JobTurn &&other) noexcept : m_owner(std::exchange(other.m_owner, false)) {}
    JobTurn &operator=(JobTurn &&) = delete;
    ~JobTurn()
    {
        if (!m_owner)
            return;
        s_busy = false;
        if (!s_waiting.isEmpty())
            s_waiting.takeFirst()->finish(LinkWait::Result::Done);
    }

private:
    JobTurn() = default;
    bool m_owner = true;
    static inline bool s_busy = false;
    static inline QList<LinkWait *> s_waiting;
};

} // namespace

int CounterJob::lineCount() const
{
    int n = 0;
    for (const Piece &p : pieces)
        n += p.isLine ? 1 : 0;
    return n;
}

QByteArray CounterJob::bytes() const
{
    QByteArray out;
    for (const Piece &p : pieces)
        out += p.bytes;
    return out;
}

CounterJob CounterJob::receipt(const QString &receiptText, const CounterPrinterModel &printer)
{
    CounterJob job;
    EscPosEncoder encoder(CodePage::named(printer.codePage));
    job.pieces.append({encoder.start(), false, {}, false});
    const QStringList sections = receiptText.split(QStringLiteral("[SECTION_BREAK]"));
    bool tearPause = false;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        QString status = i == 0 ? QCoreApplication::translate("CounterPrinter", "Printing Customer Copy...")
                                : QCoreApplication::translate("CounterPrinter", "Printing Staff Copy...");
        // Only the section as a whole is trimmed: a centred line keeps the blanks that centre it.
        const QStringList lines = ReceiptPages::trimSection(sections.at(i)).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QByteArray bytes =
                line.trimmed().isEmpty()
                    ? encoder.lineFeed()
                    : encoder.line(line, ThermalPrinter::kNormalSize, ThermalPrinter::kAlignLeft);
            job.pieces.append({bytes, true, status, tearPause});
            status.clear();
            tearPause = false;
        }
        if (i + 1 < sections.size()) {
            addFeeds(job, encoder, 4);
            if (printer.cutter) {
                job.pieces.append({EscPosEncoder::cut(), false, {}, false});
            } else {
                // The next piece waits for the tearing; the status says so first.
                job.pieces.append({{},
                                   false,
                                   QCoreApplication::translate("CounterPrinter", "Please cut/tear paper..."),
                                   false});
                tearPause = true;
            }
        }
    }
    job.pieces.append({{}, false, QCoreApplication::translate("CounterPrinter", "Finishing..."), tearPause});
    addFeeds(job, encoder, 3);
    if (printer.cutter)
        job.pieces.append({EscPosEncoder::cut(), false, {}, false});
    return job;
}

CounterJob CounterJob::drawer(const CounterPrinterModel &printer)
{
    CounterJob job;
    if (printer.drawer == CounterPrinterModel::Drawer::None)
        return job;
    const QByteArray pulse = EscPosEncoder::drawerPulse(printer.drawer == CounterPrinterModel::Drawer::Pin5
                                                            ? EscPosEncoder::DrawerPin::Pin5
                                                            : EscPosEncoder::DrawerPin::Pin2,
                                                        printer.pulseMs);
    job.pieces.append({QByteArray("\x1b@", 2) + pulse, false, {}, false});
    return job;
}

CounterJob CounterJob::testPage(const QList<std::pair<QString, int>> &lines,
                                const CounterPrinterModel &printer)
{
    CounterJob job;
    EscPosEncoder encoder(CodePage::named(printer.codePage));
    job.pieces.append({encoder.start(), false, {}, false});
    for (const auto &[text, size] : lines) {
        const QByteArray bytes =
            text.isEmpty() ? encoder.lineFeed() : encoder.line(text, size, ThermalPrinter::kAlignCenter);
        job.pieces.append({bytes, true, {}, false});
    }
    addFeeds(job, encoder, 3);
    if (printer.cutter)
        job.pieces.append({EscPosEncoder::cut(), false, {}, false});
    return job;
}

std::unique_ptr<PrinterLink> CounterPrinter::linkFor(const CounterPrinterModel &printer,
                                                     const StoreProfileModel &profile,
                                                     ReceiptService receipts)
{
    switch (printer.kind) {
    case CounterPrinterModel::Kind::Network:
        return std::make_unique<NetworkPrinterLink>(printer.host.trimmed(), printer.port);
    case CounterPrinterModel::Kind::Usb:
#ifndef Q_OS_WIN
        // Windows has no printer device files: there every device text names an installed printer.
        if (printer.device.startsWith(QLatin1Char('/')))
            return std::make_unique<DevicePrinterLink>(printer.device);
#endif
        return std::make_unique<SpoolerPrinterLink>(printer.device.trimmed());
    case CounterPrinterModel::Kind::Bluetooth:
        return std::make_unique<BluetoothPrinterLink>(
            receipts, PairedDevice{profile.selectedPrinterName, profile.selectedPrinterMac, 0, false});
    case CounterPrinterModel::Kind::None: break;
    }
    throw Error(QCoreApplication::translate("CounterPrinter", "no counter printer is set up"));
}

QString CounterPrinter::actionText(const CounterPrinterModel &printer)
{
    switch (printer.kind) {
    case CounterPrinterModel::Kind::Network:
        return QCoreApplication::translate("CounterPrinter", "Print (Network)");
    case CounterPrinterModel::Kind::Usb:
        return printer.device.startsWith(QLatin1Char('/')) || printer.device.trimmed().isEmpty()
                   ? QCoreApplication::translate("CounterPrinter", "Print (USB)")
                   : printer.device.trimmed();
    case CounterPrinterModel::Kind::Bluetooth:
        return QCoreApplication::translate("CounterPrinter", "Print (Bluetooth)");
    case CounterPrinterModel::Kind::None: break;
    }
    return {};
}

bool CounterPrinter::paidInCash(const QList<Payment> &payments)
{
    for (const Payment &p : payments)
        if (p.method == QLatin1String("Cash") && p.amount > 0)
            return true;
    return false;
}

QCoro::Task<> CounterPrinter::print(std::unique_ptr<PrinterLink> link, CounterJob job,
                                    std::function<void(const QString &)> onStatus)
{
    const int total = job.lineCount();
    const JobTurn turn = co_await JobTurn::take();
    Readiness ready;
    try {
        co_await link->open();
        if (link->readsBack())
            ready = co_await askReadiness(*link);
    } catch (const std::exception &e) {
        throw printFailure(messageOf(e), 0, total);
    }
    if (!ready.refusal.isEmpty()) {
        try {
            co_await link->close();
        } catch (const std::exception &) {
        }
        throw printFailure(ready.refusal, 0, total);
    }

    ChunkWriter writer(*link, ready.answers);
    try {
        for (const CounterJob::Piece &piece : job.pieces) {
            // A pause, and a status of its own ("Please cut/tear paper...", "Finishing..."), come after
            // everything before them has been written.
            if (piece.pause || piece.bytes.isEmpty() || writer.wouldOverflow(piece.bytes))
                co_await writer.flush();
            if (!piece.status.isEmpty())
                onStatus(piece.status);
            if (piece.pause)
                co_await pause(ReceiptService::sectionPause());
            writer.add(piece);
        }
        co_await writer.flush();
        co_await link->close();
    } catch (const std::exception &e) {
        throw printFailure(messageOf(e), writer.sent(), total);
    }
}

} // namespace selvane
