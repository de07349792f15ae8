/*
 * Paints a product card from the top down: rounded background and border, icon, then text. The
 * price is placed first, at the bottom, because its upper edge limits how many lines the name may
 * take; fitLines then breaks the name to that number. The tile size is set from outside and only
 * reported by sizeHint, while paint works from the rectangle the view passes in.
 */
#include "screens/order/product_card_delegate.h"

#include "screens/order/order_icons.h"
#include "screens/order/product_list_model.h"
#include "utils/formatters.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace selvane {

ProductCardDelegate::ProductCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QStringList ProductCardDelegate::fitLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (width <= 0 || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, and so where the next createLine starts.
        line.setLineWidth(width);
        // With maxLines 2 this holds on the second pass, when one line is stored. The rest of the
        // text is folded to single spaces and gets an ellipsis only if it is wider than the line.
        if (lines.size() + 1 == maxLines) {
            // The last line there is room for takes the rest, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tileSize;
}

void ProductCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The border is drawn centred on the path, so the 2 pixel pen of the current card reaches one
    // pixel outwards. The inset keeps that inside the item.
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

    // A third of the shorter side, but at least 24: the default tile of 148 by 156 leaves a card
    // of 146 by 154 and so an icon of 48.
    const int iconSize = std::max(24, std::min(card.width(), card.height()) / 3);
    const QColor iconColor = pal.color(QPalette::Highlight);
    // One pixmap serves all cards and is drawn anew only when the colour or size changes. The size
    // is compared in device-independent pixels, as iconSize is.
    if (m_icon.isNull() || m_iconColor != iconColor || m_icon.deviceIndependentSize().width() != iconSize) {
        m_icon = order_icons::pixmap(order_icons::LocalCafe, iconColor, iconSize);
        m_iconColor = iconColor;
    }
    const int top = card.top() + card.height() / 6;
    painter->drawPixmap(card.center().x() - iconSize / 2, top, m_icon);

    // The price on the card's last line, the name in the lines between it and the icon.
    const int textLeft = card.left() + 8;
    const int textWidth = card.width() - 16;
    const QFontMetrics plain(option.font);
    const QVariant price = index.data(ProductListModel::PriceRole);
    int textBottom = card.bottom() - 6;
    // Without a price textBottom stays at the card's lower margin, and the name gets that space
    // too.
    if (price.isValid()) {
        const QRect priceRect(textLeft, textBottom - plain.height(), textWidth, plain.height());
        painter->setFont(option.font);
        painter->setPen(pal.color(QPalette::Highlight));
        painter->drawText(
            priceRect, Qt::AlignHCenter | Qt::AlignVCenter,
            plain.elidedText(Formatters::formatPrice(price.toDouble()), Qt::ElideRight, textWidth));
        textBottom = priceRect.top() - 4;
    }

    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::Text));
    const QFontMetrics fm(bold);
    const int nameTop = top + iconSize + 8;
    // Whole lines only: 60 free pixels at a line spacing of 18 give 3. At least one line is kept,
    // so a very low card still shows the start of the name.
    const int maxLines = std::max(1, (textBottom - nameTop) / fm.lineSpacing());
    // Drawn as plain text: a name from the server is never read as markup.
    const QStringList lines = fitLines(index.data(Qt::DisplayRole).toString(), bold, textWidth, maxLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect lineRect(textLeft, nameTop + int(i) * fm.lineSpacing(), textWidth, fm.lineSpacing());
        painter->drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop, lines.at(i));
    }
    painter->restore();
}

} // namespace selvane
