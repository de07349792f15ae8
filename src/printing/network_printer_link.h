#pragma once

#include "printing/printer_link.h"
#include "printing/tcp_stream.h"
#include "utils/error.h"

#include <QSocketNotifier>

namespace selvane {

// A network printer: raw bytes over TCP (port 9100 by default). Status queries are answered on the same
// connection. Qt makes the connection; the link then holds it by a descriptor of its own, so that it
// alone reads it and can tell a printer that ends the connection in order from one that resets it.
class NetworkPrinterLink : public PrinterLink
{
public:
    NetworkPrinterLink(QString host, int port) : m_host(std::move(host)), m_port(port) {}
    ~NetworkPrinterLink() override;

    // How long the printer has to accept the connection; a chunk of bytes has writeDeadline().
    static constexpr std::chrono::milliseconds kConnectDeadline{3000};

    QString name() const override;
    QCoro::Task<> open() override;
    QCoro::Task<> write(QByteArray bytes) override;
    bool readsBack() const override { return true; }
    QCoro::Task<std::optional<quint8>> ask(QByteArray query, std::chrono::milliseconds deadline) override;
    // The job is done only when the printer has acknowledged every byte (where the system says so) and,
    // once the till has ended its side, closes the connection in order; a printer that stopped with bytes
    // unread resets it instead.
    QCoro::Task<> close() override;
    std::optional<Progress> progress() const override;

private:
    Error lost() const;
    Error stopped() const;
    // Waits until the socket is ready for `type` (a QSocketNotifier::Type); false when `deadline` passed.
    QCoro::Task<bool> waitFor(QSocketNotifier::Type type, std::chrono::milliseconds deadline);
    // Reads and drops what the printer has sent; the outcome that ended the reading.
    tcp::Outcome discardInput();
    QCoro::Task<> awaitAcknowledged();
    QCoro::Task<> awaitOrderlyClose();

    QString m_host;
    int m_port;
    tcp::Socket m_socket = tcp::kNoSocket;
    qint64 m_written = 0;
    // Bytes known to be taken: everything before a status query the printer answered, or what the system
    // last reported acknowledged.
    mutable qint64 m_acknowledged = 0;
};

} // namespace selvane
