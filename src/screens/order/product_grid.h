#pragma once

#include "screens/order/product_list_model.h"

#include <QList>
#include <QListView>
#include <QStackedWidget>

class QLabel;

namespace selvane {

class ProductCardDelegate;

// The grid of product cards: floor(width / 160) columns, 2 to 6, 12 pixels apart, tiles 0.95 as wide as
// tall; "No products found" when nothing matches. A tap, or Enter or Space on the current card, reports
// the product. In the compact layout the grid takes its full height and leaves scrolling to the page.
class ProductGrid : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ProductGrid(QWidget *parent = nullptr);

    void setProducts(QList<ProductRef> products);
    void setCompact(bool compact);
    int columns() const { return m_columns; }
    static int columnsFor(int width);

    QListView *view() const { return m_view; }
    ProductListModel *model() const { return m_model; }
    // Where the card of `row` is drawn, in the view's viewport.
    QRect cardRect(int row) const;

Q_SIGNALS:
    void productTapped(const selvane::ProductRef &product);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    QListView *m_view;
    ProductListModel *m_model;
    ProductCardDelegate *m_cardDelegate;
    QLabel *m_empty;
    bool m_compact = false;
    int m_columns = 2;
};

} // namespace selvane
