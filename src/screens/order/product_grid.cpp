/*
 * Shows either a message or an icon-mode list of product cards, and works out the card sizes
 * itself. New products, a layout switch and a resize end in relayout, which derives the columns
 * from the width, gives the tile size to the delegate and the cell size to the view, and settles
 * whether the grid or the page scrolls. Clicks and keys both look the product up in the model by
 * row and emit productTapped.
 */
#include "screens/order/product_grid.h"

#include "screens/order/product_card_delegate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace selvane {

namespace {
constexpr int kGap = 12;
constexpr double kAspect = 0.95; // width / height
} // namespace

ProductGrid::ProductGrid(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("productGrid"));
    m_empty = new QLabel(QStringLiteral("No products found"), this);
    m_empty->setObjectName(QStringLiteral("noProductsLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    addWidget(m_empty);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("productGridView"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setUniformItemSizes(true);
    m_view->setWrapping(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_model = new ProductListModel(this);
    m_view->setModel(m_model);
    m_cardDelegate = new ProductCardDelegate(this);
    m_view->setItemDelegate(m_cardDelegate);
    m_view->installEventFilter(this);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (ProductRef p = m_model->productAt(index.row()))
            Q_EMIT productTapped(p);
    });
    addWidget(m_view);
    setCurrentWidget(m_empty);
}

// A width of 640 gives 4 columns; 250 would give 1 and is raised to 2, 1200 would give 7 and is
// held at 6.
int ProductGrid::columnsFor(int width) { return std::clamp(width / 160, 2, 6); }

void ProductGrid::setProducts(QList<ProductRef> products)
{
    m_model->setProducts(std::move(products));
    // Chosen after the model has the new list, as it depends on the row count. The compact height
    // does too, hence the relayout that follows.
    setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_view);
    relayout();
}

void ProductGrid::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_view->setVerticalScrollBarPolicy(compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayout();
}

QRect ProductGrid::cardRect(int row) const { return m_view->visualRect(m_model->index(row)); }

void ProductGrid::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    relayout();
}

bool ProductGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // With no current card the row is -1, for which productAt returns a default ProductRef
            // and nothing is emitted. The key is consumed all the same, so the view does not act
            // on it as well.
            if (ProductRef p = m_model->productAt(m_view->currentIndex().row()))
                Q_EMIT productTapped(p);
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void ProductGrid::relayout()
{
    // Room for the scroll bar is kept even while it is hidden, so that its coming and going does
    // not change the number of columns.
    const int scrollBar = m_compact ? 0 : m_view->verticalScrollBar()->sizeHint().width();
    const int available = std::max(0, width() - scrollBar);
    m_columns = columnsFor(available);
    // 650 available pixels make 4 columns of 162, a tile of 150 by 158 and a cell height of 170.
    // The floor of 40 keeps the tile width positive while the widget has hardly any width.
    const int cell = std::max(40, available / m_columns);
    const int tileWidth = cell - kGap;
    const int tileHeight = int(std::lround(tileWidth / kAspect));
    m_cardDelegate->setTileSize(QSize(tileWidth, tileHeight));
    m_view->setGridSize(QSize(cell, tileHeight + kGap));
    if (m_compact) {
        // The page scrolls, not the grid: give it the height of all its rows.
        const int rows = (m_model->rowCount() + m_columns - 1) / m_columns;
        // The division above rounds up: 9 products in 4 columns need 3 rows, which at 170 each
        // make 514 pixels. An empty grid keeps the height of its message.
        const int height = rows == 0 ? m_empty->minimumHeight() : rows * (tileHeight + kGap) + 4;
        setFixedHeight(height);
    } else {
        // Lifts both limits that setFixedHeight put in place in the compact layout.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_view->doItemsLayout();
}

} // namespace selvane
