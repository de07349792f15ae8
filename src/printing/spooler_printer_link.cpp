/*
 * Sends a job to an installed printer as one spooler document. open() gets a printer handle and
 * starts the document, write() passes bytes into it, and close() ends it and releases the handle;
 * m_printer and m_inDocument record what is still to be undone. A failed open, write or end of the
 * document is thrown as an Error naming the printer.
 */
#include "printing/spooler_printer_link.h"

#include "utils/error.h"

#include <QCoreApplication>

namespace selvane {

// Ends and releases what a job left behind when it never reached close(). After close() both
// fields are clear and nothing is called.
SpoolerPrinterLink::~SpoolerPrinterLink()
{
    spooler::SpoolerApi &api = spooler::SpoolerApi::instance();
    if (m_inDocument)
        api.EndDocPrinter(m_printer);
    if (m_printer)
        api.ClosePrinter(m_printer);
}

QString SpoolerPrinterLink::name() const
{
    return QStringLiteral("the printer \"") + m_printerName + QLatin1Char('"');
}

QString SpoolerPrinterLink::windowsError(spooler::SpoolerApi &api) const
{
    const spooler::Dword code = api.GetLastError();
    if (code == spooler::kErrorNotSupported)
        return QCoreApplication::translate(
            "PrinterLink", " (installed printers are reached through the Windows print spooler only)");
    return QCoreApplication::translate("PrinterLink", " (Windows error %1)").arg(code);
}

QCoro::Task<> SpoolerPrinterLink::open()
{
    spooler::SpoolerApi &api = spooler::SpoolerApi::instance();
    spooler::Handle printer = nullptr;
    if (!api.OpenPrinterW(m_printerName.toStdWString(), &printer) || !printer)
        throw Error(QCoreApplication::translate("PrinterLink", "%1 cannot be opened%2")
                        .arg(name(), windowsError(api)));
    m_printer = printer;
    const spooler::DocInfo1 doc{L"Selvane receipt", L"RAW"};
    if (api.StartDocPrinterW(m_printer, doc) == 0) {
        // Read before ClosePrinter(), which could replace the error code. m_printer is then
        // cleared so that the destructor does not close it again.
        const QString why = windowsError(api);
        api.ClosePrinter(m_printer);
        m_printer = nullptr;
        throw Error(
            QCoreApplication::translate("PrinterLink", "%1 did not start a print job%2").arg(name(), why));
    }
    m_inDocument = true;
    co_return;
}

QCoro::Task<> SpoolerPrinterLink::write(QByteArray bytes)
{
    spooler::SpoolerApi &api = spooler::SpoolerApi::instance();
    spooler::Dword written = 0;
    if (!api.WritePrinter(m_printer, bytes.constData(), spooler::Dword(bytes.size()), &written) ||
        written != spooler::Dword(bytes.size()))
        throw Error(QCoreApplication::translate("PrinterLink", "%1 did not take the job%2")
                        .arg(name(), windowsError(api)));
    co_return;
}

QCoro::Task<> SpoolerPrinterLink::close()
{
    spooler::SpoolerApi &api = spooler::SpoolerApi::instance();
    bool ended = true;
    if (m_inDocument) {
        // Cleared first, so that the destructor does not end the document again if this fails.
        m_inDocument = false;
        ended = api.EndDocPrinter(m_printer);
    }
    const QString why = ended ? QString() : windowsError(api);
    if (m_printer) {
        api.ClosePrinter(m_printer);
        m_printer = nullptr;
    }
    // Thrown last, once the handle has been released.
    if (!ended)
        throw Error(
            QCoreApplication::translate("PrinterLink", "%1 did not finish the print job%2").arg(name(), why));
    co_return;
}

} // namespace selvane
