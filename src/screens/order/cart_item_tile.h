#pragma once

#include "services/cart_service.h"

#include <QToolButton>
#include <QWidget>

#include <functional>

namespace selvane {

// The round minus or plus button of a cart line.
class QtyButton : public QToolButton
{
    Q_OBJECT

public:
    QtyButton(char16_t codepoint, const QString &objectName, QWidget *parent = nullptr);
};

// One cart line: name with its size badge, note, discount badge, unit price, quantity buttons and the line
// amount before discount.
class CartItemTile : public QWidget
{
    Q_OBJECT

public:
    // `changeQuantity` receives the line and -1 or +1.
    CartItemTile(const CartItem &item, qint64 quantity,
                 std::function<void(const CartItem &, int)> changeQuantity, QWidget *parent = nullptr);
};

} // namespace selvane
