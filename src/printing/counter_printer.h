#pragma once

#include "models/counter_printer_model.h"
#include "models/order.h"
#include "models/store_profile_model.h"
#include "printing/printer_link.h"
#include "services/receipt_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace selvane {

// One print job for the counter printer as ESC/POS bytes, in pieces that the printing never splits: a
// receipt line, a feed, a cut, the drawer pulse. A piece may first report a status text, or first wait for
// the cashier to tear the paper off.
struct CounterJob {
    struct Piece {
        QByteArray bytes;
        bool isLine = false; // one line of the receipt, counted in what went out
        QString status;      // reported before the piece, when not empty
        bool pause = false;  // wait the section pause before the piece
    };
    QList<Piece> pieces;

    int lineCount() const;
    QByteArray bytes() const;

    // Both copies as the Bluetooth printing sends them: initialisation and code page once, each line, four
    // feeds after the customer copy and three after the staff copy. With a cutter each copy is cut (GS V)
    // right after its feeds; without one the feeds are followed by "Please cut/tear paper..." and the
    // section pause, as on the Bluetooth printer. Never the drawer's pulse: a receipt printed again (a
    // retry, a second copy, a reprint) must not open the drawer again.
    static CounterJob receipt(const QString &receiptText, const CounterPrinterModel &printer);

    // The cash drawer's pulse on the printer's pin (after ESC @), a job of its own that the till sends once
    // when a sale paid in cash is stored; empty when the printer has no drawer.
    static CounterJob drawer(const CounterPrinterModel &printer);

    // A test page: the lines centred, the store name large, then three feeds and a cut when there is a
    // cutter.
    static CounterJob testPage(const QList<std::pair<QString, int>> &lines,
                               const CounterPrinterModel &printer);
};

// The printer at the counter: runs jobs on the link its settings name.
class CounterPrinter
{
public:
    // Bytes per write; each is awaited until written before the next, so that a slow printer's buffer is
    // not overrun.
    static constexpr qsizetype kChunkSize = 512;
    // How long a printer that reads back has to answer a status query; one that does not answer in time is
    // printed to without further questions.
    static constexpr std::chrono::milliseconds kStatusDeadline{1000};

    // The link of the settings: the network, a device file (a path), an installed printer by name (any
    // other device text, through the print spooler), or the Bluetooth printer chosen in the settings.
    static std::unique_ptr<PrinterLink> linkFor(const CounterPrinterModel &printer,
                                                const StoreProfileModel &profile,
                                                ReceiptService receipts = ReceiptService());

    // How the receipt dialog names the printer: "Print (Network)", "Print (USB)", the installed
    // printer's name, or "Print (Bluetooth)".
    static QString actionText(const CounterPrinterModel &printer);

    // Whether the sale's payments include one by the method "Cash".
    static bool paidInCash(const QList<Payment> &payments);

    // Prints the job, after any other counter job still running. Where the printer reads back, it is asked
    // before the job whether its cover is open or its paper out, and after every chunk whether it still has
    // paper (which also tells that it received the chunk: a printer that answered before and gives no
    // answer within PrinterLink::writeDeadline() has stopped taking data). The job is done when the link
    // has closed: a network printer must have taken every byte. Fails with an Error whose message gives the
    // cause and how many receipt lines went out (where the link can tell, only those the printer
    // acknowledged): "the printer at 10.0.0.7:9100 dropped the connection; 12 of 58 lines went out".
    // Callers pass named values: GCC 12 destroys the temporaries of a co_await expression too early.
    static QCoro::Task<> print(std::unique_ptr<PrinterLink> link, CounterJob job,
                               std::function<void(const QString &)> onStatus);
};

} // namespace selvane
