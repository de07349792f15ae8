#pragma once

// A recording stand-in for the Windows print spooler: every call goes into one log, and any of them can
// be made to fail with a Windows error code.

#include "printing/spooler_api.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace selvane::test {

// Log entries: "OpenPrinterW <name>", "StartDocPrinterW <doc name> <data type>", "WritePrinter <size>",
// "EndDocPrinter", "ClosePrinter".
class FakeSpooler : public spooler::SpoolerApi
{
public:
    QStringList log;
    QByteArray written;
    QString failOn;              // a call whose name starts with this fails
    spooler::Dword error = 1801; // ERROR_INVALID_PRINTER_NAME, what GetLastError answers after a failure
    int acceptedPerWrite = -1;   // WritePrinter takes at most this many bytes (-1: all)

    bool OpenPrinterW(const std::wstring &printerName, spooler::Handle *printer) override
    {
        log << QStringLiteral("OpenPrinterW ") + QString::fromStdWString(printerName);
        *printer =
            fails(QStringLiteral("OpenPrinterW")) ? nullptr : reinterpret_cast<spooler::Handle>(&m_handle);
        return *printer != nullptr;
    }
    spooler::Dword StartDocPrinterW(spooler::Handle printer, const spooler::DocInfo1 &doc) override
    {
        check(printer);
        log << QStringLiteral("StartDocPrinterW ") + QString::fromStdWString(doc.docName) + QLatin1Char(' ') +
                   QString::fromStdWString(doc.dataType);
        return fails(QStringLiteral("StartDocPrinterW")) ? 0 : 7;
    }
    bool WritePrinter(spooler::Handle printer, const void *bytes, spooler::Dword size,
                      spooler::Dword *written) override
    {
        check(printer);
        log << QStringLiteral("WritePrinter %1").arg(size);
        const bool fail = fails(QStringLiteral("WritePrinter"));
        const spooler::Dword taken =
            fail ? 0 : (acceptedPerWrite >= 0 ? std::min<spooler::Dword>(size, acceptedPerWrite) : size);
        this->written.append(static_cast<const char *>(bytes), taken);
        *written = taken;
        return !fail;
    }
    bool EndDocPrinter(spooler::Handle printer) override
    {
        check(printer);
        log << QStringLiteral("EndDocPrinter");
        return !fails(QStringLiteral("EndDocPrinter"));
    }
    bool ClosePrinter(spooler::Handle printer) override
    {
        check(printer);
        log << QStringLiteral("ClosePrinter");
        return true;
    }
    spooler::Dword GetLastError() override { return m_lastError; }

private:
    bool fails(const QString &call)
    {
        const bool fail = !failOn.isEmpty() && call.startsWith(failOn);
        m_lastError = fail ? error : 0;
        return fail;
    }
    void check(spooler::Handle printer)
    {
        if (printer != reinterpret_cast<spooler::Handle>(&m_handle))
            log << QStringLiteral("(a call on a handle that OpenPrinterW did not give)");
    }
    int m_handle = 0;
    spooler::Dword m_lastError = 0;
};

// Installs the fake spooler for the lifetime of the guard.
struct SpoolerGuard {
    explicit SpoolerGuard(spooler::SpoolerApi &api) { spooler::SpoolerApi::setInstance(&api); }
    ~SpoolerGuard() { spooler::SpoolerApi::setInstance(nullptr); }
};

} // namespace selvane::test
