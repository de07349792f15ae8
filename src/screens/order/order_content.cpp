/*
 * Runs the order screen: m_state holds the data, user actions change it, and refresh() pushes it
 * into the widgets. The menu is read from the local database, then read again after a server
 * refresh. A checkout passes through askForPayment(), storeSale() and showReceipt() to
 * endCheckout(), with isProcessing set throughout so that the cart commands refuse to run. The
 * longer steps are coroutines during which the screen may be destroyed, so they hold a QPointer to
 * it and test that after a wait before touching members again.
 */
#include "screens/order/order_content.h"

#include "screens/order/cart_panel.h"
#include "screens/order/category_strip.h"
#include "screens/order/hold_order_dialog.h"
#include "screens/order/item_options_dialog.h"
#include "screens/order/order_top_bar.h"
#include "screens/order/product_grid.h"
#include "models/order_status.h"
#include "services/auth_service.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/receipt_service.h"
#include "services/sales.h"
#include "services/shift_service.h"
#include "services/sync/synchroniser.h"
#include "ui/loading_stack.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/cash_entry_dialog.h"
#include "widgets/checkout_dialog.h"
#include "widgets/cash_drawer.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace selvane {

namespace {

// Compared with the window's width in applyLayout(): 599 gives the compact column, 600 already the
// wide row.
constexpr int kCompactBelow = 600;

// open() returns at once, so the caller carries on while the box is up, and the box deletes itself
// when closed. Plain text keeps markup in an error message from being rendered.
QMessageBox *messageDialog(const QString &name, const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(name);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

// Each call makes new records, so the same product loaded twice has two different pointers.
// Whoever holds an old pointer keeps the old record alive.
QList<ProductRef> shared(const QList<ProductModel> &products)
{
    QList<ProductRef> out;
    out.reserve(products.size());
    for (const ProductModel &p : products)
        out << std::make_shared<const ProductModel>(p);
    return out;
}

QList<DiscountRef> shared(const QList<DiscountModel> &discounts)
{
    QList<DiscountRef> out;
    for (const DiscountModel &d : discounts)
        out << std::make_shared<const DiscountModel>(d);
    return out;
}

} // namespace

OrderContent::OrderContent(std::shared_ptr<ReceiptPrinter> printer, std::shared_ptr<CartService> cart,
                           QWidget *parent)
    : QWidget(parent), m_printer(printer ? std::move(printer) : std::make_shared<PlatformReceiptPrinter>())
{
    m_state.cart = cart ? std::move(cart) : std::make_shared<CartService>();
    setObjectName(QStringLiteral("orderContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new LoadingStack(QStringLiteral("loadingIndicator"), this, 160);
    outer->addWidget(m_stack);
    m_stack->setContent(buildMainPage());

    // The first applyLayout() puts the menu and the cart panel into an arrangement. Both calls
    // come before the loading starts, because a QCoro task runs at once up to its first real wait
    // and already calls refresh() on these widgets.
    applyLayout();
    refresh();
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. An exception is logged here, and menuLoaded is still emitted if the screen
    // exists.
    fireAndForget(
        [](QPointer<OrderContent> self) -> QCoro::Task<> {
            try {
                co_await self->loadMenuData();
            } catch (const std::exception &e) {
                logLine(QStringLiteral("Loading the menu stopped: ") + errorText(e));
            }
            if (self)
                Q_EMIT self->menuLoaded();
        }(this),
        QStringLiteral("Loading the menu"));
}

QWidget *OrderContent::buildMainPage()
{
    m_main = new QWidget(m_stack);
    auto *mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    m_topBar = new OrderTopBar(m_main);
    mainColumn->addWidget(m_topBar);

    m_menu = new QWidget(m_main);
    m_menu->setObjectName(QStringLiteral("menuBrowser"));
    auto *menuColumn = new QVBoxLayout(m_menu);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    m_strip = new CategoryStrip(m_menu);
    menuColumn->addWidget(m_strip);
    m_grid = new ProductGrid(m_menu);
    menuColumn->addWidget(m_grid, 1);

    // Created without a parent; applyLayout() gives it one by adding it to a layout. The callbacks
    // capture this, so the panel must not outlive the screen.
    m_cartPanel = new CartPanel(
        CartPanel::Callbacks{[this](const CartItem &item, int delta) { changeQuantity(item, delta); },
                             [this] { fireAndForget(checkout(), QStringLiteral("Checkout")); },
                             [this] { fireAndForget(holdOrder(), QStringLiteral("Holding the order")); },
                             [this] { clearCart(); }});
    addArrangements(mainColumn);

    connect(m_topBar, &OrderTopBar::queryChanged, this, &OrderContent::setSearchQuery);
    connect(m_strip, &CategoryStrip::categoryChosen, this, &OrderContent::selectCategory);
    connect(m_grid, &ProductGrid::productTapped, this, &OrderContent::addToCart);
    return m_main;
}

// Builds both containers but leaves them without menu and cart, which applyLayout() moves between
// them.
void OrderContent::addArrangements(QVBoxLayout *mainColumn)
{
    // Compact: one scrolling column, menu above cart.
    m_compactScroll = new QScrollArea(m_main);
    m_compactScroll->setObjectName(QStringLiteral("compactScroll"));
    m_compactScroll->setWidgetResizable(true);
    m_compactScroll->setFrameShape(QFrame::NoFrame);
    auto *compactBody = new QWidget(m_compactScroll);
    m_compactColumn = new QVBoxLayout(compactBody);
    m_compactScroll->setWidget(compactBody);
    mainColumn->addWidget(m_compactScroll, 1);

    // Wide: menu (8 parts) beside the cart (5 parts, never narrower than its lines; the lines scroll inside
    // it, its totals and commands stay in view).
    m_wideRow = new QWidget(m_main);
    m_wideRow->setObjectName(QStringLiteral("wideRow"));
    m_wideLayout = new QHBoxLayout(m_wideRow);
    m_wideLayout->setContentsMargins(0, 0, 0, 0);
    m_cartHolder = new QVBoxLayout;
    m_cartHolder->setContentsMargins(0, 0, 0, 0);
    m_wideLayout->addLayout(m_cartHolder, 5);
    mainColumn->addWidget(m_wideRow);
    // This must stay the last item of the column: applyLayout() finds it at count() - 1 to change
    // its stretch.
    mainColumn->addStretch(1);
}

OrderContent::~OrderContent()
{
    if (m_emptySoldCart)
        m_emptySoldCart();
}

void OrderContent::adoptOrderDiscount()
{
    // A reference to the cart's own pointer, so the assignment in the loop changes it too; the
    // loop returns right after.
    const DiscountRef &kept = m_state.cart->orderDiscount;
    if (!kept)
        return;
    // Id, name and percentage must all agree. If a discount went from 10 to 15 percent, the cart
    // keeps its 10 percent record instead of changing the price unasked.
    for (const DiscountRef &d : m_state.discounts) {
        if (d->id == kept->id && d->name == kept->name && d->percentage == kept->percentage) {
            m_state.cart->orderDiscount = d;
            return;
        }
    }
}

void OrderContent::readLocalLists(QList<CategoryModel> &categories, QList<ProductRef> &products,
                                  QList<DiscountRef> &discounts, QList<PaymentType> &paymentTypes)
{
    DatabaseService db;
    categories = db.getCategories();
    products = shared(db.getProducts());
    discounts = shared(db.getDiscounts());
    paymentTypes = db.paymentTypes();
}

// Fills the state twice, from the stored lists and again after the server refresh. With no stored
// categories the first pass is skipped, and the loading display stays until the second.
QCoro::Task<> OrderContent::loadMenuData()
{
    QPointer<OrderContent> self(this);
    QList<CategoryModel> categories;
    QList<ProductRef> products;
    QList<DiscountRef> discounts;
    QList<PaymentType> paymentTypes;
    readLocalLists(categories, products, discounts, paymentTypes);
    // A stored catalogue is usable at once, while the server steps run.
    if (!categories.isEmpty()) {
        m_state.categories = categories;
        m_state.products = products;
        m_state.discounts = discounts;
        m_state.paymentTypes = paymentTypes;
        adoptOrderDiscount();
        if (m_state.selectedCategoryId.isEmpty())
            m_state.selectedCategoryId = categories.first().id;
        m_state.isLoading = false;
        // Tells refresh() that the lists are new; without it the chips and the grid would keep
        // showing the old ones.
        ++m_catalogueVersion;
        refresh();
    }

    co_await Synchroniser::refresh(Synchroniser::catalogueRefresh(), this);
    if (!self)
        co_return;

    // Read again whatever the refresh reported, as its result is not looked at. A category picked
    // during the wait stays selected, because the first one is used only when none is set.
    readLocalLists(categories, products, discounts, paymentTypes);
    m_state.categories = categories;
    m_state.products = products;
    m_state.discounts = discounts;
    m_state.paymentTypes = paymentTypes;
    adoptOrderDiscount();
    if (m_state.selectedCategoryId.isEmpty() && !categories.isEmpty())
        m_state.selectedCategoryId = categories.first().id;
    m_state.isLoading = false;
    ++m_catalogueVersion;
    refresh();
}

QList<ProductRef> OrderContent::filteredProducts() const
{
    QList<ProductRef> shown;
    const QString query = m_state.searchQuery.toLower();
    for (const ProductRef &p : m_state.products) {
        // The search stays inside the selected category: "TEA" finds "Green Tea" only while that
        // product's category is selected.
        if (p->categoryId != m_state.selectedCategoryId)
            continue;
        if (!query.isEmpty() && !p->name.toLower().contains(query))
            continue;
        shown << p;
    }
    return shown;
}

void OrderContent::addToCart(const ProductRef &product)
{
    // While a sale is being completed the cart is what is being stored and printed.
    if (m_state.isProcessing || !product)
        return;
    // A direct add needs both conditions. One available discount is enough to open the dialog,
    // even for a product without variants.
    if (product->variants.size() < 2 && m_state.discounts.isEmpty()) {
        if (product->variants.isEmpty())
            m_state.cart->addToCart(product, product->defaultPrice());
        else
            m_state.cart->addToCart(product, product->variants.first().price, product->variants.first().code);
        refresh();
        return;
    }
    fireAndForget(showItemOptionsDialog(product), QStringLiteral("Item options"));
}

// The product is taken by value so that the coroutine's frame shares ownership of it while the
// dialog is open, even if the lists are reloaded meanwhile.
QCoro::Task<> OrderContent::showItemOptionsDialog(ProductRef product)
{
    QPointer<OrderContent> self(this);
    auto *dialog = new ItemOptionsDialog(product, m_state.discounts, this);
    co_await showDialog(dialog);
    if (!self)
        co_return;
    // The dialog is a child of the screen, so it may be read only after the check above. The
    // choice is copied out before the dialog is released.
    const std::optional<ItemOptionsDialog::Choice> choice = dialog->choice();
    dialog->deleteLater();
    if (!choice || m_state.isProcessing)
        co_return;
    m_state.cart->addToCart(product, choice->price, choice->size, choice->discount, choice->note);
    refresh();
}

void OrderContent::changeQuantity(const CartItem &item, int delta)
{
    if (m_state.isProcessing)
        return;
    // Only the sign of delta counts: 0 and -1 both decrease, and 3 makes a single call to
    // increaseQuantity().
    if (delta < 1)
        m_state.cart->decreaseQuantity(item);
    else
        m_state.cart->increaseQuantity(item);
    refresh();
}

void OrderContent::clearCart()
{
    if (m_state.isProcessing || m_state.cart->isEmpty())
        return;
    m_state.cart->clear();
    refresh();
    Notice::show(this, tr("Cart cleared."), Notice::Kind::Success);
}

QCoro::Task<> OrderContent::holdOrder()
{
    if (m_state.isProcessing || m_state.cart->isEmpty())
        co_return;
    QPointer<OrderContent> self(this);
    // Covers the shift step, so that a second press cannot start another one during the wait.
    m_state.isProcessing = true;
    const bool open = co_await ensureOpenShift(this);
    if (!self)
        co_return;
    // Released before the name dialog opens, which is why the processing flag and the cart are
    // tested again once it closes.
    m_state.isProcessing = false;
    if (!open)
        co_return;
    auto *dialog = new HoldOrderDialog(this);
    co_await showDialog(dialog);
    if (!self)
        co_return;
    const std::optional<HoldOrderDialog::Entry> entry = dialog->entry();
    dialog->deleteLater();
    if (!entry || entry->name.isEmpty() || m_state.isProcessing || m_state.cart->isEmpty())
        co_return;
    // The cart is cleared only after hold() has returned, so a hold that throws leaves its lines
    // in place.
    try {
        Order order = m_state.cart->toOrder();
        order.customerName = entry->name;
        order.note = entry->note;
        Sales().hold(std::move(order));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Holding the order failed: ") + errorText(e));
        co_return;
    }
    m_state.cart->clear();
    refresh();
    Notice::show(this, tr("Order saved for later payment."), Notice::Kind::Success);
}

QCoro::Task<> OrderContent::checkout()
{
    if (m_state.isProcessing || m_state.cart->isEmpty())
        co_return;
    QPointer<OrderContent> self(this);
    // The dialog is window-modal, but a second press must not open a second one either.
    m_state.isProcessing = true;
    const std::optional<CheckoutDialog::Result> result = co_await askForPayment();
    if (!self)
        co_return;
    if (!result) {
        // An order discount chosen in the dialog stays on the cart.
        endCheckout();
        co_return;
    }
    refresh();

    // Lives in the coroutine's frame, so the same object serves both the storing and the upload
    // wait.
    Sales sales;
    const std::optional<Order> order = storeSale(sales, *result);
    if (!order) {
        endCheckout();
        co_return;
    }
    // The sale is stored from here on: nothing below may look as if it was not, or the cashier would
    // store it a second time.
    openCashDrawerFor(*order, this);
    co_await sales.uploadWithin(m_uploadWait);
    if (!self)
        co_return;
    const bool receiptShown = co_await showReceipt(*order);
    if (!self)
        co_return;
    // Disarmed before the cart is reused: left set, it would make the destructor empty a later
    // cart that happened to hold the same lines and discount.
    m_emptySoldCart = nullptr;
    m_state.cart->clear();
    // After a receipt failure the error box is already open, so the empty text suppresses the
    // success notice.
    endCheckout(receiptShown ? tr("Checkout complete. Order cleared.") : QString());
}

// None stands for a vanished screen, a shift that was not opened, an empty cart or a dismissed
// dialog. checkout() tells the first case from the others with its own QPointer.
QCoro::Task<std::optional<CheckoutDialog::Result>> OrderContent::askForPayment()
{
    QPointer<OrderContent> self(this);
    const bool open = co_await ensureOpenShift(this);
    if (!self || !open || m_state.cart->isEmpty())
        co_return std::nullopt;
    auto *dialog = new CheckoutDialog(*m_state.cart, m_state.discounts, m_state.paymentTypes, std::nullopt,
                                      std::nullopt, this);
    co_await showDialog(dialog);
    if (!self)
        co_return std::nullopt;
    const std::optional<CheckoutDialog::Result> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

// An exception from complete() returns before m_emptySoldCart is set, so the cart keeps its lines
// for another try. After success the closure holds the cart by shared pointer and a copy of what
// was sold, so it does not depend on the screen.
std::optional<Order> OrderContent::storeSale(Sales &sales, const CheckoutDialog::Result &result)
{
    // The sale as stored: the receipt is built from it, whatever happens to the screen meanwhile.
    const CartService sold = *m_state.cart;
    Order order = sold.toOrder();
    order.customerName = result.name;
    order.note = result.note;
    order.payments = result.payments;
    try {
        order = sales.complete(std::move(order));
    } catch (const std::exception &e) {
        messageDialog(QStringLiteral("checkoutErrorDialog"), tr("Checkout Error"),
                      tr("An error occurred: ") + errorText(e), this);
        return std::nullopt;
    }
    // The cart outlives the screen: a sale that is stored must leave it empty even when the screen has gone,
    // unless the cashier has changed it since (on the order page opened again meanwhile).
    m_emptySoldCart = [cart = m_state.cart, sold] {
        if (cart->cartItems() == sold.cartItems() && cart->orderDiscount == sold.orderDiscount)
            cart->clear();
    };
    return order;
}

// Takes its own copy of the order, which stays valid across the wait. An exception while reading
// the profile or making the text ends in false, with the sale itself untouched.
QCoro::Task<bool> OrderContent::showReceipt(Order order)
{
    QPointer<OrderContent> self(this);
    QString receipt;
    qint64 paperSize = 0;
    try {
        const StoreProfileModel profile = DatabaseService().getStoreProfile();
        paperSize = profile.paperSize;
        receipt = ReceiptService::generateTextReceipt(
            order, profile, order.cashier ? std::optional<QString>(order.cashier->name) : std::nullopt);
    } catch (const std::exception &e) {
        const QString failure = errorText(e);
        logLine(QStringLiteral("Receipt of ") + order.code + QStringLiteral(" could not be made: ") +
                failure);
        messageDialog(QStringLiteral("receiptErrorDialog"), tr("Receipt Error"),
                      tr("Order %1 is saved, but its receipt could not be made: %2").arg(order.code, failure),
                      this);
        co_return false;
    }
    auto *receiptDialog = new ReceiptDialog(receipt, paperSize, m_printer, this, this);
    co_await showDialog(receiptDialog);
    if (self)
        receiptDialog->deleteLater();
    co_return true;
}

// Clears the flag before the refresh and the signal, so that a slot on checkoutFinished finds the
// screen ready for the next command.
void OrderContent::endCheckout(const QString &notice)
{
    m_state.isProcessing = false;
    refresh();
    if (!notice.isEmpty())
        Notice::show(this, notice, Notice::Kind::Success);
    Q_EMIT checkoutFinished();
}

void OrderContent::selectCategory(const QString &categoryId)
{
    m_state.selectedCategoryId = categoryId;
    refresh();
}

void OrderContent::setSearchQuery(const QString &query)
{
    m_state.searchQuery = query;
    refresh();
}

void OrderContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Moves the same two widgets between the arrangements, so what they show survives a resize. The
// move happens only when the mode changes; the sizes below are worked out on each call.
void OrderContent::applyLayout()
{
    const QSize windowSize = window()->size();
    const bool compact = windowSize.width() < kCompactBelow;
    // m_compact starts as false, which equals the wide mode, so the first call needs the separate
    // flag to place the widgets at all.
    if (!m_layoutApplied || compact != m_compact) {
        m_layoutApplied = true;
        m_compact = compact;
        if (compact) {
            m_compactColumn->addWidget(m_menu);
            m_compactColumn->addWidget(m_cartPanel);
            m_compactColumn->addStretch(1);
        } else {
            // Drop the stretch left behind by the compact column.
            while (m_compactColumn->count() > 0)
                delete m_compactColumn->takeAt(0);
            // Index 0 puts the menu before the cart's layout. With stretches 8 and 5, a row of
            // 1300 pixels splits into about 800 and 500, minimum sizes and spacing aside.
            m_wideLayout->insertWidget(0, m_menu, 8);
            m_cartHolder->addWidget(m_cartPanel);
        }
        m_compactScroll->setVisible(compact);
        m_wideRow->setVisible(!compact);
        m_grid->setCompact(compact);
        m_cartPanel->setScrollsItsLines(!compact);
    }
    // The trailing stretch keeps the wide row at the top; the compact column fills the page itself.
    auto *mainColumn = static_cast<QBoxLayout *>(m_main->layout());
    mainColumn->setStretch(mainColumn->count() - 1, compact ? 0 : 1);
    // The second value is a fifth of the window's width, capped at 300: 1000 gives 200, 2000 gives
    // 300.
    m_topBar->setCompact(compact, std::min(300, windowSize.width() / 5));
    // The wide row takes three quarters of the window's height where the page has that much room, and
    // gives way where it has not: a fixed height would keep the window from being made smaller.
    mainColumn->setStretch(mainColumn->indexOf(m_wideRow), compact ? 0 : 1000);
    // A window 800 high caps the row at 600. The 1000 to 1 stretch lets the row grow up to that
    // cap first, and the trailing stretch takes what is left.
    if (!compact)
        m_wideRow->setMaximumHeight(windowSize.height() * 3 / 4);
}

// Can be called after any change of state, as the costly parts run only when their source differs.
// The shown versions start at -1 and the catalogue at 0, so the first call fills both chips and
// grid.
void OrderContent::refresh()
{
    m_stack->setLoading(m_state.isLoading);
    m_topBar->setQuery(m_state.searchQuery);
    // Rebuilding deletes the chips, and a tapped chip reaches this method from its own click
    // through selectCategory(). The version test keeps that chip alive, since a selection does not
    // raise the version.
    if (m_chipsVersion != m_catalogueVersion) {
        m_strip->setCategories(m_state.categories);
        m_chipsVersion = m_catalogueVersion;
    }
    m_strip->setSelected(m_state.selectedCategoryId);
    if (m_shownCatalogueVersion != m_catalogueVersion || m_shownCategory != m_state.selectedCategoryId ||
        m_shownQuery != m_state.searchQuery) {
        m_grid->setProducts(filteredProducts());
        m_shownCatalogueVersion = m_catalogueVersion;
        m_shownCategory = m_state.selectedCategoryId;
        m_shownQuery = m_state.searchQuery;
    }
    // Refreshed on each call, because no version tracks changes to the cart.
    m_cartPanel->refresh(*m_state.cart);
}

} // namespace selvane
