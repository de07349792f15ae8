/*
 * Takes a cart to a finished sale: customer name, note, order discount and one or more payments.
 * Added payments live in m_state, while the discount is written to the cart as soon as it is
 * chosen. After a change, refresh() derives the labels, the visible rows and the state of the
 * complete button from the cart and m_state; focusNextStep() then relies on that outcome.
 * complete() stores the result before it accepts the dialog.
 */
#include "widgets/checkout_dialog.h"

#include "models/order.h"
#include "ui/icons.h"
#include "ui/theme_service.h"
#include "utils/formatters.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace selvane {

namespace {

// Amounts are doubles, so sums may miss zero by a rounding rest. A balance of up to 0.01 counts as
// settled: with 0.004 left, the entry row is hidden and the order can be completed.
constexpr double kPaidTolerance = 0.01;

// QLabel guesses the format by default and would render markup found in a text such as a payment
// method's name; plain text shows it literally.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A row "label ........ value"; the value label is returned through `value`.
QWidget *amountRow(const QString &label, const QString &valueName, QLabel **value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(label, row));
    layout->addStretch(1);
    *value = plainLabel(QString(), row);
    (*value)->setObjectName(valueName);
    layout->addWidget(*value);
    return row;
}

} // namespace

CheckoutDialog::CheckoutDialog(CartService &cart, QList<DiscountRef> discounts,
                               QList<PaymentType> paymentTypes,
                               const std::optional<QString> &initialCustomerName,
                               const std::optional<QString> &initialNote, QWidget *parent)
    : QDialog(parent), m_cart(cart), m_discounts(std::move(discounts))
{
    setObjectName(QStringLiteral("checkoutDialog"));
    setWindowTitle(tr("Complete Order"));
    for (const PaymentType &type : paymentTypes)
        m_methods << type.name;
    // At least one method must exist, as the next step takes the first. The word is left
    // untranslated because addPayment() compares the method with this same literal.
    if (m_methods.isEmpty())
        m_methods << QStringLiteral("Cash");
    // Filling the combo box later shows its first entry without emitting activated, so the
    // matching state is set by hand.
    m_state.selectedMethod = m_methods.first();

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    addOrderFields(column, content, initialCustomerName, initialNote);
    addSummary(column, content);
    column->addWidget(buildPaymentsBox(content));
    column->addWidget(buildEntryRow(content));
    column->addStretch(1);
    outer->addLayout(buildButtons());

    resize(420, 560);
    // Must come after all the builders: it writes to labels, rows and buttons that they create.
    refresh();
    // The cashier starts with the customer's name.
    m_name->setFocus();
}

void CheckoutDialog::addOrderFields(QVBoxLayout *column, QWidget *content,
                                    const std::optional<QString> &initialCustomerName,
                                    const std::optional<QString> &initialNote)
{
    column->addWidget(plainLabel(tr("Customer Name *"), content));
    m_name = new QLineEdit(initialCustomerName.value_or(QString()), content);
    m_name->setObjectName(QStringLiteral("customerNameEdit"));
    m_name->addAction(icons::icon(IconKind::Person, currentTheme().muted, 20), QLineEdit::LeadingPosition);
    column->addWidget(m_name);
    // Connected after the initial name is already in the field. Setting the name later would run
    // refresh() while the summary labels and buttons do not exist yet.
    connect(m_name, &QLineEdit::textChanged, this, &CheckoutDialog::refresh);

    column->addWidget(plainLabel(tr("Order Note (Optional)"), content));
    m_note = new QLineEdit(initialNote.value_or(QString()), content);
    m_note->setObjectName(QStringLiteral("orderNoteEdit"));
    column->addWidget(m_note);

    column->addWidget(plainLabel(tr("Applied Discount"), content));
    m_discount = new QComboBox(content);
    m_discount->setObjectName(QStringLiteral("appliedDiscountCombo"));
    m_discount->addItem(tr("No Discount"));
    for (const DiscountRef &d : std::as_const(m_discounts))
        m_discount->addItem(d->name + QStringLiteral(" (") + Formatters::formatPercent(d->percentage) +
                            QStringLiteral("%)"));
    // The entry shown is the cart's own order discount, matched by identity; one that is not in the list
    // (rebuilt from a held order) shows no entry.
    int shown = -1;
    // Index 0 is "No Discount", so entry i of the list sits at i + 1. With two discounts and the
    // second one in the cart, the loop ends with 2; -1 leaves the box blank.
    if (!m_cart.orderDiscount)
        shown = 0;
    for (qsizetype i = 0; i < m_discounts.size(); ++i)
        if (m_discounts.at(i) == m_cart.orderDiscount)
            shown = int(i) + 1;
    m_discount->setCurrentIndex(shown);
    // Only the cashier's own choice writes the cart: filling or setting the box programmatically must not
    // drop an order discount already there.
    connect(m_discount, &QComboBox::activated, this, &CheckoutDialog::chooseDiscount);
    column->addWidget(m_discount);
}

void CheckoutDialog::addSummary(QVBoxLayout *column, QWidget *content)
{
    column->addWidget(
        amountRow(tr("Total Order"), QStringLiteral("totalOrderValue"), &m_totalOrder, content));
    column->addWidget(amountRow(tr("Discount"), QStringLiteral("discountValue"), &m_discountValue, content));
    column->addWidget(
        amountRow(tr("Remaining Balance"), QStringLiteral("remainingValue"), &m_remaining, content));
    m_returnRow = amountRow(tr("Return"), QStringLiteral("returnValue"), &m_return, content);
    // The value label inside has its own name; this one is for the whole row, which refresh()
    // shows or hides together with its caption.
    m_returnRow->setObjectName(QStringLiteral("returnRow"));
    column->addWidget(m_returnRow);
    column->addWidget(divider(content));
}

QWidget *CheckoutDialog::buildPaymentsBox(QWidget *content)
{
    m_paymentsBox = new QWidget(content);
    m_paymentsBox->setObjectName(QStringLiteral("paymentsBox"));
    auto *paymentsColumn = new QVBoxLayout(m_paymentsBox);
    paymentsColumn->setContentsMargins(0, 0, 0, 0);
    auto *heading = plainLabel(tr("Payments Added:"), m_paymentsBox);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    paymentsColumn->addWidget(heading);
    // The payment rows get a layout of their own, so rebuildPaymentRows() can empty it without
    // touching the heading above or the divider below.
    m_paymentRows = new QVBoxLayout;
    paymentsColumn->addLayout(m_paymentRows);
    paymentsColumn->addWidget(divider(m_paymentsBox));
    return m_paymentsBox;
}

QWidget *CheckoutDialog::buildEntryRow(QWidget *content)
{
    m_entryRow = new QWidget(content);
    m_entryRow->setObjectName(QStringLiteral("paymentEntryRow"));
    auto *entry = new QHBoxLayout(m_entryRow);
    entry->setContentsMargins(0, 0, 0, 0);
    auto *methodColumn = new QVBoxLayout;
    methodColumn->addWidget(plainLabel(tr("Method"), m_entryRow));
    m_method = new QComboBox(m_entryRow);
    m_method->setObjectName(QStringLiteral("methodCombo"));
    m_method->addItems(m_methods);
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_methods.size())
            m_state.selectedMethod = m_methods.at(index);
    });
    methodColumn->addWidget(m_method);
    entry->addLayout(methodColumn, 1);
    auto *amountColumn = new QVBoxLayout;
    amountColumn->addWidget(plainLabel(tr("Amount"), m_entryRow));
    auto *amountLine = new QHBoxLayout;
    m_amount = new QLineEdit(m_entryRow);
    m_amount->setObjectName(QStringLiteral("amountEdit"));
    // This only suggests a keyboard to the input method. Other text can still be typed or pasted,
    // and parseAmount() does the real check.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountLine->addWidget(m_amount, 1);
    m_add = new QToolButton(m_entryRow);
    m_add->setObjectName(QStringLiteral("addPaymentButton"));
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(tr("Add payment"));
    connect(m_add, &QToolButton::clicked, this, &CheckoutDialog::addPayment);
    amountLine->addWidget(m_add);
    amountColumn->addLayout(amountLine);
    entry->addLayout(amountColumn, 1);
    return m_entryRow;
}

QHBoxLayout *CheckoutDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_complete = new QPushButton(tr("Complete Transaction"), this);
    m_complete->setObjectName(QStringLiteral("completeButton"));
    // Enter in a field must not press a button of the dialog.
    for (QPushButton *b : {m_cancel, m_complete}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_complete, &QPushButton::clicked, this, &CheckoutDialog::complete);
    return buttons;
}

std::optional<double> CheckoutDialog::parseAmount(const QString &text)
{
    const std::optional<double> value = Formatters::parseAmount(text);
    // Unlike the cash entry dialog, zero is refused here, as a payment of nothing has no meaning.
    // The negated comparison also refuses a NaN, for which every ordering test is false.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

// Drops the row ids, which serve the dialog alone, and keeps the order in which the payments were
// added.
QList<Payment> CheckoutDialog::typedPayments() const
{
    QList<Payment> payments;
    payments.reserve(m_state.payments.size());
    for (const PaymentEntry &p : m_state.payments)
        payments << Payment{p.method, p.amount};
    return payments;
}

// Positive while money is due, negative once cash exceeds the total: a total of 50000 with 80000
// paid gives -30000. Callers clamp or compare it as they need.
double CheckoutDialog::remaining() const
{
    double paid = 0.0;
    for (const PaymentEntry &p : m_state.payments)
        paid += p.amount;
    return m_cart.total() - paid;
}

double CheckoutDialog::change() const { return cashChange(typedPayments(), m_cart.total()); }

void CheckoutDialog::addPayment()
{
    std::optional<double> amount = parseAmount(m_amount->text());
    if (!amount)
        return;
    // Only cash is handed back: any other method pays at most what is still due, so the day's payments
    // never exceed its sales.
    if (m_state.selectedMethod != QLatin1String("Cash"))
        amount = std::min(*amount, remaining());
    // parseAmount() has already refused zero and less, so this catches the cap above: when nothing
    // is due, the capped amount is zero or negative and no payment is added. For example, 80000
    // typed by card against 50000 due is recorded as 50000, while in cash it stays 80000 and the
    // excess becomes change.
    if (!(*amount > 0))
        return;
    // Ids count upwards and are not reused after a removal, so a row's button cannot come to mean
    // a different payment.
    m_state.payments.append(PaymentEntry{m_state.nextId++, m_state.selectedMethod, *amount});
    m_amount->clear();
    rebuildPaymentRows();
    // Has to run before focusNextStep(), which looks at the visibility and enabled state set here.
    refresh();
    focusNextStep();
}

void CheckoutDialog::removePayment(int entryId)
{
    // The search goes by id because positions shift when an earlier payment is removed. An id that
    // is not found leaves the list as it was.
    for (qsizetype i = 0; i < m_state.payments.size(); ++i) {
        if (m_state.payments.at(i).id == entryId) {
            m_state.payments.removeAt(i);
            break;
        }
    }
    rebuildPaymentRows();
    refresh();
    focusNextStep();
}

// isVisibleTo() asks whether the row would show once the dialog does, so the answer is right even
// before the dialog is on screen. The last branch is reached when the balance is settled but
// completing is still barred, as with a blank name.
void CheckoutDialog::focusNextStep()
{
    // The next thing to do, never "Cancel": a keyboard that went on from the add button would otherwise
    // land there and throw the checkout away.
    if (m_entryRow->isVisibleTo(this))
        m_amount->setFocus();
    else if (m_complete->isEnabled())
        m_complete->setFocus();
    else
        m_name->setFocus();
}

// Index 3 in the box means m_discounts[2], and 0 clears the discount. Payments already added stay;
// the refresh reweighs them against the new total, so the entry row comes back if clearing a
// discount leaves something due.
void CheckoutDialog::chooseDiscount(int index)
{
    if (index <= 0)
        m_cart.orderDiscount = nullptr;
    else if (index - 1 < m_discounts.size())
        m_cart.orderDiscount = m_discounts.at(index - 1);
    refresh();
}

void CheckoutDialog::complete()
{
    // The flag stops a second run while the dialog is closing, and the button test keeps the
    // payment and name rules of refresh() in force.
    if (m_state.isProcessing || !m_complete->isEnabled())
        return;
    m_state.isProcessing = true;
    // Filled before accept(), since whoever waits for the dialog may read the result as soon as it
    // finishes.
    m_state.result = Result{m_name->text().trimmed(), typedPayments(), m_note->text().trimmed()};
    refresh();
    accept();
}

void CheckoutDialog::keyPressEvent(QKeyEvent *event)
{
    // Confirming a field from the keyboard does nothing here; only Escape keeps its meaning.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event ends it here; passed on, QDialog would look for a default button to
        // press.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CheckoutDialog::rebuildPaymentRows()
{
    // takeAt() hands over the item, and the layout no longer owns it. Deleting the item does not
    // delete its widget, so the two are disposed of separately.
    while (QLayoutItem *item = m_paymentRows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Its remove button may be the sender of the click being handled: detach now, delete later.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    for (const PaymentEntry &p : std::as_const(m_state.payments)) {
        auto *row = new QWidget(m_paymentsBox);
        row->setObjectName(QStringLiteral("paymentRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removePaymentButton"));
        remove->setText(QStringLiteral("\u2212"));
        remove->setToolTip(tr("Remove payment"));
        remove->setProperty("kind", QStringLiteral("dangerText"));
        // The lambda outlives this loop, so it captures a copy of the id and not the reference p,
        // which refers into a list that changes with each payment.
        const int id = p.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { removePayment(id); });
        layout->addWidget(remove);
        layout->addWidget(plainLabel(p.method, row));
        layout->addStretch(1);
        auto *amount = plainLabel(Formatters::formatPrice(p.amount), row);
        amount->setObjectName(QStringLiteral("paymentAmount"));
        layout->addWidget(amount);
        m_paymentRows->addWidget(row);
    }
}

void CheckoutDialog::refresh()
{
    const double total = m_cart.total();
    const double left = remaining();
    m_totalOrder->setText(Formatters::formatPrice(m_cart.totalNoDiscount()));
    m_discountValue->setText(Formatters::formatPrice(m_cart.discountAmount()));
    // An overpaid balance is shown as zero here, because the excess appears in the return row
    // instead.
    m_remaining->setText(Formatters::formatPrice(left > 0 ? left : 0.0));
    const double due = change();
    m_return->setText(Formatters::formatPrice(due));
    m_returnRow->setVisible(due > kPaidTolerance);
    m_paymentsBox->setVisible(!m_state.payments.isEmpty());
    // The entry row and the paid test below use the same limit from opposite sides, so the dialog
    // either asks for more money or regards the order as paid, without a gap between.
    m_entryRow->setVisible(left > kPaidTolerance);

    // A free order (a full discount) needs no payment.
    const bool paid = left <= kPaidTolerance && (!m_state.payments.isEmpty() || total <= kPaidTolerance);
    // A name of spaces alone does not count, in line with the trimming in complete().
    m_complete->setEnabled(!m_state.isProcessing && paid && !m_name->text().trimmed().isEmpty());
    m_complete->setText(m_state.isProcessing ? QStringLiteral("\u2026") : tr("Complete Transaction"));
}

} // namespace selvane
