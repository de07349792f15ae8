#pragma once

#include "services/cart_service.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace selvane {

class CartTotals;

// The cart side of the order page: header, the lines, the totals, and Hold Order, Checkout and Clear
// (enabled only while the cart has lines). It keeps no state: refresh() redraws it from the cart.
class CartPanel : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const CartItem &, int)> changeQuantity;
        std::function<void()> checkout;
        std::function<void()> holdOrder;
        std::function<void()> clear;
    };

    CartPanel(Callbacks callbacks, QWidget *parent = nullptr);
    void refresh(const CartService &cart);
    // Whether the lines scroll inside the panel (the wide layout) or take their full height, the page
    // itself scrolling (the compact layout).
    void setScrollsItsLines(bool scrolls);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLines();

    Callbacks m_callbacks;
    bool m_scrollsLines = true;
    QScrollArea *m_linesScroll;
    QWidget *m_lines;
    QWidget *m_items;
    QVBoxLayout *m_itemRows;
    QLabel *m_empty;
    CartTotals *m_totals;
    QPushButton *m_hold;
    QPushButton *m_checkout;
    QPushButton *m_clear;
};

} // namespace selvane
