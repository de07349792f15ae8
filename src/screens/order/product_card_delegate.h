#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace selvane {

// Draws one product card of the grid: a product icon above the product's name in bold, and its lowest price
// at the bottom. Everything stays inside the card: a long name takes the lines there is room for, the last
// one cut with an ellipsis.
class ProductCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProductCardDelegate(QObject *parent = nullptr);

    void setTileSize(const QSize &size) { m_tileSize = size; }
    QSize tileSize() const { return m_tileSize; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text in at most `maxLines` lines of at most `width` pixels, broken at word boundaries (inside a
    // word too long for a line); the last line ends in an ellipsis when text is left over.
    static QStringList fitLines(const QString &text, const QFont &font, int width, int maxLines);

private:
    QSize m_tileSize{148, 156};
    mutable QPixmap m_icon;
    mutable QColor m_iconColor;
};

} // namespace selvane
