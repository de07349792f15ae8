#pragma once

#include "models/category_model.h"
#include "models/order.h"
#include "models/payment_type.h"
#include "services/cart_service.h"
#include "widgets/checkout_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace selvane {

class CartPanel;
class CategoryStrip;
class LoadingStack;
class OrderTopBar;
class ProductGrid;
class ReceiptPrinter;
class Sales;

// The cashier's order-taking screen: the menu browser (search, category chips, product grid) and the cart
// panel, with held orders and the checkout. The cart is handed in by whoever keeps it (the router keeps one
// for the signed-in session, so that it outlives a look at another section); without one the screen keeps
// its own.
class OrderContent : public QWidget
{
    Q_OBJECT

public:
    struct State {
        // Never null.
        std::shared_ptr<CartService> cart;
        QList<CategoryModel> categories;
        // Shared records: a reload replaces the lists while cart lines keep the records loaded first.
        QList<ProductRef> products;
        QList<DiscountRef> discounts;
        QList<PaymentType> paymentTypes;
        QString selectedCategoryId;
        QString searchQuery;
        bool isLoading = true;
        bool isProcessing = false;
    };

    // Starts loading the menu at once. Without a printer, receipts go to the platform printers; without a
    // cart, the screen starts with an empty one of its own.
    explicit OrderContent(std::shared_ptr<ReceiptPrinter> printer = {},
                          std::shared_ptr<CartService> cart = {}, QWidget *parent = nullptr);
    ~OrderContent() override;

    const State &state() const { return m_state; }

    // The products of the selected category whose name holds the search text, ignoring case.
    QList<ProductRef> filteredProducts() const;

    // A tapped product: straight into the cart when there is nothing to choose, else the options dialog.
    void addToCart(const ProductRef &product);
    QCoro::Task<> showItemOptionsDialog(ProductRef product);
    void changeQuantity(const CartItem &item, int delta);
    void clearCart();
    QCoro::Task<> holdOrder();
    QCoro::Task<> checkout();

    void selectCategory(const QString &categoryId);
    void setSearchQuery(const QString &query);

    // How long a checkout waits for the upload before it shows the receipt (the upload carries on).
    void setUploadWait(std::chrono::milliseconds wait) { m_uploadWait = wait; }

    bool isCompact() const { return m_compact; }
    ProductGrid *productGrid() const { return m_grid; }
    CartPanel *cartPanel() const { return m_cartPanel; }

Q_SIGNALS:
    // Loading has finished its last step (or stopped on a database error).
    void menuLoaded();
    // A checkout has ended on any path.
    void checkoutFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildMainPage();
    // The two arrangements of menu and cart, of which applyLayout shows one.
    void addArrangements(QVBoxLayout *mainColumn);

    // Opens a shift when none is open, then the checkout dialog; none when either was cancelled.
    QCoro::Task<std::optional<CheckoutDialog::Result>> askForPayment();
    // Stores the cart's sale with the dialog's payments; none (and the error shown) when it was not stored.
    std::optional<Order> storeSale(Sales &sales, const CheckoutDialog::Result &result);
    // Shows the stored sale's receipt; false when the receipt could not be made (which is shown instead).
    QCoro::Task<bool> showReceipt(Order order);
    void endCheckout(const QString &notice = QString());

    QCoro::Task<> loadMenuData();
    void readLocalLists(QList<CategoryModel> &categories, QList<ProductRef> &products,
                        QList<DiscountRef> &discounts, QList<PaymentType> &paymentTypes);
    void refresh();
    void applyLayout();

    // The kept cart's order discount as the record of the same id just loaded, so that the checkout
    // dialog shows it as chosen.
    void adoptOrderDiscount();

    State m_state;
    std::shared_ptr<ReceiptPrinter> m_printer;
    // Set from the moment a sale is stored until its checkout ends: empties the sold cart when the page
    // goes first, so that the order page opened next never offers the sold lines again.
    std::function<void()> m_emptySoldCart;
    std::chrono::milliseconds m_uploadWait{3000};

    // What the grid was last filled from, so that cart changes do not reset it.
    int m_catalogueVersion = 0;
    int m_shownCatalogueVersion = -1;
    int m_chipsVersion = -1;
    QString m_shownCategory;
    QString m_shownQuery;

    bool m_compact = false;
    bool m_layoutApplied = false;
    LoadingStack *m_stack;
    QWidget *m_main;
    OrderTopBar *m_topBar;
    QWidget *m_menu;
    CategoryStrip *m_strip;
    ProductGrid *m_grid;
    CartPanel *m_cartPanel;
    QScrollArea *m_compactScroll;
    QVBoxLayout *m_compactColumn;
    QWidget *m_wideRow;
    QHBoxLayout *m_wideLayout;
    QVBoxLayout *m_cartHolder;
};

} // namespace selvane
