#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace selvane {

class ReceiptPrinter;

// Shows a finished receipt and lets the cashier print it. "Print" closes the dialog once printing has
// returned (a failure leaves it open and goes to the log); "Bluetooth" keeps it open so the cashier can
// print again or the other way; "Selesai" closes it. When a counter printer is set up, a third action
// named after it ("Print (Network)", an installed printer's name) prints there and keeps the dialog open,
// telling the cashier in green once the receipt went out.
class ReceiptDialog : public QDialog
{
    Q_OBJECT

public:
    // `paperSize` is the store profile's paper size the text was laid out for. `screen` is handed to the
    // Bluetooth printing for its messages.
    ReceiptDialog(const QString &receiptText, qint64 paperSize, std::shared_ptr<ReceiptPrinter> printer,
                  QWidget *screen, QWidget *parent = nullptr);

    // The receipt as shown: each "[SECTION_BREAK]" line becomes a line of 48 "=".
    static QString displayText(const QString &receiptText);

    // The name of the counter printer's action, or empty when none is set up.
    static QString counterPrinterAction();

    // "Bluetooth" closes the dialog (rejected) before the printer choice opens, for a caller whose
    // receipt is a one-time preview.
    void setClosesBeforeBluetooth(bool closes) { m_closesBeforeBluetooth = closes; }
    // Shows a text that is no receipt (a shift report): its own title, and "Close" in place of "Selesai".
    void setReportTitle(const QString &title);

    // Says in the dialog, in green, that the receipt went out to the printer.
    void showSent();

Q_SIGNALS:
    // A print started from the dialog has ended (printed, failed or handed over to the Bluetooth flow).
    void printFinished();

private:
    void print();
    void printBluetooth();
    void printCounter();

    QString m_text;
    qint64 m_paperSize;
    std::shared_ptr<ReceiptPrinter> m_printer; // shared: a print keeps it alive after the dialog goes
    QPointer<QWidget> m_screen;
    QPushButton *m_print;
    QPushButton *m_done;
    QLabel *m_sent;
    QLabel *m_title;
    bool m_closesBeforeBluetooth = false;
};

} // namespace selvane
