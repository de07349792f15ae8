#include "printing/device_printer_link.h"

#include "utils/error.h"

namespace selvane {

// No device files on this system: a USB printer is an installed printer, reached by its name through the
// print spooler.

DevicePrinterLink::~DevicePrinterLink() = default;

QString DevicePrinterLink::name() const { return QStringLiteral("the printer device ") + m_path; }

QCoro::Task<> DevicePrinterLink::open()
{
    throw Error(name() + QStringLiteral(" cannot be opened: this system has no printer device files; "
                                        "give the installed printer's name instead"));
    co_return;
}

QCoro::Task<bool> DevicePrinterLink::waitFor(int, std::chrono::milliseconds) { co_return false; }

QCoro::Task<> DevicePrinterLink::write(QByteArray)
{
    throw Error(QStringLiteral("writing to ") + name() + QStringLiteral(" failed: not open"));
    co_return;
}

QCoro::Task<std::optional<quint8>> DevicePrinterLink::ask(QByteArray, std::chrono::milliseconds)
{
    co_return std::nullopt;
}

QCoro::Task<> DevicePrinterLink::close() { co_return; }

} // namespace selvane
