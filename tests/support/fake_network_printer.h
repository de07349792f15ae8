#pragma once

// A network receipt printer on 127.0.0.1 for the counter-printer tests: it records every byte it
// receives and answers the real-time status queries (DLE EOT n) the way a printer does, and can be made to
// refuse connections, never accept them, stay silent, drop the connection mid-job, stop reading mid-job,
// report its paper out or its cover open, read a few bytes and close, or accept and never read.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#endif

namespace selvane::test {

class FakeNetworkPrinter : public QObject
{
    // Hands the connections on as Qt sockets, or in NeverRead mode keeps them unread: a Qt socket would
    // take bytes off the connection on its own.
    class Listener : public QTcpServer
    {
    public:
        bool keepUnread = false;
        int accepted = 0;
        std::vector<qintptr> held;
        ~Listener() override
        {
            for (const qintptr d : held) {
                QTcpSocket closer;
                closer.setSocketDescriptor(d);
                closer.abort();
            }
        }

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            if (keepUnread) {
                ++accepted;
                held.push_back(descriptor);
                return;
            }
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            addPendingConnection(socket);
        }
    };

public:
    enum class Mode {
        Normal,
        Refuse,     // nothing listens on the port
        NoAccept,   // listens, but its queue is full: a connection attempt gets no answer at all
        Silent,     // takes the bytes but answers no status query
        DropAfter,  // closes the connection once more than `after` bytes of the job have come
        StallAfter, // keeps the connection but reads nothing more once `after` bytes of the job have come
        PaperOut,
        CoverOpen,
        ReadThenClose, // answers no status query, reads `after` bytes in all and closes, leaving the rest
                       // unread
        NeverRead,     // accepts, then reads nothing at all
    };

    explicit FakeNetworkPrinter(Mode mode = Mode::Normal, qsizetype after = 0) : m_mode(mode), m_after(after)
    {
        if (mode == Mode::NoAccept)
            m_server.setListenBacklogSize(0);
        m_server.keepUnread = mode == Mode::NeverRead;
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
#ifndef _WIN32
        if (mode == Mode::ReadThenClose || mode == Mode::NeverRead) {
            // Small receive buffers (inherited by every connection accepted) keep a job that outgrows
            // them small too. (Windows keeps its own: there the printer's not closing tells, not a count.)
            const int size = 2048;
            ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
#endif
        if (mode == Mode::Refuse) {
            m_server.close();
            return;
        }
        if (mode == Mode::NoAccept) {
            // The one place in the kernel's queue is taken, and never accepted: later handshakes are dropped.
            m_server.pauseAccepting();
            m_filler = std::make_unique<QTcpSocket>();
            m_filler->connectToHost(QHostAddress::LocalHost, m_port);
            m_filler->waitForConnected(1000);
            return;
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                if (m_mode == Mode::ReadThenClose)
                    socket->setReadBufferSize(m_after); // Qt takes no more off the connection than that
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    closedByTill = true;
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return m_port; }

    QByteArray received; // everything, status queries included
    QByteArray printed;  // the job's bytes without the status queries
    int queries = 0;
    int connections = 0;
    int unreadConnections() const { return m_server.accepted; }
    bool closedByTill = false;
    bool stalled = false;

private:
    void take(QTcpSocket *socket)
    {
        if (stalled)
            return;
        if (m_mode == Mode::ReadThenClose) {
            const QByteArray data = socket->read(m_after - received.size());
            received += data;
            printed += data;
            if (received.size() >= m_after) {
                stalled = true;
                socket->close(); // what is still unread makes the system reset the connection
            }
            return;
        }
        const QByteArray data = socket->readAll();
        received += data;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (m_mode == Mode::StallAfter && printed.size() >= m_after) {
                // The rest stays unread: Qt stops taking bytes off the connection, the kernel's buffers
                // fill and the sender's writes stop going out.
                stalled = true;
                socket->setReadBufferSize(1);
                return;
            }
            // A status query: DLE EOT n. The job's own bytes never hold DLE (text control characters are
            // replaced, and no command parameter of the job is 0x10 followed by 0x04).
            if (data.at(i) == 0x10 && i + 2 < data.size() && data.at(i + 1) == 0x04) {
                const char n = data.at(i + 2);
                i += 2;
                ++queries;
                answer(socket, n);
                continue;
            }
            printed += data.at(i);
        }
        if (m_mode == Mode::DropAfter && printed.size() > m_after)
            socket->abort();
    }

    void answer(QTcpSocket *socket, char n)
    {
        if (m_mode == Mode::Silent || (m_mode == Mode::DropAfter && printed.size() > m_after))
            return;
        char status = 0x12; // bits 1 and 4 always set: all well
        if (n == 2 && m_mode == Mode::CoverOpen)
            status |= 0x04;
        if (n == 4 && m_mode == Mode::PaperOut)
            status |= 0x60;
        socket->write(&status, 1);
    }

    Mode m_mode;
    qsizetype m_after;
    Listener m_server;
    quint16 m_port = 0;
    std::unique_ptr<QTcpSocket> m_filler;
};

} // namespace selvane::test
