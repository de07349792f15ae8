/*
 * Draws one line of the cart as a row: the details on the left take the spare width, and the line
 * amount sits at the right. Everything is built once in the constructor from the item and quantity
 * passed in, and there is no way to update it afterwards. A click on minus or plus only calls
 * changeQuantity; CartPanel::refresh shows a new state by making new tiles.
 */
#include "screens/order/cart_item_tile.h"

#include "screens/order/order_icons.h"
#include "ui/flow_layout.h"
#include "ui/theme_service.h"
#include "utils/formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace selvane {

namespace {
// Plain text is forced because QLabel otherwise guesses the format, and a name or note such as
// "<b>Tea</b>" would be drawn as markup.
QLabel *plain(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

// The colours refer to the palette instead of fixed values. The font is scaled from the label's
// own, so 10 pt becomes 8.5 pt.
QLabel *badge(const QString &text, const QString &name, QWidget *parent)
{
    QLabel *label = plain(text, name, parent);
    label->setStyleSheet(QStringLiteral("background: palette(highlight); color: palette(highlighted-text);"
                                        " border-radius: 4px; padding: 1px 5px;"));
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}
} // namespace

// The icon takes the primary colour current at construction and does not follow later theme
// changes; a newly built tile picks up the new colour.
QtyButton::QtyButton(char16_t codepoint, const QString &objectName, QWidget *parent) : QToolButton(parent)
{
    setObjectName(objectName);
    setIcon(order_icons::icon(codepoint, currentTheme().primary, 16));
    setAutoRaise(true);
    setFixedSize(28, 28);
}

// The item must have a product, which is read without a check, and changeQuantity must hold a
// function, since calling an empty one throws. Size, note and discount are optional, and nothing
// is created for one that is absent.
CartItemTile::CartItemTile(const CartItem &item, qint64 quantity,
                           std::function<void(const CartItem &, int)> changeQuantity, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartItemTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *info = new QVBoxLayout;
    info->setSpacing(2);

    auto *nameRow = new QHBoxLayout;
    QLabel *name = plain(item.product()->name, QStringLiteral("cartItemName"), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    nameRow->addWidget(name);
    if (item.size())
        nameRow->addWidget(badge(item.size()->toUpper(), QStringLiteral("cartItemSize"), this));
    nameRow->addStretch(1);
    info->addLayout(nameRow);

    if (item.note()) {
        QLabel *note = plain(tr("Note: %1").arg(*item.note()), QStringLiteral("cartItemNote"), this);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        info->addWidget(note);
    }
    if (item.discount()) {
        auto *discountRow = new QHBoxLayout;
        // A discount named "Promo" whose percentage is formatted as 10 reads "Promo (-10%)".
        discountRow->addWidget(badge(item.discount()->name + QStringLiteral(" (-") +
                                         Formatters::formatPercent(item.discount()->percentage) +
                                         QStringLiteral("%)"),
                                     QStringLiteral("cartItemDiscount"), this));
        discountRow->addStretch(1);
        info->addLayout(discountRow);
    }

    // The unit price and the quantity buttons share a line where the panel has room for both; where it
    // has not, the buttons go on the next line instead of squeezing the price out of sight.
    auto *priceRow = new QWidget(this);
    // Declares that the row's height depends on its width: one line when price and buttons fit
    // side by side, two when they do not.
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    priceRow->setSizePolicy(wraps);
    auto *flow = new FlowLayout(priceRow);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(plain(Formatters::formatPrice(item.price()) + QStringLiteral(" X "),
                          QStringLiteral("cartItemPrice"), priceRow));
    // Both buttons and the number share one widget, so the flow layout moves them together and
    // cannot break the line between them.
    auto *stepper = new QWidget(priceRow);
    auto *steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(0, 0, 0, 0);
    auto *minus = new QtyButton(order_icons::Remove, QStringLiteral("minusButton"), stepper);
    steps->addWidget(minus);
    steps->addWidget(plain(QString::number(quantity), QStringLiteral("cartItemQuantity"), stepper));
    auto *plus = new QtyButton(order_icons::Add, QStringLiteral("plusButton"), stepper);
    steps->addWidget(plus);
    flow->addWidget(stepper);
    info->addWidget(priceRow);
    row->addLayout(info, 1);

    // Three pieces at 15000 give 45000, even when a discount badge is shown; the reduction appears
    // in CartTotals.
    QLabel *amount = plain(Formatters::formatPrice(double(quantity) * item.price()),
                           QStringLiteral("cartItemAmount"), this);
    row->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);

    // The tile is rebuilt after every change, so each button keeps its own copy of the line.
    connect(minus, &QToolButton::clicked, this, [changeQuantity, item] { changeQuantity(item, -1); });
    // Only the step is reported. The tile leaves its quantity label alone and does not check for a
    // lower limit, so minus at 1 still sends -1 and the receiver decides what follows.
    connect(plus, &QToolButton::clicked, this, [changeQuantity, item] { changeQuantity(item, 1); });
}

} // namespace selvane
