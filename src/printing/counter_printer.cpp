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

CounterJob CounterJob::receipt(const QString &receiptText, const CounterPrinterModel &printer,
                               bool openDrawer)
{
    CounterJob job;
    EscPosEncoder encoder(CodePage::named(printer.codePage));
    QByteArray start = encoder.start();
    if (openDrawer && printer.drawer != CounterPrinterModel::Drawer::None)
        start += EscPosEncoder::drawerPulse(printer.drawer == CounterPrinterModel::Drawer::Pin5
                                                ? EscPosEncoder::DrawerPin::Pin5
                                                : EscPosEncoder::DrawerPin::Pin2,
                                            printer.pulseMs);
    job.pieces.append({start, false, {}, false});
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
    int sent = 0;
    const auto failure = [&](const QString &cause) {
        const QString count = sent == 0
                                  ? QCoreApplication::translate("CounterPrinter", "no line went out")
                                  : QCoreApplication::translate("CounterPrinter", "%1 of %2 lines went out")
                                        .arg(sent)
                                        .arg(total);
        return Error(QCoreApplication::translate("CounterPrinter", "%1; %2").arg(cause, count));
    };
    const auto messageOf = [](const std::exception &e) {
        const auto *error = dynamic_cast<const Error *>(&e);
        return error ? error->message() : QString::fromLocal8Bit(e.what());
    };

    bool answers = false;
    QString refusal;
    try {
        co_await link->open();
        if (link->readsBack()) {
            const std::optional<quint8> cause = co_await link->ask(kAskOfflineCause, kStatusDeadline);
            answers = cause && isStatus(*cause);
            if (answers && (*cause & 0x04))
                refusal =
                    QCoreApplication::translate("CounterPrinter", "%1 has its cover open").arg(link->name());
            else if (answers && (*cause & 0x20))
                refusal =
                    QCoreApplication::translate("CounterPrinter", "%1 is out of paper").arg(link->name());
            if (answers && refusal.isEmpty()) {
                const std::optional<quint8> paper = co_await link->ask(kAskPaper, kStatusDeadline);
                answers = paper && isStatus(*paper);
                if (answers && paperOut(*paper))
                    refusal =
                        QCoreApplication::translate("CounterPrinter", "%1 is out of paper").arg(link->name());
            }
        }
    } catch (const std::exception &e) {
        throw failure(messageOf(e));
    }
    if (!refusal.isEmpty()) {
        try {
            co_await link->close();
        } catch (const std::exception &) {
        }
        throw failure(refusal);
    }

    QByteArray chunk;
    int chunkLines = 0;
    const auto flush = [&]() -> QCoro::Task<> {
        if (chunk.isEmpty())
            co_return;
        const QByteArray bytes = chunk;
        co_await link->write(bytes);
        if (answers) {
            // The answer comes after the chunk on the same connection: the printer has the chunk. A
            // printer that has answered before and now stays silent has stopped reading.
            const std::optional<quint8> paper = co_await link->ask(kAskPaper, PrinterLink::writeDeadline());
            if (!paper)
                throw Error(QCoreApplication::translate("CounterPrinter", "%1 stopped taking data")
                                .arg(link->name()));
            answers = isStatus(*paper);
            if (answers && paperOut(*paper)) {
                sent += chunkLines;
                throw Error(
                    QCoreApplication::translate("CounterPrinter", "%1 ran out of paper").arg(link->name()));
            }
        }
        sent += chunkLines;
        chunk.clear();
        chunkLines = 0;
    };

    try {
        for (const CounterJob::Piece &piece : job.pieces) {
            // A pause, and a status of its own ("Please cut/tear paper...", "Finishing..."), come after
            // everything before them has been written.
            if (piece.pause || piece.bytes.isEmpty() || chunk.size() + piece.bytes.size() > kChunkSize)
                co_await flush();
            if (!piece.status.isEmpty())
                onStatus(piece.status);
            if (piece.pause)
                co_await pause(ReceiptService::sectionPause());
            chunk += piece.bytes;
            chunkLines += piece.isLine ? 1 : 0;
        }
        co_await flush();
        co_await link->close();
    } catch (const std::exception &e) {
        throw failure(messageOf(e));
    }
}

} // namespace selvane
