#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QHBoxLayout;

namespace selvane {

class PlatformReceiptPrinter;

// "PRINT RECEIPT": how to print a stored order's receipt again. "System Print" prints it as a PDF and closes
// the dialog once printed; "Bluetooth" closes it with kBluetoothChosen, for the caller to run the Bluetooth
// printer choice; the counter printer, when one is set up, prints there (never opening the cash drawer)
// and keeps the dialog open; "Cancel" rejects it.
class PrintChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's result for "Bluetooth" (apart from accepted, which a finished system print gives).
    static constexpr int kBluetoothChosen = 2;

    // `paperSize` is the store profile's paper size the receipt was laid out for; `screen` is handed to
    // the counter printer for its messages.
    PrintChoiceDialog(const QString &receipt, qint64 paperSize,
                      std::shared_ptr<PlatformReceiptPrinter> printer, QWidget *screen,
                      QWidget *parent = nullptr);

private:
    void addCounterButton(QHBoxLayout *row, const QString &action, QWidget *screen);

    QString m_receipt;
    qint64 m_paperSize;
    // Shared: a print keeps it alive after the dialog goes.
    std::shared_ptr<PlatformReceiptPrinter> m_printer;
};

} // namespace selvane
