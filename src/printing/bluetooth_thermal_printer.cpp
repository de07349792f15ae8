/*
 * Finds paired Bluetooth devices through BlueZ on the system bus and prints over an RFCOMM socket,
 * with coroutines that wait for signals instead of blocking. connectTo() replaces the socket and
 * the encoder; printLine() and lineFeed() then encode their bytes and pass them to write(), which
 * returns once the socket's buffer is empty. Each wait on the socket uses an Outcome, settled by
 * whichever comes first: success, an error or a timer. A failed connection attempt returns false
 * and is logged, while missing Bluetooth and failed writes throw.
 */
#include "printing/bluetooth_thermal_printer.h"

#include "printing/escpos_encoder.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <memory>
#include <optional>

namespace selvane {

namespace {

const QString kBluez = QStringLiteral("org.bluez");

// One outcome of several signals, kept even when it arrives before anyone waits for it (a socket may
// report an error from inside the call that starts it).
class Outcome : public QObject
{
    Q_OBJECT
public:
    // Empty until the first outcome. Code that starts an operation checks this before it waits,
    // because a signal emitted earlier would not come again.
    std::optional<bool> result;
    void finish(bool ok)
    {
        // The first outcome stands: a timeout that fires after a successful connection changes
        // nothing and emits nothing.
        if (result)
            return;
        result = ok;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

QCoro::Task<QDBusMessage> callBus(QDBusMessage message)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        throw Error(QCoreApplication::translate(
            "BluetoothThermalPrinter",
            "Bluetooth is not available: the system message bus cannot be reached"));
    }
    // The watcher lives in the coroutine's frame and so outlasts the suspension below. The time
    // limit's count is passed to asyncCall(), which takes milliseconds.
    QDBusPendingCallWatcher watcher(
        bus.asyncCall(message, int(BluetoothThermalPrinter::kBusTimeLimit.count())));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Both names mean that nobody owns the called service name, so they get the same message
        // as requireBluez(); other errors carry the bus's own text.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            throw Error(QCoreApplication::translate(
                "BluetoothThermalPrinter",
                "Bluetooth is not available: the Bluetooth service (BlueZ) is not running"));
        throw Error(QCoreApplication::translate("BluetoothThermalPrinter", "Bluetooth is not available: %1")
                        .arg(reply.errorMessage()));
    }
    co_return reply;
}

// A property that is missing or not a text gives no value, so a device without a name can still be
// listed.
std::optional<QString> textProperty(const QVariantMap &properties, const QString &key)
{
    const QVariant value = properties.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// BlueZ answers GetManagedObjects with a{oa{sa{sv}}}: every object with its interfaces and their
// properties. A paired device is an org.bluez.Device1 whose Paired property is true.
QList<PairedDevice> pairedFrom(const QDBusMessage &reply)
{
    QList<PairedDevice> devices;
    if (reply.arguments().isEmpty())
        return devices;
    // The argument is a read cursor: each begin call needs its end call, in the order of the
    // nesting, or the following reads would start at the wrong place.
    const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            // Other interfaces of the object have been read in full by now, which moves the cursor
            // past them. A missing Paired property reads as false.
            if (interface == QLatin1String("org.bluez.Device1") &&
                properties.value(QStringLiteral("Paired")).toBool()) {
                devices.append(PairedDevice{textProperty(properties, QStringLiteral("Name")),
                                            textProperty(properties, QStringLiteral("Address")), 0, false});
            }
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return devices;
}

} // namespace

BluetoothThermalPrinter::BluetoothThermalPrinter(QObject *parent) : QObject(parent) {}

BluetoothThermalPrinter::~BluetoothThermalPrinter() = default;

bool BluetoothThermalPrinter::socketConnected() const
{
    return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<> BluetoothThermalPrinter::requireBluez()
{
    // Asks the bus itself whether BlueZ's name has an owner, so the question can be answered when
    // BlueZ is not running.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ping << kBluez;
    const QDBusMessage reply = co_await callBus(ping);
    if (reply.arguments().isEmpty() || !reply.arguments().constFirst().toBool())
        throw Error(QCoreApplication::translate(
            "BluetoothThermalPrinter",
            "Bluetooth is not available: the Bluetooth service (BlueZ) is not running"));
}

QCoro::Task<bool> BluetoothThermalPrinter::isConnected()
{
    // An open socket is proof enough and saves the bus call. Otherwise the caller gets false only
    // if BlueZ is running; if it is not, requireBluez() throws.
    if (socketConnected())
        co_return true;
    co_await requireBluez();
    co_return false;
}

QCoro::Task<QList<PairedDevice>> BluetoothThermalPrinter::pairedDevices()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kBluez, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = co_await callBus(call);
    co_return pairedFrom(reply);
}

QCoro::Task<bool> BluetoothThermalPrinter::connectTo(PairedDevice device)
{
    co_await requireBluez();
    // A device without an address gives an empty text and thus a null address. The check comes
    // before the old socket is given up, so a bad address leaves an existing connection alone.
    const QBluetoothAddress address(device.address.value_or(QString()));
    if (address.isNull()) {
        logLine(QStringLiteral("Bluetooth printer: no valid address to connect to"));
        co_return false;
    }
    if (m_socket)
        m_socket->deleteLater();
    auto *socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    m_socket = socket;
    // A fresh encoder, so that nothing it keeps from the previous connection carries over to this
    // one.
    m_encoder = EscPosEncoder();

    // Owned by this coroutine and used as the context of the connections and the timer below: when
    // the coroutine ends, they go with it, and no late signal can reach a deleted object.
    auto outcome = std::make_unique<Outcome>();
    Outcome *o = outcome.get();
    QObject::connect(socket, &QBluetoothSocket::connected, o, [o] { o->finish(true); });
    QObject::connect(socket, &QBluetoothSocket::errorOccurred, o, [o, socket](QBluetoothSocket::SocketError) {
        logLine(QStringLiteral("Bluetooth printer: connection failed: ") + socket->errorString());
        o->finish(false);
    });
    // Ends the wait even if the socket reports neither success nor an error.
    QTimer::singleShot(kConnectTimeLimit, o, [o] {
        logLine(QStringLiteral("Bluetooth printer: connection attempt timed out"));
        o->finish(false);
    });
    socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // An error reported from inside connectToService() has already set the result; waiting for
    // finished() then would never end.
    if (!o->result)
        co_await qCoro(o, &Outcome::finished);
    // The state is checked again because the connection may have dropped between the signal and
    // this line.
    if (!*o->result || !socketConnected()) {
        // Another connectTo() may have put its own socket in place during the wait. It has then
        // already scheduled this one for deletion, so the pointer must not be used here.
        if (m_socket == socket) {
            socket->abort();
            socket->deleteLater();
        }
        co_return false;
    }
    co_return true;
}

// Callers pass named values: GCC 12 destroys the temporaries of a co_await expression too early when the
// awaited task suspends.
QCoro::Task<> BluetoothThermalPrinter::write(QByteArray bytes)
{
    if (!socketConnected()) {
        // Lets the more telling error win: without BlueZ this throws, and only otherwise is the
        // printer reported as not connected.
        co_await requireBluez();
        throw Error(QCoreApplication::translate("BluetoothThermalPrinter", "The printer is not connected"));
    }
    // Guarded, because connectTo() may have the socket deleted while this coroutine is suspended;
    // the pointer then becomes null.
    QPointer<QBluetoothSocket> socket = m_socket;
    if (socket->write(bytes) != bytes.size())
        throw Error(
            QCoreApplication::translate("BluetoothThermalPrinter", "The printer did not take the line: %1")
                .arg(socket->errorString()));
    // Wait until the socket has handed every byte on, so that a printer that stops reading makes this
    // line fail instead of piling up lines in memory.
    while (socket && socket->bytesToWrite() > 0) {
        // Each round gets a new outcome and a new timer, so the time limit applies to each step of
        // progress and not to the whole line. A long line may take several rounds, as long as
        // bytes keep moving.
        auto outcome = std::make_unique<Outcome>();
        Outcome *o = outcome.get();
        QObject::connect(socket, &QBluetoothSocket::bytesWritten, o, [o] { o->finish(true); });
        QObject::connect(socket, &QBluetoothSocket::errorOccurred, o, [o] { o->finish(false); });
        QObject::connect(socket, &QBluetoothSocket::disconnected, o, [o] { o->finish(false); });
        QTimer::singleShot(kWriteTimeLimit, o, [o] { o->finish(false); });
        co_await qCoro(o, &Outcome::finished);
        // bytesWritten may mean that only part has gone, so success just leads back to the loop's
        // check of what is left. The null check has to come before the state is read.
        if (!*o->result || !socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState)
            throw Error(QCoreApplication::translate(
                "BluetoothThermalPrinter",
                "The printer did not take the line in time or the connection was lost"));
    }
    // A null socket ends the loop as well, and must not pass for a finished write.
    if (!socket)
        throw Error(
            QCoreApplication::translate("BluetoothThermalPrinter", "The printer connection was lost"));
}

QCoro::Task<> BluetoothThermalPrinter::printLine(QString text, int size, int alignment)
{
    const QByteArray bytes = m_encoder.line(text, size, alignment); // not a temporary: see write()
    co_await write(bytes);
}

QCoro::Task<> BluetoothThermalPrinter::lineFeed()
{
    const QByteArray bytes = m_encoder.lineFeed();
    co_await write(bytes);
}

// Call before the first line of a job: the encoder is kept from line to line and otherwise
// replaced only by connectTo().
void BluetoothThermalPrinter::startJob() { m_encoder = EscPosEncoder(); }

// These bytes bypass m_encoder, which therefore does not learn of any printer settings they
// change.
QCoro::Task<> BluetoothThermalPrinter::writeRaw(QByteArray bytes) { co_await write(bytes); }

} // namespace selvane

#include "bluetooth_thermal_printer.moc"
