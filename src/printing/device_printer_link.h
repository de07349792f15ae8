#pragma once

#include "printing/printer_link.h"

namespace selvane {

// A printer behind a device file, such as a USB printer at /dev/usb/lp0 (or a serial line). Only a
// character device is a printer: a plain file would be overwritten and the print reported as done.
class DevicePrinterLink : public PrinterLink
{
public:
    explicit DevicePrinterLink(QString path) : m_path(std::move(path)) {}
    ~DevicePrinterLink() override;

    // What is wrong with `path` as a printer's device, or nothing: an existing file, folder, pipe or block
    // device is none. A path that does not exist passes (the printer may be unplugged); opening it tells.
    static QString problem(const QString &path);

    QString name() const override;
    QCoro::Task<> open() override;
    QCoro::Task<> write(QByteArray bytes) override;
    bool readsBack() const override { return m_readsBack; }
    QCoro::Task<std::optional<quint8>> ask(QByteArray query, std::chrono::milliseconds deadline) override;
    QCoro::Task<> close() override;

private:
    QCoro::Task<bool> waitFor(int type, std::chrono::milliseconds deadline);

    QString m_path;
    int m_fd = -1;
    bool m_readsBack = false;
};

} // namespace selvane
