// Where the system has no message bus at all, as on a host without a Bluetooth service, every call of the
// Bluetooth printer fails within about a second with an error that says why.

#include "bluetooth_test_run.h"
#include "printing/bluetooth_thermal_printer.h"

#include <QCoreApplication>

using namespace selvane;

class TestBluetoothNoBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCallFailsQuickly_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("connection query") << 0;
        QTest::newRow("paired devices") << 1;
        QTest::newRow("connect") << 2;
        QTest::newRow("print line") << 3;
        QTest::newRow("line feed") << 4;
    }
    void everyCallFailsQuickly()
    {
        QFETCH(int, call);
        BluetoothThermalPrinter printer;
        test::CallResult result;
        switch (call) {
        case 0: result = test::finish(printer.isConnected()); break;
        case 1: result = test::finish(printer.pairedDevices()); break;
        case 2:
            result = test::finish(
                printer.connectTo(PairedDevice{QStringLiteral("TM"), QStringLiteral("00:11:22:33:44:55")}));
            break;
        case 3: result = test::finish(printer.printLine(QStringLiteral("A"), 0, 0)); break;
        default: result = test::finish(printer.lineFeed()); break;
        }
        QVERIFY(result.finished);
        QCOMPARE(result.error,
                 QStringLiteral(
                     "Exception: Bluetooth is not available: the system message bus cannot be reached"));
        QVERIFY2(result.milliseconds < 1500, qPrintable(QString::number(result.milliseconds)));
    }
};

int main(int argc, char **argv)
{
    // A bus address that leads nowhere, before anything asks for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/selvane-no-system-bus");
    QCoreApplication app(argc, argv);
    TestBluetoothNoBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_bluetooth_no_bus.moc"
