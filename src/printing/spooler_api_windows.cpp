/*
 * Forwards each spooler call to the Windows function of the same name, turning the portable types
 * into the Windows ones and BOOL results into bool.
 */
#include "printing/spooler_api.h"

#include <windows.h>
#include <winspool.h>

namespace selvane::spooler {

namespace {
class WinSpooler : public SpoolerApi
{
public:
    bool OpenPrinterW(const std::wstring &printerName, Handle *printer) override
    {
        HANDLE handle = nullptr;
        // The leading :: reaches the Windows function, as the bare name would find this method.
        // The null asks for the printer's default settings.
        const BOOL ok = ::OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &handle, nullptr);
        *printer = handle;
        return ok != FALSE;
    }
    Dword StartDocPrinterW(Handle printer, const DocInfo1 &doc) override
    {
        // The 1 passed below says that the pointer is to a DOC_INFO_1W, whose strings point into
        // doc.
        DOC_INFO_1W info{};
        info.pDocName = const_cast<LPWSTR>(doc.docName.c_str());
        info.pOutputFile = nullptr;
        info.pDatatype = const_cast<LPWSTR>(doc.dataType.c_str());
        return ::StartDocPrinterW(static_cast<HANDLE>(printer), 1, reinterpret_cast<LPBYTE>(&info));
    }
    bool WritePrinter(Handle printer, const void *bytes, Dword size, Dword *written) override
    {
        // A separate DWORD, because it is an unsigned long and its pointer does not convert from
        // Dword's.
        DWORD done = 0;
        const BOOL ok = ::WritePrinter(static_cast<HANDLE>(printer), const_cast<void *>(bytes), size, &done);
        *written = done;
        return ok != FALSE;
    }
    bool EndDocPrinter(Handle printer) override
    {
        return ::EndDocPrinter(static_cast<HANDLE>(printer)) != FALSE;
    }
    bool ClosePrinter(Handle printer) override
    {
        return ::ClosePrinter(static_cast<HANDLE>(printer)) != FALSE;
    }
    Dword GetLastError() override { return ::GetLastError(); }
};
} // namespace

SpoolerApi &SpoolerApi::system()
{
    static WinSpooler spooler;
    return spooler;
}

} // namespace selvane::spooler
