// The Bluetooth printer against a private message bus standing in for the system bus: first without
// BlueZ on it, then with a stand-in BlueZ that lists devices as BlueZ does.

#include "bluetooth_test_run.h"
#include "printing/bluetooth_thermal_printer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>

using namespace selvane;

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
// The aliases are needed here, since the comma inside QMap<..., ...> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

QProcess *g_bus = nullptr;
// Set by main before the tests run. Empty means that the private bus did not start.
QString g_address;

// Answers GetManagedObjects the way BlueZ does: every object path with its interfaces and properties.
class FakeBluez : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    ManagedObjects objects;

public Q_SLOTS:
    // QtDBus exports the slot under its C++ name, so the name must stay exactly that of the D-Bus
    // method. The return type decides the reply's signature.
    ManagedObjects GetManagedObjects() { return objects; }
};

// As in BlueZ, a device without a name has no Name property, while its Alias repeats the address.
// Code that read Alias would show the address where no name is expected. The signal strength is a
// qint16 so that it travels as a 16-bit D-Bus integer.
QVariantMap device(const QString &address, const std::optional<QString> &name, bool paired)
{
    QVariantMap properties{{QStringLiteral("Address"), address},
                           {QStringLiteral("Alias"), name.value_or(address)},
                           {QStringLiteral("Paired"), paired},
                           {QStringLiteral("RSSI"), QVariant::fromValue(qint16(-60))}};
    if (name)
        properties.insert(QStringLiteral("Name"), *name);
    return properties;
}

} // namespace

class TestBluetoothBluez : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip here skips the whole class. Without the private bus the printer would be tested
    // against the machine's own system bus.
    void initTestCase()
    {
        if (g_address.isEmpty())
            QSKIP("dbus-daemon could not be started");
    }

    // Runs first: BlueZ is not on the bus yet.
    void withoutBluezEveryCallFailsQuickly()
    {
        BluetoothThermalPrinter printer;
        const QString error = QStringLiteral(
            "Exception: Bluetooth is not available: the Bluetooth service (BlueZ) is not running");
        // The five calls in the braces all run, one after another, before the first result is
        // checked.
        for (const test::CallResult &result :
             {test::finish(printer.isConnected()), test::finish(printer.pairedDevices()),
              test::finish(
                  printer.connectTo(PairedDevice{QStringLiteral("TM"), QStringLiteral("00:11:22:33:44:55")})),
              test::finish(printer.printLine(QStringLiteral("A"), 0, 0)), test::finish(printer.lineFeed())}) {
            QVERIFY(result.finished);
            QCOMPARE(result.error, error);
            // The limit catches a call that waits out a D-Bus reply timeout, which is 25 seconds
            // by default, where it should fail at once.
            QVERIFY2(result.milliseconds < 1500, qPrintable(QString::number(result.milliseconds)));
        }
    }

    void pairedDevicesComeFromBluez()
    {
        // Both map types must be known to QtDBus before the reply can be packed, the inner one as
        // well as the outer.
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        QDBusConnection bluezBus = QDBusConnection::connectToBus(g_address, QStringLiteral("fake-bluez"));
        QVERIFY(bluezBus.isConnected());
        FakeBluez bluez;
        // The first two paths have no Device1 interface and must be passed over. The map is sorted
        // by path, so 00:11 is sent before 66:77, the order checked below.
        bluez.objects = {
            {QDBusObjectPath(QStringLiteral("/org/bluez")),
             {{QStringLiteral("org.bluez.AgentManager1"), {}}}},
            {QDBusObjectPath(QStringLiteral("/org/bluez/hci0")),
             {{QStringLiteral("org.bluez.Adapter1"),
               {{QStringLiteral("Address"), QStringLiteral("C0:FF:EE:00:00:01")},
                {QStringLiteral("Powered"), true}}}}},
            {QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55")),
             {{QStringLiteral("org.freedesktop.DBus.Properties"), {}},
              {QStringLiteral("org.bluez.Device1"),
               device(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("TM-58"), true)}}},
            {QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_66_77_88_99_AA_BB")),
             {{QStringLiteral("org.bluez.Device1"),
               device(QStringLiteral("66:77:88:99:AA:BB"), std::nullopt, true)}}},
            {QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_CC_CC_CC_CC_CC_CC")),
             {{QStringLiteral("org.bluez.Device1"),
               device(QStringLiteral("CC:CC:CC:CC:CC:CC"), QStringLiteral("Phone"), false)}}},
        };
        // The object goes on the bus before the service name, so whoever sees the name can already
        // call it.
        QVERIFY(bluezBus.registerObject(QStringLiteral("/"), &bluez, QDBusConnection::ExportAllSlots));
        QVERIFY(bluezBus.registerService(QStringLiteral("org.bluez")));

        BluetoothThermalPrinter printer;
        QList<PairedDevice> devices;
        // finish() drops the value of the task it runs, so this coroutine writes the list to the
        // caller's variable. The fake answers on this same thread, while finish() keeps the event
        // loop running.
        auto list = [](BluetoothThermalPrinter &p, QList<PairedDevice> &out) -> QCoro::Task<> {
            out = co_await p.pairedDevices();
        };
        const test::CallResult listed = test::finish(list(printer, devices));
        QCOMPARE(listed.error, std::nullopt);
        QCOMPARE(devices.size(), 2); // the unpaired phone is left out
        QCOMPARE(devices.at(0).name, QStringLiteral("TM-58"));
        QCOMPARE(devices.at(0).address, QStringLiteral("00:11:22:33:44:55"));
        QCOMPARE(devices.at(1).name, std::nullopt); // no Name: the list shows "Unknown Device"
        QCOMPARE(devices.at(1).address, QStringLiteral("66:77:88:99:AA:BB"));

        // With BlueZ there but no connection: not connected, and lines cannot be printed.
        bool connected = true;
        auto query = [](BluetoothThermalPrinter &p, bool &out) -> QCoro::Task<> {
            out = co_await p.isConnected();
        };
        QCOMPARE(test::finish(query(printer, connected)).error, std::nullopt);
        // The variable started as true, so false shows that the call did answer. The same holds
        // for opened below.
        QCOMPARE(connected, false);
        QCOMPARE(test::finish(printer.printLine(QStringLiteral("A"), 0, 0)).error,
                 QStringLiteral("Exception: The printer is not connected"));
        bool opened = true;
        // A device without an address is an ordinary refusal: connectTo gives false and does not
        // throw.
        auto connectNoAddress = [](BluetoothThermalPrinter &p, bool &out) -> QCoro::Task<> {
            const PairedDevice device{QStringLiteral("TM"), std::nullopt};
            out = co_await p.connectTo(device);
        };
        QCOMPARE(test::finish(connectNoAddress(printer, opened)).error, std::nullopt);
        QCOMPARE(opened, false);

        bluezBus.unregisterService(QStringLiteral("org.bluez"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez"));
    }
};

// Written by hand because the bus must be running and its address set before the first test, and
// stopped after the last.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A private bus of our own stands in for the system bus, before anything asks for the system bus.
    QProcess bus;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!daemon.isEmpty()) {
        // With --nofork the daemon stays our child process, so terminate() below reaches it.
        // --print-address makes it write its address as a line on standard output, which is read
        // next.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
        if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
            g_address = QString::fromUtf8(bus.readLine()).trimmed();
    }
    g_bus = &bus;
    if (!g_address.isEmpty())
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", g_address.toUtf8());
    TestBluetoothBluez test;
    // The result is kept so that the bus can be shut down before returning it.
    const int result = QTest::qExec(&test, argc, argv);
    bus.terminate();
    bus.waitForFinished(5000);
    return result;
}

#include "test_bluetooth_bluez.moc"
