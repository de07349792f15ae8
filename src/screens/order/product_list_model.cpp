/*
 * Serves the products to the grid as a flat list. A new list replaces the old one as a whole
 * inside a model reset, so views drop what they knew of the former rows.
 */
#include "screens/order/product_list_model.h"

#include <algorithm>

namespace selvane {

void ProductListModel::setProducts(QList<ProductRef> products)
{
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // Past this check the row lies within the list, as at() requires.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProductRef &p = m_products.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return p->name;
    // Variants at 18, 15 and 22 give 15. The test for emptiness matters because min_element would
    // return the end, which must not be read.
    if (role == PriceRole && !p->variants.isEmpty()) {
        const auto cheapest = std::min_element(
            p->variants.cbegin(), p->variants.cend(),
            [](const ProductVariant &a, const ProductVariant &b) { return a.price < b.price; });
        return cheapest->price;
    }
    return {};
}

} // namespace selvane
