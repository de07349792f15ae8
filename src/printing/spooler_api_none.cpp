#include "printing/spooler_api.h"

namespace selvane::spooler {

namespace {
// No print spooler on this system: no installed printer can be opened.
class NoSpooler : public SpoolerApi
{
public:
    bool OpenPrinterW(const std::wstring &, Handle *printer) override
    {
        *printer = nullptr;
        return false;
    }
    Dword StartDocPrinterW(Handle, const DocInfo1 &) override { return 0; }
    bool WritePrinter(Handle, const void *, Dword, Dword *written) override
    {
        *written = 0;
        return false;
    }
    bool EndDocPrinter(Handle) override { return false; }
    bool ClosePrinter(Handle) override { return false; }
    Dword GetLastError() override { return kErrorNotSupported; }
};
} // namespace

SpoolerApi &SpoolerApi::system()
{
    static NoSpooler none;
    return none;
}

} // namespace selvane::spooler
