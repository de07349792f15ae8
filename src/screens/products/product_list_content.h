#pragma once

#include "models/category_model.h"
#include "models/product_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QStackedWidget;

namespace selvane {

class FlowLayout;
class LoadingStack;

// "Kelola Produk & Menu": the local catalogue filtered by category, with the product and category dialogs
// and both deletions.
class ProductListContent : public QWidget
{
    Q_OBJECT

public:
    explicit ProductListContent(QWidget *parent = nullptr);

    bool loadData();
    QCoro::Task<> showProductDialog(std::optional<ProductModel> product);
    QCoro::Task<> showCategoryDialog();
    QCoro::Task<> deleteProduct(ProductModel product);
    QCoro::Task<> deleteCategory(CategoryModel category);

    // "Rp " and the price rounded to a whole number, "." between groups of three digits.
    static QString priceLabel(double price);

    const QList<ProductModel> &filteredProducts() const { return m_filtered; }
    std::optional<CategoryModel> selectedCategory() const { return m_state.selected; }

private:
    struct State {
        bool loading = true;
        QList<CategoryModel> categories;
        QList<ProductModel> products;
        std::optional<CategoryModel> selected;
    };

    static QString menuFromServer();
    QHBoxLayout *buildTopBar(QWidget *page);
    QWidget *buildCategoryFilter(QWidget *page);
    QWidget *buildProductList(QWidget *page);
    QWidget *buildProductCard(const ProductModel &product, const QString &categoryLabel);

    void refresh();
    void refreshChips();
    void rebuildChips();
    void selectCategory(const std::optional<CategoryModel> &category);
    // After a saved change: where a store server is configured, its menu pull replaces local changes.
    void warnAboutServerMenu();

    State m_state;
    QList<ProductModel> m_filtered;
    QList<CategoryModel> m_chipCategories; // the categories the chips were built for
    LoadingStack *m_stack;
    QWidget *m_filterBlock;
    FlowLayout *m_chipRow;
    QStackedWidget *m_listStack;
    QLabel *m_emptyTitle;
    QListWidget *m_list;
};

} // namespace selvane
