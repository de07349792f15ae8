#pragma once

#include "printing/escpos_encoder.h"
#include "services/printing/thermal_printer.h"

#include <QObject>
#include <QPointer>

#include <chrono>

class QBluetoothSocket;

namespace selvane {

// The thermal printer over Bluetooth on Linux. The paired devices come from BlueZ over the system D-Bus
// (Qt Bluetooth has no paired list, and a discovery scan takes many seconds); the connection is an RFCOMM
// serial-port socket; lines go out as ESC/POS bytes (EscPosEncoder), the printer initialised once per job.
//
// Where there is no Bluetooth service (no system bus, or no BlueZ on it) every call fails within about a
// second with an Error that says so. The connection stays open for the life of the process.
class BluetoothThermalPrinter : public QObject, public ThermalPrinter
{
    Q_OBJECT

public:
    explicit BluetoothThermalPrinter(QObject *parent = nullptr);
    ~BluetoothThermalPrinter() override;

    QCoro::Task<bool> isConnected() override;
    QCoro::Task<QList<PairedDevice>> pairedDevices() override;
    QCoro::Task<bool> connectTo(PairedDevice device) override;
    QCoro::Task<> printLine(QString text, int size, int alignment) override;
    QCoro::Task<> lineFeed() override;
    void startJob() override;
    QCoro::Task<> writeRaw(QByteArray bytes) override;

    // How long a D-Bus question, a connection attempt and one write may take before they fail.
    static constexpr std::chrono::milliseconds kBusTimeLimit{1000};
    static constexpr std::chrono::milliseconds kConnectTimeLimit{20000};
    static constexpr std::chrono::milliseconds kWriteTimeLimit{5000};

private:
    bool socketConnected() const;
    QCoro::Task<> requireBluez();
    QCoro::Task<> write(QByteArray bytes);

    QPointer<QBluetoothSocket> m_socket;
    // The job being printed: a new connection or job starts with the initialisation.
    EscPosEncoder m_encoder;
};

} // namespace selvane
