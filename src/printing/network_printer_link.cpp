/*
 * Carries a print job over a TCP connection in coroutines: sends and receives try the socket first
 * and wait on a notifier only when it would block. open() connects through Qt and hands the
 * connection to m_socket, which the other calls use until close() resets it to kNoSocket.
 * m_written grows with each send, and m_acknowledged follows it from answered queries or the
 * system's count of unacknowledged bytes. A job has to end with close(), because the destructor
 * drops the socket without learning whether the printer took everything.
 */
#include "printing/network_printer_link.h"

#include "utils/error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace selvane {

namespace {

// How often the acknowledged bytes are looked at while the printer takes the last of a job: the system
// gives no signal for it.
constexpr std::chrono::milliseconds kAcknowledgePoll{5};

QCoro::Task<> pause(std::chrono::milliseconds length)
{
    LinkWait wait;
    co_await wait.wait(length);
}

// Expired deadlines give 0. One that never expires reports -1 in Qt and also becomes 0, so callers
// need a finite deadline.
std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

NetworkPrinterLink::~NetworkPrinterLink()
{
    if (m_socket != tcp::kNoSocket)
        tcp::close(m_socket);
}

QString NetworkPrinterLink::name() const
{
    return QCoreApplication::translate("PrinterLink", "the printer at %1:%2")
        .arg(m_host, QString::number(m_port));
}

Error NetworkPrinterLink::lost() const
{
    return Error(QCoreApplication::translate("PrinterLink", "%1 dropped the connection").arg(name()));
}

Error NetworkPrinterLink::stopped() const
{
    return Error(QCoreApplication::translate("PrinterLink", "%1 stopped taking data").arg(name()));
}

QCoro::Task<> NetworkPrinterLink::open()
{
    QTcpSocket socket;
    LinkWait wait;
    // Both signals feed one LinkWait, which keeps the first outcome, even one that arrives before
    // the wait below begins.
    QObject::connect(&socket, &QTcpSocket::connected, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Done); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Failed); });
    socket.connectToHost(m_host, quint16(m_port));
    const LinkWait::Result result = co_await wait.wait(kConnectDeadline);
    if (result == LinkWait::Result::TimedOut) {
        socket.abort();
        throw Error(
            QCoreApplication::translate("PrinterLink", "%1 did not accept the connection within 3 seconds")
                .arg(name()));
    }
    // The state is checked as well as the result, since the connection can drop between the
    // connected signal and this coroutine resuming.
    if (result == LinkWait::Result::Failed || socket.state() != QAbstractSocket::ConnectedState) {
        const bool refused = socket.error() == QAbstractSocket::ConnectionRefusedError;
        const QString why =
            refused ? QCoreApplication::translate("PrinterLink", "%1 refused the connection").arg(name())
                    : QCoreApplication::translate("PrinterLink", "%1 cannot be reached: %2")
                          .arg(name(), socket.errorString());
        socket.abort();
        throw Error(why);
    }
    int error = 0;
    m_socket = tcp::adopt(socket.socketDescriptor(), &error);
    // Closing Qt's descriptor leaves the connection open on the link's own.
    socket.abort();
    if (m_socket == tcp::kNoSocket)
        throw Error(QCoreApplication::translate("PrinterLink", "%1 cannot be reached: %2")
                        .arg(name(), tcp::errorText(error)));
}

QCoro::Task<bool> NetworkPrinterLink::waitFor(QSocketNotifier::Type type, std::chrono::milliseconds deadline)
{
    QSocketNotifier notifier{type};
    notifier.setSocket(m_socket);
    notifier.setEnabled(true);
    LinkWait wait;
    // The notifier fires from the event loop, which runs again only once this coroutine suspends,
    // so connecting after enabling it misses nothing.
    QObject::connect(&notifier, &QSocketNotifier::activated, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Done); });
    co_return (co_await wait.wait(deadline)) == LinkWait::Result::Done;
}

QCoro::Task<> NetworkPrinterLink::write(QByteArray bytes)
{
    if (m_socket == tcp::kNoSocket)
        throw lost();
    // A send may take only part of the chunk: if 1460 of 4000 bytes go out, the next one starts at
    // offset 1460. Each wait for room gets a full writeDeadline(), so the limit is on one stall
    // and not on the whole chunk.
    qint64 done = 0;
    while (done < bytes.size()) {
        const tcp::Result r = tcp::send(m_socket, bytes.constData() + done, bytes.size() - done);
        if (r.outcome == tcp::Outcome::Done) {
            done += r.bytes;
            m_written += r.bytes;
            continue;
        }
        if (r.outcome != tcp::Outcome::WouldBlock)
            throw lost();
        // The system's buffers are full: the printer has stopped reading, or reads slowly.
        if (!co_await waitFor(QSocketNotifier::Write, writeDeadline()))
            throw stopped();
    }
}

tcp::Outcome NetworkPrinterLink::discardInput()
{
    char buffer[256];
    // Reads until the socket gives something other than data. WouldBlock then means the input is
    // drained and the connection still open; Closed means the printer has ended its side.
    for (;;) {
        const tcp::Result r = tcp::receive(m_socket, buffer, sizeof buffer);
        if (r.outcome != tcp::Outcome::Done)
            return r.outcome;
    }
}

QCoro::Task<std::optional<quint8>> NetworkPrinterLink::ask(QByteArray query,
                                                           std::chrono::milliseconds deadline)
{
    if (m_socket == tcp::kNoSocket)
        throw lost();
    // A late answer to an earlier query is not this one's.
    if (discardInput() != tcp::Outcome::WouldBlock)
        throw lost();
    co_await write(query);
    // Taken after the write, so it includes the query itself: 500 bytes of job and a 3-byte query
    // make 503, which an answer then marks as acknowledged.
    const qint64 asked = m_written;
    const QDeadlineTimer until(deadline);
    for (;;) {
        char answer = 0;
        const tcp::Result r = tcp::receive(m_socket, &answer, 1);
        if (r.outcome == tcp::Outcome::Done) {
            // The printer answers in order: everything before the query has reached it.
            m_acknowledged = qMax(m_acknowledged, asked);
            co_return quint8(answer);
        }
        if (r.outcome != tcp::Outcome::WouldBlock)
            throw lost();
        // One deadline covers the whole answer: waking without a byte to read loops back with only
        // the time that is left.
        if (until.hasExpired() || !co_await waitFor(QSocketNotifier::Read, remaining(until)))
            co_return std::nullopt;
    }
}

std::optional<PrinterLink::Progress> NetworkPrinterLink::progress() const
{
    if (m_socket == tcp::kNoSocket)
        return std::nullopt;
    const std::optional<qint64> pending = tcp::unacknowledged(m_socket);
    if (!pending)
        return std::nullopt;
    // The count never moves backwards. With 1000 written and 300 pending it becomes 700, but stays
    // at 900 if an answered query had already proved 900.
    m_acknowledged = qBound<qint64>(m_acknowledged, m_written - *pending, m_written);
    return Progress{m_written, m_acknowledged};
}

QCoro::Task<> NetworkPrinterLink::awaitAcknowledged()
{
    // The deadline runs from the last progress: a slow printer that keeps taking bytes is waited for.
    std::optional<qint64> pending = tcp::unacknowledged(m_socket);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (pending && *pending > 0) {
        // A reset here means the printer stopped with bytes unread.
        const tcp::Outcome input = discardInput();
        // Closed is let through here: a printer that has ended only its sending side may still be
        // taking bytes.
        if (input == tcp::Outcome::Reset || input == tcp::Outcome::Failed)
            throw lost();
        if (sinceProgress.hasExpired(writeDeadline().count()))
            throw stopped();
        co_await pause(kAcknowledgePoll);
        // Only a falling count restarts the clock. When the system gives no count, now is empty
        // and the loop ends, leaving the orderly close to confirm the job.
        const std::optional<qint64> now = tcp::unacknowledged(m_socket);
        if (now && *now < *pending)
            sinceProgress.restart();
        pending = now;
    }
    // Called for its side effect of bringing m_acknowledged up to date.
    progress();
}

QCoro::Task<> NetworkPrinterLink::awaitOrderlyClose()
{
    // Set once, so input that keeps arriving doesn't extend the wait for the printer to close.
    const QDeadlineTimer until(writeDeadline());
    for (;;) {
        const tcp::Outcome input = discardInput();
        if (input == tcp::Outcome::Closed)
            co_return;
        if (input != tcp::Outcome::WouldBlock)
            throw lost();
        if (until.hasExpired() || !co_await waitFor(QSocketNotifier::Read, remaining(until)))
            throw Error(QCoreApplication::translate("PrinterLink", "%1 did not confirm the end of the job")
                            .arg(name()));
    }
}

QCoro::Task<> NetworkPrinterLink::close()
{
    if (m_socket == tcp::kNoSocket)
        co_return;
    // The order matters: the till ends its side only after the bytes are acknowledged, and the
    // printer's close counts as confirmation only after that. If a step throws, m_socket stays set
    // and the destructor closes it.
    co_await awaitAcknowledged();
    if (!tcp::endSending(m_socket))
        throw lost();
    co_await awaitOrderlyClose();
    tcp::close(m_socket);
    m_socket = tcp::kNoSocket;
    // Every byte went out and the printer closed after reading them all.
    m_acknowledged = m_written;
}

} // namespace selvane
