#include "screens/order/cart_panel.h"

#include "screens/order/cart_item_tile.h"
#include "screens/order/cart_totals.h"
#include "screens/order/order_icons.h"
#include "ui/theme_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace selvane {

CartPanel::CartPanel(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("cartPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);

    // CartHeader: the point-of-sale picture and the till's name.
    auto *header = new QHBoxLayout;
    auto *picture = new QLabel(this);
    ThemeService::follow(picture, [picture](const ThemeData &t) {
        picture->setPixmap(order_icons::pixmap(order_icons::PointOfSale, t.primary, 28));
    });
    header->addWidget(picture);
    auto *title = new QLabel(QStringLiteral("Selvane"), this);
    title->setObjectName(QStringLiteral("cartTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);

    // CartItems: the lines, or "No items added". Only the lines scroll, so that the totals and the
    // commands below them stay in view however long the order grows.
    m_linesScroll = new QScrollArea(this);
    m_linesScroll->setObjectName(QStringLiteral("cartLinesScroll"));
    m_linesScroll->setWidgetResizable(true);
    m_linesScroll->setFrameShape(QFrame::NoFrame);
    m_linesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lines = new QWidget(m_linesScroll);
    m_lines->setObjectName(QStringLiteral("cartLines"));
    auto *linesColumn = new QVBoxLayout(m_lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(tr("No items added"), m_lines);
    m_empty->setObjectName(QStringLiteral("noItemsLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(80);
    linesColumn->addWidget(m_empty);
    m_items = new QWidget(m_lines);
    m_items->setObjectName(QStringLiteral("cartItems"));
    m_itemRows = new QVBoxLayout(m_items);
    m_itemRows->setContentsMargins(0, 0, 0, 0);
    linesColumn->addWidget(m_items);
    linesColumn->addStretch(1);
    m_linesScroll->setWidget(m_lines);
    column->addWidget(m_linesScroll, 1);

    m_totals = new CartTotals(this);
    column->addWidget(m_totals);

    auto *actions = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_hold = new QPushButton(tr("Hold Order"), this);
    m_hold->setObjectName(QStringLiteral("holdOrderButton"));
    m_checkout = new QPushButton(tr("Checkout"), this);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    left->addWidget(m_hold);
    left->addWidget(m_checkout);
    actions->addLayout(left, 1);
    m_clear = new QPushButton(tr("Clear"), this);
    ThemeService::follow(m_clear, [clear = m_clear](const ThemeData &t) {
        clear->setIcon(order_icons::icon(order_icons::Clear, t.primary, 18));
    });
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 6px;"
                                          " padding: 6px 12px; background: transparent; }"));
    actions->addWidget(m_clear, 0, Qt::AlignTop);
    column->addLayout(actions);

    connect(m_hold, &QPushButton::clicked, this, [this] { m_callbacks.holdOrder(); });
    connect(m_checkout, &QPushButton::clicked, this, [this] { m_callbacks.checkout(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_callbacks.clear(); });
}

void CartPanel::refresh(const CartService &cart)
{
    while (QLayoutItem *item = m_itemRows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The tile may hold the sender of the click being handled: detach it now, delete it later.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QList<CartLine> lines = cart.cartItems();
    for (const CartLine &line : lines) {
        auto *tile = new CartItemTile(line.first, line.second, m_callbacks.changeQuantity, m_items);
        m_itemRows->addWidget(tile);
        // Shown at once rather than on the next turn of the event loop, so that its width counts below.
        tile->show();
    }
    m_empty->setVisible(lines.isEmpty());
    m_items->setVisible(!lines.isEmpty());
    m_totals->refresh(cart);
    const bool any = cart.isNotEmpty();
    m_hold->setEnabled(any);
    m_checkout->setEnabled(any);
    m_clear->setEnabled(any);
    fitLines();
}

void CartPanel::setScrollsItsLines(bool scrolls)
{
    m_scrollsLines = scrolls;
    fitLines();
}

void CartPanel::fitLines()
{
    // The panel is never narrower than its widest line, so that no amount is cut at the right; the room
    // for the scroll bar is kept whether it shows or not.
    // Freshly made tiles: styled and laid out now, so that their widths are those they will be drawn at.
    m_lines->ensurePolished();
    m_itemRows->activate();
    m_lines->layout()->activate();
    const int bar = m_linesScroll->verticalScrollBar()->sizeHint().width();
    m_linesScroll->setMinimumWidth(m_lines->minimumSizeHint().width() + bar);
    // Where the whole page scrolls, the lines are shown at their full height instead.
    m_linesScroll->setVerticalScrollBarPolicy(m_scrollsLines ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    const int width = m_linesScroll->viewport()->width();
    const int full = m_lines->hasHeightForWidth() && width > 0 ? m_lines->heightForWidth(width)
                                                               : m_lines->sizeHint().height();
    m_linesScroll->setMinimumHeight(m_scrollsLines ? 0 : full);
}

void CartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wrapped names take more rows in a narrower panel.
    if (!m_scrollsLines)
        fitLines();
}

} // namespace selvane
