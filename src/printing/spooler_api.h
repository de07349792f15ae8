#pragma once

// The seam between the till and the Windows print spooler: the five calls that send raw bytes to an
// installed printer, with their Windows names and meanings. The Windows build implements them on
// winspool.h (spooler_api_windows.cpp); elsewhere there is no spooler and opening a printer fails with
// kErrorNotSupported. Tests install a recording fake.

#include <cstdint>
#include <string>

namespace selvane::spooler {

using Handle = void *;
using Dword = std::uint32_t;

// The fields of DOC_INFO_1W: the job's name, no output file, and the data type ("RAW": the bytes go to
// the printer as they are, past its driver).
struct DocInfo1 {
    std::wstring docName;
    std::wstring dataType;
};

constexpr Dword kErrorNotSupported = 50; // ERROR_NOT_SUPPORTED

class SpoolerApi
{
public:
    virtual ~SpoolerApi() = default;

    virtual bool OpenPrinterW(const std::wstring &printerName, Handle *printer) = 0;
    // The job's id; 0 when it did not start.
    virtual Dword StartDocPrinterW(Handle printer, const DocInfo1 &doc) = 0;
    virtual bool WritePrinter(Handle printer, const void *bytes, Dword size, Dword *written) = 0;
    virtual bool EndDocPrinter(Handle printer) = 0;
    virtual bool ClosePrinter(Handle printer) = 0;
    virtual Dword GetLastError() = 0;

    // The system's spooler, or the one a test installed; setInstance(nullptr) restores the system's.
    static SpoolerApi &instance();
    static void setInstance(SpoolerApi *api);
    // The platform's own: winspool on Windows, a spooler that opens no printer elsewhere.
    static SpoolerApi &system();
};

} // namespace selvane::spooler
