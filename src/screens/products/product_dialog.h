#pragma once

#include "models/category_model.h"
#include "models/product_model.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLineEdit;

namespace selvane {

// Adds a product (no product given) or edits one; only its first variant is edited, the others stay. The
// save button validates and saves; on failure the dialog stays open with a red message.
class ProductDialog : public QDialog
{
    Q_OBJECT

public:
    ProductDialog(const QList<CategoryModel> &categories, const std::optional<ProductModel> &product,
                  QWidget *parent = nullptr);

    // The price text as the edit dialog shows it: the shortest decimal form, always with a digit after the
    // point (18000 gives "18000.0").
    static QString priceText(double price);
    // The price of a "Harga" text, or none when it is not a finite number above 0. A text grouped with
    // "." ("15.000") is refused: read as a decimal it would be Rp 15.
    static std::optional<double> parsePrice(const QString &trimmed);
    // The code of a variant left without one: the name upper-cased, every blank a "-".
    static QString codeFromName(const QString &name);

private:
    void save();

    QList<CategoryModel> m_categories;
    std::optional<ProductModel> m_product;
    QLineEdit *m_name;
    QComboBox *m_category;
    QLineEdit *m_variantName;
    QLineEdit *m_price;
    QLineEdit *m_code;
};

} // namespace selvane
