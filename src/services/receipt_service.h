#pragma once

#include "models/order.h"
#include "models/store_profile_model.h"
#include "services/printing/pdf_builder.h"
#include "services/printing/print_service.h"
#include "services/printing/thermal_printer.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace selvane {

// The receipt as fixed-width text: a customer copy, a line "[SECTION_BREAK]", and a staff copy. Lines are
// composed for 32 characters, or 42 on 80 mm paper; every line ends with "\n".
//
// The receipt goes out as pages through the print service or line by line on the process-wide
// Bluetooth thermal printer. An instance only points at those platform services, so it is cheap to copy;
// its operations take what they need before their first wait, so a running print survives the instance.
class ReceiptService
{
public:
    explicit ReceiptService(ThermalPrinter &printer = ThermalPrinter::instance(),
                            PrintService &printService = PrintService::instance(),
                            PdfBuilder &pdfBuilder = PdfBuilder::instance())
        : m_printer(&printer), m_printService(&printService), m_pdfBuilder(&pdfBuilder)
    {}

    ThermalPrinter &printer() const { return *m_printer; }

    // The receipt's pages on paper of this size (58 or 80), handed to the print service as the job
    // "receipt.pdf". Ends when the print service returns; whether the person printed or cancelled is not
    // reported.
    QCoro::Task<> printReceipt(QString text, qint64 paperSize) const;

    // The same pages as a PDF document.
    QByteArray receiptPdf(const QString &text, qint64 paperSize) const;

    // Prints the sections on the thermal printer, reporting "Printing Customer Copy...", "Please cut/tear
    // paper...", "Printing Staff Copy..." and "Finishing..." through onStatus as it goes. A printer that
    // reports no open connection gets nothing, and nothing is reported.
    QCoro::Task<> printBluetooth(QString text, std::function<void(const QString &)> onStatus) const;

    // True when the printer is connected afterwards. An open connection, to whichever printer, is kept.
    QCoro::Task<bool> connectToDevice(PairedDevice device) const;

    QCoro::Task<QList<PairedDevice>> getBluetoothDevices() const;

    // The wait between the sections of a Bluetooth print, for tearing off the customer copy: 5 seconds
    // unless changed (tests shorten it).
    static std::chrono::milliseconds sectionPause();
    static void setSectionPause(std::chrono::milliseconds pause);

    // The customer and staff copies of an order: its code, customer, note, lines, amounts and payments in
    // the order paid. The order's date is the stored transaction time of a reprint; none for a sale being
    // completed now. The cashier's line shows only when a name is given. The print time is read once from
    // the clock.
    static QString generateTextReceipt(const Order &order, const StoreProfileModel &profile,
                                       const std::optional<QString> &cashierName = std::nullopt);

    // The text centred in width columns, the odd blank on the right; cut to width when longer.
    static QString padCenter(const QString &text, int width);

    // The lines of a store address typed over several lines, each as typed, without the blank ones; an
    // address without any text gives none.
    static QStringList addressLines(const QString &address);

    static int lineWidth(const StoreProfileModel &profile) { return profile.paperSize == 80 ? 42 : 32; }

private:
    ThermalPrinter *m_printer;
    PrintService *m_printService;
    PdfBuilder *m_pdfBuilder;
};

} // namespace selvane
