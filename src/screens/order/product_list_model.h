#pragma once

#include "services/cart_service.h"

#include <QAbstractListModel>
#include <QList>

namespace selvane {

// The products shown in the grid, as a list model (one row per product card).
class ProductListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The lowest of the product's prices (a number); none for a product without variants.
    static constexpr int PriceRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void setProducts(QList<ProductRef> products);
    ProductRef productAt(int row) const { return m_products.value(row); }
    const QList<ProductRef> &products() const { return m_products; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ProductRef> m_products;
};

} // namespace selvane
