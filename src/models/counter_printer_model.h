#pragma once

#include <QString>

namespace selvane {

// The printer at the counter: a raw ESC/POS printer reached over the network, through a USB device file
// (or, on Windows, an installed printer by name), or the Bluetooth printer chosen in the settings. Kept in
// the till's own table `counter_printer`, one row; the store profile and the server know nothing of it.
struct CounterPrinterModel {
    enum class Kind { None, Network, Usb, Bluetooth };
    enum class Drawer { None, Pin2, Pin5 };

    static constexpr int kDefaultPort = 9100;
    static constexpr int kDefaultPulseMs = 100;

    Kind kind = Kind::None;
    QString host;
    int port = kDefaultPort;
    // A device file ("/dev/usb/lp0") or, for any text that is not a path, the name of an installed printer
    // that the system's print spooler takes raw bytes for.
    QString device;
    bool cutter = true;
    Drawer drawer = Drawer::None;
    int pulseMs = kDefaultPulseMs;
    QString codePage = QStringLiteral("PC850"); // "PC850" or "PC858"

    bool isSet() const { return kind != Kind::None; }

    // Stored names of the kinds and drawer pins.
    static QString kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Network: return QStringLiteral("network");
        case Kind::Usb: return QStringLiteral("usb");
        case Kind::Bluetooth: return QStringLiteral("bluetooth");
        case Kind::None: break;
        }
        return QStringLiteral("none");
    }
    static Kind kindFromName(const QString &name)
    {
        for (Kind k : {Kind::Network, Kind::Usb, Kind::Bluetooth})
            if (kindName(k) == name)
                return k;
        return Kind::None;
    }
    static QString drawerName(Drawer drawer)
    {
        return drawer == Drawer::Pin2   ? QStringLiteral("pin2")
               : drawer == Drawer::Pin5 ? QStringLiteral("pin5")
                                        : QStringLiteral("none");
    }
    static Drawer drawerFromName(const QString &name)
    {
        return name == QLatin1String("pin2")   ? Drawer::Pin2
               : name == QLatin1String("pin5") ? Drawer::Pin5
                                               : Drawer::None;
    }
};

} // namespace selvane
