#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace selvane {

// One connection to a raw ESC/POS printer: the network, a device file, the Windows print spooler or the
// Bluetooth printer. Every failure is an Error whose message says what happened in words for the cashier
// ("the printer at 10.0.0.7:9100 refused the connection").
class PrinterLink
{
public:
    virtual ~PrinterLink() = default;

    // What the cashier knows the printer by, for messages: "the printer at 10.0.0.7:9100".
    virtual QString name() const = 0;
    virtual QCoro::Task<> open() = 0;
    // Ends when every byte has been handed on (to the network, the device or the spooler).
    virtual QCoro::Task<> write(QByteArray bytes) = 0;
    // Whether the printer's answers can be read (the network and a character device can; a plain file,
    // the spooler and the Bluetooth printer cannot).
    virtual bool readsBack() const { return false; }
    // Sends a status query and waits up to `deadline` for its one-byte answer; none when it did not come.
    // Fails when the connection is lost meanwhile.
    virtual QCoro::Task<std::optional<quint8>> ask(QByteArray query, std::chrono::milliseconds deadline);
    // Ends the job and the connection. Where the printer's side can say so, it ends only when the printer
    // has taken every byte; otherwise it fails.
    virtual QCoro::Task<> close() { co_return; }

    // How far the bytes written so far (status queries included) have got: how many went out, and how many
    // of them the printer has acknowledged. None where the link cannot tell (a device, the spooler, the
    // Bluetooth printer), whose write ends once the bytes are handed on.
    struct Progress {
        qint64 written = 0;
        qint64 acknowledged = 0;
    };
    virtual std::optional<Progress> progress() const { return std::nullopt; }

    // How long a printer may go without taking the bytes sent to it (or, where it reads back and has
    // answered before, without answering after a chunk) before the job fails as stopped. Ten seconds;
    // tests shorten it.
    static constexpr std::chrono::milliseconds kStandardWriteDeadline{10000};
    static std::chrono::milliseconds writeDeadline();
    static void setWriteDeadline(std::chrono::milliseconds deadline);
};

// One outcome of several signals and a deadline, kept even when it arrives before anyone waits for it.
class LinkWait : public QObject
{
    Q_OBJECT
public:
    enum class Result { Done, Failed, TimedOut };
    std::optional<Result> result;
    void finish(Result r)
    {
        if (result)
            return;
        result = r;
        Q_EMIT finished();
    }
    // Starts the deadline and waits for the first outcome.
    QCoro::Task<Result> wait(std::chrono::milliseconds deadline);
Q_SIGNALS:
    void finished();
};

} // namespace selvane
