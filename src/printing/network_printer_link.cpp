#include "printing/network_printer_link.h"

#include "utils/error.h"

#include <QCoreApplication>

namespace selvane {

NetworkPrinterLink::~NetworkPrinterLink()
{
    if (m_socket)
        m_socket->abort();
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

QCoro::Task<> NetworkPrinterLink::open()
{
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket *socket = m_socket.get();
    LinkWait wait;
    QObject::connect(socket, &QTcpSocket::connected, &wait, [&wait] { wait.finish(LinkWait::Result::Done); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Failed); });
    socket->connectToHost(m_host, quint16(m_port));
    const LinkWait::Result result = co_await wait.wait(kConnectDeadline);
    if (result == LinkWait::Result::TimedOut) {
        socket->abort();
        throw Error(
            QCoreApplication::translate("PrinterLink", "%1 did not accept the connection within 3 seconds")
                .arg(name()));
    }
    if (result == LinkWait::Result::Failed || socket->state() != QAbstractSocket::ConnectedState) {
        const bool refused = socket->error() == QAbstractSocket::ConnectionRefusedError;
        const QString why =
            refused ? QCoreApplication::translate("PrinterLink", "%1 refused the connection").arg(name())
                    : QCoreApplication::translate("PrinterLink", "%1 cannot be reached: %2")
                          .arg(name(), socket->errorString());
        socket->abort();
        throw Error(why);
    }
}

QCoro::Task<> NetworkPrinterLink::write(QByteArray bytes)
{
    QTcpSocket *socket = m_socket.get();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw lost();
    if (socket->write(bytes) != bytes.size())
        throw lost();
    // Awaited until the socket has handed every byte on, so that a printer that stops reading stops the
    // job instead of piling the receipt up in memory.
    while (socket->bytesToWrite() > 0) {
        LinkWait wait;
        QObject::connect(socket, &QTcpSocket::bytesWritten, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Done); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Failed); });
        QObject::connect(socket, &QTcpSocket::disconnected, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Failed); });
        const LinkWait::Result result = co_await wait.wait(writeDeadline());
        if (result == LinkWait::Result::TimedOut)
            throw Error(QCoreApplication::translate("PrinterLink", "%1 stopped taking data").arg(name()));
        if (result == LinkWait::Result::Failed || socket->state() != QAbstractSocket::ConnectedState)
            throw lost();
    }
}

QCoro::Task<std::optional<quint8>> NetworkPrinterLink::ask(QByteArray query,
                                                           std::chrono::milliseconds deadline)
{
    QTcpSocket *socket = m_socket.get();
    socket->readAll(); // a late answer to an earlier query is not this one's
    co_await write(query);
    if (socket->bytesAvailable() == 0) {
        LinkWait wait;
        QObject::connect(socket, &QTcpSocket::readyRead, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Done); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Failed); });
        QObject::connect(socket, &QTcpSocket::disconnected, &wait,
                         [&wait] { wait.finish(LinkWait::Result::Failed); });
        const LinkWait::Result result = co_await wait.wait(deadline);
        if (result == LinkWait::Result::Failed && socket->bytesAvailable() == 0)
            throw lost();
    }
    const QByteArray answer = socket->read(1);
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return quint8(answer.at(0));
}

QCoro::Task<> NetworkPrinterLink::close()
{
    QTcpSocket *socket = m_socket.get();
    if (!socket || socket->state() == QAbstractSocket::UnconnectedState)
        co_return;
    LinkWait wait;
    QObject::connect(socket, &QTcpSocket::disconnected, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Done); });
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await wait.wait(writeDeadline());
    socket->abort();
}

} // namespace selvane
