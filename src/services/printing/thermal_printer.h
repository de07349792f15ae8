#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace selvane {

// A paired Bluetooth device as the thermal printer reports it. Devices read from the paired list have
// type 0 and are not connected.
struct PairedDevice {
    std::optional<QString> name;
    std::optional<QString> address;
    int type = 0;
    bool connected = false;
};

// The Bluetooth thermal printer: one shared instance for the whole process. Every operation may fail with
// an Error, for example where the platform has no Bluetooth service at all.
class ThermalPrinter
{
public:
    // Size codes of printLine.
    static constexpr int kNormalSize = 0;
    static constexpr int kTallSize = 1;  // double height, same width: a full line still fits
    static constexpr int kLargeSize = 2; // double height and width, for titles
    // Alignment codes of printLine.
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 1;
    static constexpr int kAlignRight = 2;

    virtual ~ThermalPrinter() = default;

    // True when a printer connection is open.
    virtual QCoro::Task<bool> isConnected() = 0;
    // The paired devices, in the order the platform lists them.
    virtual QCoro::Task<QList<PairedDevice>> pairedDevices() = 0;
    // Opens a connection to the device; true when it is open afterwards.
    virtual QCoro::Task<bool> connectTo(PairedDevice device) = 0;
    // Prints one text line as one printer line.
    virtual QCoro::Task<> printLine(QString text, int size, int alignment) = 0;
    // Feeds one empty line.
    virtual QCoro::Task<> lineFeed() = 0;
    // The lines that follow are one print job: the printer is initialised once, before the first of them.
    virtual void startJob() {}
    // Bytes as they are, for a printer used as the counter printer (cuts, the cash drawer). A printer
    // that cannot take them fails with an Error.
    virtual QCoro::Task<> writeRaw(QByteArray bytes);

    // The process-wide printer. Until the application installs its own, every call fails with an Error
    // saying that this platform offers no Bluetooth printing. setInstance(nullptr) restores that; the
    // caller keeps ownership.
    static ThermalPrinter &instance();
    static void setInstance(ThermalPrinter *printer);
};

} // namespace selvane
