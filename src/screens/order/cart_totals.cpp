/*
 * Shows the sums of the cart as rows with a label on the left and a value on the right. The
 * constructor creates every row once with an empty value, and refresh() fills them from the
 * CartService, so it has to run before any figures appear. Rows for discounts are hidden or shown
 * there instead of being created and removed.
 */
#include "screens/order/cart_totals.h"

#include "services/cart_service.h"
#include "utils/formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace selvane {

namespace {
// Returns the whole row so that a caller can hide label and value together. labelOut may be null
// when the label never changes, but valueOut is always written. The label's object name is derived
// from the value's: "totalValue" gives "totalValueLabel".
QWidget *totalsRow(const QString &label, const QString &valueName, QLabel **labelOut, QLabel **valueOut,
                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QLabel(label, row);
    left->setTextFormat(Qt::PlainText);
    left->setObjectName(valueName + QStringLiteral("Label"));
    layout->addWidget(left);
    layout->addStretch(1);
    auto *value = new QLabel(row);
    value->setTextFormat(Qt::PlainText);
    value->setObjectName(valueName);
    layout->addWidget(value);
    if (labelOut)
        *labelOut = left;
    *valueOut = value;
    return row;
}
} // namespace

CartTotals::CartTotals(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartTotals"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->addWidget(totalsRow(tr("Items"), QStringLiteral("itemsValue"), nullptr, &m_items, this));
    column->addWidget(totalsRow(tr("Subtotal"), QStringLiteral("subtotalValue"), nullptr, &m_subtotal, this));
    m_itemDiscountsRow = totalsRow(tr("Item Discounts"), QStringLiteral("itemDiscountsValue"), nullptr,
                                   &m_itemDiscounts, this);
    column->addWidget(m_itemDiscountsRow);
    // The label starts empty because its text contains the percentage, which refresh() supplies.
    m_orderDiscountRow = totalsRow(QString(), QStringLiteral("orderDiscountValue"), &m_orderDiscountLabel,
                                   &m_orderDiscount, this);
    column->addWidget(m_orderDiscountRow);
    QLabel *totalLabel = nullptr;
    column->addWidget(totalsRow(tr("Total"), QStringLiteral("totalValue"), &totalLabel, &m_total, this));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_total->setFont(big);
    totalLabel->setFont(big);
}

void CartTotals::refresh(const CartService &cart)
{
    m_items->setText(QString::number(cart.itemCount()));
    m_subtotal->setText(Formatters::formatPrice(cart.subtotal()));
    const double itemDiscounts = cart.itemDiscountsAmount();
    // This row depends on the amount, so it disappears at zero. The order discount row below
    // depends on whether a discount is set, so it stays even if the amount comes to zero.
    m_itemDiscountsRow->setVisible(itemDiscounts > 0);
    m_itemDiscounts->setText(QStringLiteral("-") + Formatters::formatPrice(itemDiscounts));
    m_orderDiscountRow->setVisible(bool(cart.orderDiscount));
    if (cart.orderDiscount)
        m_orderDiscountLabel->setText(
            tr("Discount (%1%)").arg(Formatters::formatPercent(cart.orderDiscount->percentage)));
    m_orderDiscount->setText(QStringLiteral("-") + Formatters::formatPrice(cart.discountAmount()));
    // The total comes from the cart itself and is not worked out from the formatted figures above.
    m_total->setText(Formatters::formatPrice(cart.total()));
}

} // namespace selvane
