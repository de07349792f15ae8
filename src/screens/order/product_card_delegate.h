#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace selvane {

// Draws one product card of the grid: a product icon above the product's name in bold. No price.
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

private:
    QSize m_tileSize{148, 156};
    mutable QPixmap m_icon;
    mutable QColor m_iconColor;
};

} // namespace selvane
