/*
 * Asks the cashier for an amount of cash and uses that dialog to make sure a shift is open before
 * selling. ensureOpenShift() returns at once when a shift is already open; otherwise it shows the
 * dialog, waits for it, and opens a shift with the amount confirmed. The typed text goes through
 * one parse() both for enabling the button and for the final value, so the two cannot disagree.
 */
#include "widgets/cash_entry_dialog.h"

#include "services/shift_service.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/error.h"
#include "utils/formatters.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

CashEntryDialog::CashEntryDialog(const QString &objectName, const QString &title, const QString &message,
                                 const QString &confirmText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto *text = new QLabel(message, this);
    text->setWordWrap(true);
    column->addWidget(text);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("cashAmountEdit"));
    m_edit->setPlaceholderText(QStringLiteral("0"));
    column->addWidget(m_edit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cashCancelButton"));
    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("cashConfirmButton"));
    // The field starts empty, which is no amount, and textChanged has not fired yet.
    m_confirm->setEnabled(false);
    for (QPushButton *b : {cancel, m_confirm}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_confirm->setEnabled(parse(t).has_value()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The amount is stored here and nowhere else, so a cancelled dialog keeps none even if a valid
    // number was typed.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_amount = parse(m_edit->text());
        if (m_amount)
            accept();
    });
    // Enter goes through the button, and click() does nothing on a disabled one, so text that is
    // no amount cannot be confirmed this way.
    connect(m_edit, &QLineEdit::returnPressed, m_confirm, &QPushButton::click);
}

std::optional<double> CashEntryDialog::parse(const QString &text)
{
    const std::optional<double> value = Formatters::parseAmount(text);
    // Zero counts as an amount, since a drawer may be empty: "0" gives 0 and enables the button,
    // while a negative value gives none.
    return value && *value >= 0 ? value : std::nullopt;
}

namespace {
void shiftError(const QString &text, QWidget *parent)
{
    auto *box =
        new QMessageBox(QMessageBox::Warning, CashEntryDialog::tr("Shift Error"),
                        CashEntryDialog::tr("An error occurred: %1").arg(text), QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("shiftErrorDialog"));
    box->setTextFormat(Qt::PlainText);
    // open() returns straight away and nobody keeps the pointer, so the box has to delete itself
    // when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
} // namespace

QCoro::Task<bool> ensureOpenShift(QWidget *parent)
{
    try {
        if (ShiftService().isOpen())
            co_return true;
    } catch (const std::exception &e) {
        shiftError(errorText(e), parent);
        co_return false;
    }
    QPointer<QWidget> self(parent);
    auto *dialog =
        new CashEntryDialog(QStringLiteral("openShiftDialog"), CashEntryDialog::tr("Open Shift"),
                            CashEntryDialog::tr("No shift is open. Count the cash in the drawer and "
                                                "enter it to open a shift."),
                            CashEntryDialog::tr("Open Shift"), parent);
    QPointer<CashEntryDialog> guard(dialog);
    co_await showDialog(dialog);
    // If the parent is destroyed during the wait, the dialog goes with it. Both guards are checked
    // before the raw pointers are used again; nothing suspends after this point, so they stay
    // valid to the end.
    if (!guard || !self)
        co_return false;
    const std::optional<double> cash = dialog->amount();
    dialog->deleteLater();
    if (!cash)
        co_return false;
    try {
        ShiftService().open(*cash);
    } catch (const std::exception &e) {
        shiftError(errorText(e), parent);
        co_return false;
    }
    Notice::show(parent, CashEntryDialog::tr("Shift opened."), Notice::Kind::Success);
    co_return true;
}

} // namespace selvane
