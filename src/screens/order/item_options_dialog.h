#pragma once

#include "services/cart_service.h"

#include <QDialog>
#include <QList>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace selvane {

// Options for one product before it goes into the cart: its variant (only for 2 or more variants), an item
// discount and a note. Nothing reaches the cart before "Add to Cart"; the caller reads choice() then.
class ItemOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    struct Choice {
        double price = 0.0;
        std::optional<QString> size;
        DiscountRef discount;
        std::optional<QString> note; // trimmed, none when empty
    };

    ItemOptionsDialog(const ProductRef &product, QList<DiscountRef> discounts, QWidget *parent = nullptr);

    // Set when "Add to Cart" closed the dialog.
    const std::optional<Choice> &choice() const { return m_choice; }

private:
    void addToCart();

    ProductRef m_product;
    QList<DiscountRef> m_discounts;
    std::optional<Choice> m_choice;
    QButtonGroup *m_variants = nullptr;
    QComboBox *m_discount;
    QLineEdit *m_note;
};

} // namespace selvane
