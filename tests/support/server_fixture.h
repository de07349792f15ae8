#pragma once

// The fixture base with the fake store server listening on 127.0.0.1 at a port the system picked, as the
// configured server address.

#include "fake_store_server.h"
#include "support/fixture_base.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>

namespace selvane::test {

// The address of a port on which nothing listens: every request to it is refused at once.
inline QByteArray deadServerUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(port);
}

class ServerFixture : public FixtureBase
{
public:
    ServerFixture()
    {
        if (!server.listen())
            qFatal("fake store server cannot listen");
        useServer();
    }

    void useServer() { qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8()); }
    void useDeadServer() { qputenv("SELVANE_SERVER_URL", deadServerUrl()); }
    void useNoServer() { qunsetenv("SELVANE_SERVER_URL"); }

    fake::FakeStoreServer server;
};

} // namespace selvane::test
