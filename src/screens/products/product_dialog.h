#pragma once

#include "models/category_model.h"
#include "models/product_model.h"
#include "ui/form_dialog.h"

#include <QList>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace selvane {

// Adds a product (no product given) or edits one with all its variants: one row per variant (name, price,
// code), rows added and removed here, never fewer than one. The save button validates every row and saves;
// on failure the dialog stays open with a red message and each faulty row says what is wrong with it.
class ProductDialog : public FormDialog
{
    Q_OBJECT

public:
    ProductDialog(const QList<CategoryModel> &categories, const std::optional<ProductModel> &product,
                  QWidget *parent = nullptr);

    // The price text as the edit dialog shows it, as the till writes amounts (18000 gives "18.000").
    static QString priceText(double price);
    // The price of a "Harga" text read as every amount is typed ("15.000" is fifteen thousand, "12,5"
    // twelve and a half), or none when it is not such an amount above 0.
    static std::optional<double> parsePrice(const QString &trimmed);
    // The code of a variant left without one: the name upper-cased, every blank a "-".
    static QString codeFromName(const QString &name);

private:
    // One variant's fields. `id` is the stored variant's id; none for a row added here, which gets a new id
    // when it is saved.
    struct VariantRow {
        std::optional<QString> id;
        QFrame *box = nullptr;
        QLabel *title = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *price = nullptr;
        QLineEdit *code = nullptr;
        QToolButton *remove = nullptr;
        QLabel *error = nullptr;
    };

    QWidget *buildBody();
    // The product's fields and variants, or one empty "Reguler" variant for a new product.
    void fill();
    VariantRow &addVariantRow(const ProductVariant &variant, const std::optional<QString> &id);
    void removeVariantRow(QFrame *box);
    void refreshRows();
    void save() override;

    QList<CategoryModel> m_categories;
    std::optional<ProductModel> m_product;
    QLineEdit *m_name;
    QComboBox *m_category;
    QWidget *m_rowsArea;
    QVBoxLayout *m_rowsLayout;
    QList<VariantRow> m_rows;
    QPushButton *m_addVariant;
};

} // namespace selvane
