#pragma once

#include "printing/printer_link.h"
#include "utils/error.h"

#include <QTcpSocket>

#include <memory>

namespace selvane {

// A network printer: raw bytes over TCP (port 9100 by default). Status queries are answered on the same
// connection.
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
    QCoro::Task<> close() override;

private:
    Error lost() const;

    QString m_host;
    int m_port;
    std::unique_ptr<QTcpSocket> m_socket;
};

} // namespace selvane
