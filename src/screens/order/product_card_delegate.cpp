#include "screens/order/product_card_delegate.h"

#include "screens/order/order_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>

namespace selvane {

ProductCardDelegate::ProductCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tileSize;
}

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(1, 1, -1, -1);
    const QPalette &pal = option.palette;
    const bool current = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter->fillPath(shape, hovered ? pal.color(QPalette::AlternateBase) : pal.color(QPalette::Base));
    painter->setPen(
        QPen(current ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), current ? 2 : 1));
    painter->drawPath(shape);

    const int iconSize = std::max(24, std::min(card.width(), card.height()) / 3);
    const QColor iconColor = pal.color(QPalette::Highlight);
    if (m_icon.isNull() || m_iconColor != iconColor || m_icon.deviceIndependentSize().width() != iconSize) {
        m_icon = order_icons::pixmap(order_icons::LocalCafe, iconColor, iconSize);
        m_iconColor = iconColor;
    }
    const int top = card.top() + card.height() / 6;
    painter->drawPixmap(card.center().x() - iconSize / 2, top, m_icon);

    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::Text));
    const QRect textRect(card.left() + 8, top + iconSize + 8, card.width() - 16,
                         card.bottom() - (top + iconSize + 8) - 6);
    // Drawn as plain text: a name from the server is never read as markup.
    const QString name = index.data(Qt::DisplayRole).toString();
    const QFontMetrics fm(bold);
    const int maxLines = std::max(1, textRect.height() / fm.lineSpacing());
    QTextOption opt(Qt::AlignHCenter | Qt::AlignTop);
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString shown = name;
    if (fm.boundingRect(textRect, Qt::TextWordWrap, name).height() > maxLines * fm.lineSpacing())
        shown = fm.elidedText(name, Qt::ElideRight, textRect.width() * maxLines - fm.averageCharWidth() * 2);
    painter->drawText(textRect, shown, opt);
    painter->restore();
}

} // namespace selvane
