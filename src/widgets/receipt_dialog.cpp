/*
 * Shows a receipt's text and offers up to three ways to print it. Each print button hands a
 * coroutine to fireAndForget(), and the printing itself is done by ReceiptPrinter. The coroutines
 * differ in how they end: a PDF print accepts the dialog, a counter print shows a notice in it,
 * and a Bluetooth print leaves it as it is. Each then emits printFinished if the dialog still
 * exists.
 */
#include "widgets/receipt_dialog.h"

#include "printing/counter_printer.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/receipt_printer.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

namespace {

// The parameters are taken by value because the coroutine outlives the call that started it: the
// text is a copy, the printer is shared, and the dialog is a guarded pointer tested again after
// the wait. A failed print is logged and leaves the dialog open, but still emits printFinished.
QCoro::Task<> runPrint(QPointer<ReceiptDialog> dialog, std::shared_ptr<ReceiptPrinter> printer, QString text,
                       qint64 paperSize)
{
    try {
        co_await printer->printPdf(text, paperSize);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Printing the receipt failed: ") + errorText(e));
        if (dialog)
            Q_EMIT dialog->printFinished();
        co_return;
    }
    if (dialog) {
        // A dialog closed during the print has already given its result; accepting it now would
        // emit finished a second time.
        if (dialog->isVisible())
            dialog->accept();
        Q_EMIT dialog->printFinished();
    }
}

QCoro::Task<> runCounter(QPointer<ReceiptDialog> dialog, std::shared_ptr<ReceiptPrinter> printer,
                         QString text, QPointer<QWidget> screen)
{
    // False brings no notice, yet printFinished follows either way. The screen is passed as null
    // if it has been destroyed by now.
    const bool sent = co_await printer->printCounter(text, screen.data());
    if (dialog) {
        if (sent)
            dialog->showSent();
        Q_EMIT dialog->printFinished();
    }
}

QCoro::Task<> runBluetooth(QPointer<ReceiptDialog> dialog, std::shared_ptr<ReceiptPrinter> printer,
                           QString text, QPointer<QWidget> screen)
{
    co_await printer->printBluetooth(text, screen.data());
    if (dialog)
        Q_EMIT dialog->printFinished();
}

} // namespace

ReceiptDialog::ReceiptDialog(const QString &receiptText, qint64 paperSize,
                             std::shared_ptr<ReceiptPrinter> printer, QWidget *screen, QWidget *parent)
    : QDialog(parent), m_text(receiptText), m_paperSize(paperSize), m_printer(std::move(printer)),
      m_screen(screen)
{
    setObjectName(QStringLiteral("receiptDialog"));
    setWindowTitle(tr("RECEIPT"));
    auto *column = new QVBoxLayout(this);
    auto *title = m_title = new QLabel(tr("RECEIPT"), this);
    title->setObjectName(QStringLiteral("receiptTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("receiptIcon"));
    icon->setPixmap(icons::pixmap(IconKind::Receipt, palette().color(QPalette::WindowText), 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto *body = new QPlainTextEdit(this);
    body->setObjectName(QStringLiteral("receiptText"));
    body->setReadOnly(true);
    body->setLineWrapMode(QPlainTextEdit::NoWrap);
    body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->setPlainText(displayText(receiptText));
    column->addWidget(body, 1);

    m_sent = new QLabel(this);
    m_sent->setObjectName(QStringLiteral("printSentNotice"));
    m_sent->setAlignment(Qt::AlignCenter);
    m_sent->setWordWrap(true);
    // A child label does not paint its own background by default; without this the success colour
    // set below would not show.
    m_sent->setAutoFillBackground(true);
    QPalette green = m_sent->palette();
    green.setColor(QPalette::Window, Notice::colorFor(Notice::Kind::Success));
    green.setColor(QPalette::WindowText, currentTheme().onPrimary);
    m_sent->setPalette(green);
    m_sent->setContentsMargins(8, 6, 8, 6);
    m_sent->hide();
    column->addWidget(m_sent);

    auto *buttons = new QHBoxLayout;
    auto *bluetooth = new QPushButton(tr("Bluetooth"), this);
    bluetooth->setObjectName(QStringLiteral("bluetoothButton"));
    m_print = new QPushButton(tr("Print"), this);
    m_print->setObjectName(QStringLiteral("printButton"));
    auto *done = m_done = new QPushButton(tr("Selesai"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    // Push buttons in a QDialog are auto-default, so Enter could press one. It is switched off for
    // every button here, so that Enter neither prints nor closes.
    for (QPushButton *b : {bluetooth, m_print}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Read once, while the dialog is built: with an empty text there is no counter button at all.
    if (const QString counter = counterPrinterAction(); !counter.isEmpty()) {
        auto *counterButton = new QPushButton(counter, this);
        counterButton->setObjectName(QStringLiteral("counterPrintButton"));
        counterButton->setAutoDefault(false);
        buttons->addWidget(counterButton);
        connect(counterButton, &QPushButton::clicked, this, &ReceiptDialog::printCounter);
    }
    done->setAutoDefault(false);
    buttons->addWidget(done);
    column->addLayout(buttons);
    connect(bluetooth, &QPushButton::clicked, this, &ReceiptDialog::printBluetooth);
    connect(m_print, &QPushButton::clicked, this, &ReceiptDialog::print);
    // Closing this way gives Rejected, while a completed PDF print gives Accepted.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 600);
}

// Reuses the dialog for a report. The last button's object name changes along with its text, so a
// lookup by "doneButton" finds nothing afterwards.
void ReceiptDialog::setReportTitle(const QString &title)
{
    setWindowTitle(title);
    m_title->setText(title);
    m_done->setText(tr("Close"));
    m_done->setObjectName(QStringLiteral("closeButton"));
}

QString ReceiptDialog::displayText(const QString &receiptText)
{
    QString shown = receiptText;
    // "A[SECTION_BREAK]B" is shown as A, a line of 48 equals signs, and B. Only this copy changes:
    // the printers are given m_text, which keeps the marker.
    shown.replace(QStringLiteral("[SECTION_BREAK]"), QStringLiteral("\n") + QString(48, u'=') + u'\n');
    return shown;
}

void ReceiptDialog::showSent()
{
    m_sent->setText(tr("Struk terkirim ke printer."));
    m_sent->show();
}

void ReceiptDialog::print()
{
    fireAndForget(runPrint(this, m_printer, m_text, m_paperSize), QStringLiteral("Receipt print"));
}

QString ReceiptDialog::counterPrinterAction()
{
    // Unreadable settings are logged and treated like an empty action text, so the receipt still
    // opens with its other buttons.
    try {
        return CounterPrinter::actionText(DatabaseService().getCounterPrinter());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("The counter printer's settings cannot be read: ") + errorText(e));
        return {};
    }
}

void ReceiptDialog::printCounter()
{
    fireAndForget(runCounter(this, m_printer, m_text, m_screen),
                  QStringLiteral("Counter printer receipt print"));
}

void ReceiptDialog::printBluetooth()
{
    // The dialog closes before the print starts. runBluetooth() does not need it to be visible,
    // only to exist, for printFinished to be emitted.
    if (m_closesBeforeBluetooth)
        reject();
    fireAndForget(runBluetooth(this, m_printer, m_text, m_screen), QStringLiteral("Bluetooth receipt print"));
}

} // namespace selvane
