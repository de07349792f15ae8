/*
 * Builds the options form for one product and turns its state into a Choice when the add button is
 * clicked. The constructor fills the radio buttons and the discount list in the order of the
 * underlying lists, and addToCart() maps the checked id and the combo index back to those lists by
 * position. Pressing Enter in the note clicks the same button, so both ways run addToCart().
 * Cancelling leaves m_choice empty, which is how the caller tells the two endings apart.
 */
#include "screens/order/item_options_dialog.h"

#include "utils/formatters.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace selvane {

namespace {
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Button texts treat "&" as a mnemonic marker; names from the server are shown as they are.
QString literal(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
} // namespace

ItemOptionsDialog::ItemOptionsDialog(const ProductRef &product, QList<DiscountRef> discounts, QWidget *parent)
    : QDialog(parent), m_product(product), m_discounts(std::move(discounts))
{
    setObjectName(QStringLiteral("itemOptionsDialog"));
    setWindowTitle(tr("Options for %1").arg(product->name));
    auto *column = new QVBoxLayout(this);

    // With fewer than two variants m_variants stays null, and addToCart() tests for that.
    if (product->variants.size() >= 2) {
        column->addWidget(heading(tr("Select Variant"), this));
        m_variants = new QButtonGroup(this);
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const ProductVariant &v = product->variants.at(i);
            auto *radio = new QRadioButton(
                literal(v.name + QStringLiteral(" (") + Formatters::formatPrice(v.price) + u')'), this);
            radio->setObjectName(QStringLiteral("variantRadio"));
            m_variants->addButton(radio, int(i));
            // The first variant starts checked, so the exclusive group has a choice from the
            // outset.
            radio->setChecked(i == 0);
            column->addWidget(radio);
        }
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
    }

    column->addWidget(heading(tr("Item Discount"), this));
    m_discount = new QComboBox(this);
    m_discount->setObjectName(QStringLiteral("itemDiscountCombo"));
    // This entry takes index 0 and shifts the discounts by one: m_discounts.at(0) is shown at
    // index 1.
    m_discount->addItem(tr("No Discount"));
    for (const DiscountRef &d : std::as_const(m_discounts))
        m_discount->addItem(d->name + QStringLiteral(" (") + Formatters::formatPercent(d->percentage) +
                            QStringLiteral("%)"));
    column->addWidget(m_discount);

    auto *noteLabel = new QLabel(tr("Item Note (Optional)"), this);
    noteLabel->setTextFormat(Qt::PlainText);
    column->addWidget(noteLabel);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("itemNoteEdit"));
    column->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *add = new QPushButton(tr("Add to Cart"), this);
    add->setObjectName(QStringLiteral("addToCartButton"));
    // No button is the dialog's default: Enter on the choices presses nothing, and never "Cancel". Enter in
    // the note, the last field, adds the line as "Add to Cart" does.
    for (QPushButton *b : {cancel, add}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &ItemOptionsDialog::addToCart);
    connect(m_note, &QLineEdit::returnPressed, add, &QPushButton::click);
}

void ItemOptionsDialog::addToCart()
{
    Choice c;
    const QList<ProductVariant> &variants = m_product->variants;
    // No radio group gives 0, the single variant if there is one. A group with nothing checked
    // gives -1, which the range test below turns into the first variant.
    const int picked = m_variants ? m_variants->checkedId() : 0;
    if (!variants.isEmpty()) {
        const ProductVariant &v = variants.at(picked >= 0 && picked < variants.size() ? picked : 0);
        c.price = v.price;
        c.size = v.code;
    } else {
        c.price = m_product->defaultPrice();
    }
    // Index 0 means no discount and leaves c.discount null; index 2 picks m_discounts.at(1).
    const int d = m_discount->currentIndex();
    if (d > 0 && d - 1 < m_discounts.size())
        c.discount = m_discounts.at(d - 1);
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty())
        c.note = note;
    // Stored before accept(), so the choice is in place when the caller learns that the dialog has
    // closed.
    m_choice = c;
    accept();
}

} // namespace selvane
