/*
 * Builds the print dialog and connects each button to its outcome. Bluetooth and Cancel end the
 * dialog directly, while the two prints are handed to fireAndForget(), since a click handler
 * cannot wait for them. The dialog can therefore be closed or destroyed while a print is still
 * running.
 */
#include "screens/history/print_choice_dialog.h"

#include "services/fire_and_forget.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

namespace {

QPushButton *actionButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // A button in a QDialog is auto-default unless told otherwise, and Enter could then start a
    // print.
    button->setAutoDefault(false);
    return button;
}

// Takes its arguments by value, so the coroutine owns the text and a share of the printer even if
// the dialog is destroyed while printing. The QPointer turns null in that case, and a dialog
// already cancelled is no longer visible, so its result is not changed to accepted.
QCoro::Task<> printAndClose(QPointer<QDialog> dialog, std::shared_ptr<PlatformReceiptPrinter> printer,
                            QString text, qint64 paperSize)
{
    co_await printer->printPdf(text, paperSize);
    if (dialog && dialog->isVisible())
        dialog->accept();
}

} // namespace

PrintChoiceDialog::PrintChoiceDialog(const QString &receipt, qint64 paperSize,
                                     std::shared_ptr<PlatformReceiptPrinter> printer, QWidget *screen,
                                     QWidget *parent)
    : QDialog(parent), m_receipt(receipt), m_paperSize(paperSize), m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("printChoiceDialog"));
    setWindowTitle(tr("PRINT RECEIPT"));
    auto *column = new QVBoxLayout(this);
    // Titled in its frame and as its heading, as every dialog of the till.
    auto *title = new QLabel(tr("PRINT RECEIPT"), this);
    title->setObjectName(QStringLiteral("printChoiceTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(title);
    column->addWidget(new QLabel(tr("How would you like to print this receipt?"), this));

    auto *row = new QHBoxLayout;
    QPushButton *bluetooth = actionButton(tr("Bluetooth"), QStringLiteral("bluetoothButton"), this);
    QPushButton *system = actionButton(tr("System Print"), QStringLiteral("systemPrintButton"), this);
    row->addWidget(bluetooth);
    row->addWidget(system);
    if (const QString counter = ReceiptDialog::counterPrinterAction(); !counter.isEmpty())
        addCounterButton(row, counter, screen);
    QPushButton *cancel = actionButton(tr("Cancel"), QStringLiteral("cancelButton"), this);
    row->addWidget(cancel);
    column->addLayout(row);

    // done(2) stays distinct from QDialog's own results, 0 for rejected and 1 for accepted.
    connect(bluetooth, &QPushButton::clicked, this, [this] { done(kBluetoothChosen); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(system, &QPushButton::clicked, this, [this] {
        fireAndForget(printAndClose(QPointer<QDialog>(this), m_printer, m_receipt, m_paperSize),
                      QStringLiteral("Receipt print"));
    });
}

void PrintChoiceDialog::addCounterButton(QHBoxLayout *row, const QString &action, QWidget *screen)
{
    QPushButton *button = actionButton(action, QStringLiteral("counterPrintButton"), this);
    row->addWidget(button);
    // The screen may be destroyed before this dialog, so it is watched through a QPointer; a click
    // after it has gone hands over null.
    connect(button, &QPushButton::clicked, this, [this, screen = QPointer<QWidget>(screen)] {
        // A reprint never opens the cash drawer.
        fireAndForget(m_printer->printCounter(m_receipt, screen.data()),
                      QStringLiteral("Counter printer reprint"));
    });
}

} // namespace selvane
