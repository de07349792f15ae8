#pragma once

// Recording stand-ins for the printing platform: a thermal printer that writes every call into one log,
// and a print service that keeps every job. Install them with the guards below.

#include "services/printing/print_service.h"
#include "services/printing/thermal_printer.h"
#include "utils/error.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>
#include <optional>

namespace selvane::test {

// Log entries: "connected?", "devices", "connect <address>", "line <size> <alignment> |<text>|", "feed",
// "raw <byte count>" (the bytes themselves are kept in `raw`).
// A test may append its own entries (status texts) to the same log, so that the order of both shows.
class FakeThermalPrinter : public ThermalPrinter
{
public:
    QStringList log;
    bool connected = true;       // the answer to the connection query
    bool connectSucceeds = true; // the answer to connect
    bool connectOpens = true;    // a successful connect also makes the connection query answer true
    QList<PairedDevice> devices;
    QString failOn; // a call whose log entry starts with this fails with an Error
    QString failure = QStringLiteral("Printer out of paper");
    std::chrono::milliseconds callTime{0}; // every call waits this long first, as a real printer does

    QCoro::Task<bool> isConnected() override
    {
        const QString entry = QStringLiteral("connected?"); // named: GCC 12 loses co_await temporaries
        co_await step(entry);
        co_return connected;
    }
    QCoro::Task<QList<PairedDevice>> pairedDevices() override
    {
        const QString entry = QStringLiteral("devices");
        co_await step(entry);
        co_return devices;
    }
    QCoro::Task<bool> connectTo(PairedDevice device) override
    {
        const QString entry = QStringLiteral("connect ") + device.address.value_or(QStringLiteral("-"));
        co_await step(entry);
        if (connectSucceeds && connectOpens)
            connected = true;
        co_return connectSucceeds;
    }
    QCoro::Task<> printLine(QString text, int size, int alignment) override
    {
        const QString entry = QStringLiteral("line %1 %2 |%3|").arg(size).arg(alignment).arg(text);
        co_await step(entry);
    }
    QCoro::Task<> lineFeed() override
    {
        const QString entry = QStringLiteral("feed");
        co_await step(entry);
    }

    QCoro::Task<> writeRaw(QByteArray bytes) override
    {
        const QString entry = QStringLiteral("raw %1").arg(bytes.size());
        co_await step(entry);
        raw += bytes;
    }

    QByteArray raw; // every byte written as it is, in order

    QStringList entries(const QString &prefix) const { return log.filter(prefix); }

private:
    QCoro::Task<> step(QString entry)
    {
        if (callTime.count() > 0)
            co_await QCoro::sleepFor(callTime);
        log << entry;
        if (!failOn.isEmpty() && entry.startsWith(failOn))
            throw Error(failure);
    }
};

struct PrintJob {
    QString name;
    ReceiptPages pages;
};

class FakePrintService : public PrintService
{
public:
    QList<PrintJob> jobs;
    bool printed = true;
    std::optional<QString> failure; // the next job fails with this Error after being recorded

    QCoro::Task<bool> printPages(QString jobName, ReceiptPages pages) override
    {
        jobs.append({jobName, pages});
        if (failure)
            throw Error(*failure);
        co_return printed;
    }
};

// Installs a process-wide printer, print service or PDF builder for the lifetime of the guard.
template <typename Interface> class InstanceGuard
{
public:
    explicit InstanceGuard(Interface &instance) { Interface::setInstance(&instance); }
    ~InstanceGuard() { Interface::setInstance(nullptr); }
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;
};

} // namespace selvane::test
