#pragma once

#include "printing/printer_link.h"
#include "printing/spooler_api.h"

namespace selvane {

// An installed Windows printer by name: each job is one spooler document of the data type "RAW", so the
// ESC/POS bytes reach the printer as they are, past its driver.
class SpoolerPrinterLink : public PrinterLink
{
public:
    explicit SpoolerPrinterLink(QString printerName) : m_printerName(std::move(printerName)) {}
    ~SpoolerPrinterLink() override;

    QString name() const override;
    QCoro::Task<> open() override;
    QCoro::Task<> write(QByteArray bytes) override;
    QCoro::Task<> close() override;

private:
    QString windowsError(spooler::SpoolerApi &api) const;

    QString m_printerName;
    spooler::Handle m_printer = nullptr;
    bool m_inDocument = false;
};

} // namespace selvane
