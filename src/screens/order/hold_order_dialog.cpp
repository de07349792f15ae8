#include "screens/order/hold_order_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

HoldOrderDialog::HoldOrderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("holdOrderDialog"));
    setWindowTitle(tr("Hold Order"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Customer Name *"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("holdCustomerNameEdit"));
    column->addWidget(m_name);
    column->addWidget(new QLabel(tr("Note (Optional)"), this));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("holdNoteEdit"));
    column->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new QPushButton(tr("Save Pending"), this);
    save->setObjectName(QStringLiteral("savePendingButton"));
    // No button is the dialog's default, so Enter never presses "Cancel" and drops the order the cashier
    // meant to keep: Enter in the name goes on to the note, Enter in the note saves as "Save Pending" does.
    for (QPushButton *b : {cancel, save}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        m_entry = Entry{m_name->text().trimmed(), m_note->text().trimmed()};
        accept();
    });
    connect(m_name, &QLineEdit::returnPressed, m_note, [this] { m_note->setFocus(); });
    connect(m_note, &QLineEdit::returnPressed, save, &QPushButton::click);
}

} // namespace selvane
