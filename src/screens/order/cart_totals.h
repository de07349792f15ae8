#pragma once

#include <QWidget>

class QLabel;

namespace selvane {

class CartService;

// The cart's amounts: "Items", "Subtotal", "Item Discounts" (when any), the order discount (when the cart
// has one, even at 0) and "Total".
class CartTotals : public QWidget
{
    Q_OBJECT

public:
    explicit CartTotals(QWidget *parent = nullptr);
    void refresh(const CartService &cart);

private:
    QWidget *m_itemDiscountsRow;
    QWidget *m_orderDiscountRow;
    QLabel *m_items;
    QLabel *m_subtotal;
    QLabel *m_itemDiscounts;
    QLabel *m_orderDiscountLabel;
    QLabel *m_orderDiscount;
    QLabel *m_total;
};

} // namespace selvane
