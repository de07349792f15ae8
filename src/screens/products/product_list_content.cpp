/*
 * Shows the local catalogue as cards filtered by category, and adds, edits and deletes products
 * and categories. loadData fills m_state from the database, and refresh turns that state into the
 * page: chips first, then the filtered list. Clicking a chip only changes the selection and
 * refreshes, without a database read. The dialogs and deletions are coroutines started by the
 * buttons; after a saved change each calls loadData and, if that succeeds, warnAboutServerMenu.
 * After waiting on a dialog they must check that the widget still exists before they touch its
 * members.
 */
#include "screens/products/product_list_content.h"

#include "screens/products/category_dialog.h"
#include "screens/products/product_dialog.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "ui/flow_layout.h"
#include "ui/form_dialog.h"
#include "ui/loading_stack.h"
#include "ui/notice.h"
#include "ui/row_actions.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/app_config.h"
#include "utils/error.h"
#include "widgets/backoffice_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace selvane {

// Builds the whole page before reading data, because refresh and loadData use the stack, the chip
// row and the list.
ProductListContent::ProductListContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    m_stack = new LoadingStack(QStringLiteral("productsProgress"), this);
    column->addWidget(m_stack);

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(buildTopBar(page));
    if (!AppConfig::serverBaseUrl().isEmpty()) {
        auto *note = new QLabel(menuFromServer(), page);
        note->setObjectName(QStringLiteral("serverMenuNote"));
        note->setWordWrap(true);
        note->setProperty("role", QStringLiteral("warning"));
        pageLayout->addWidget(note);
    }
    pageLayout->addWidget(buildCategoryFilter(page));
    pageLayout->addWidget(buildProductList(page), 1);
    m_stack->setContent(page);

    // m_state.loading starts out true, so this first call only switches the stack to loading and
    // returns; chips and list are filled by the refresh inside loadData.
    refresh();
    loadData();
}

QString ProductListContent::menuFromServer()
{
    return tr("Menu diambil dari server toko: setiap sinkronisasi menu (setiap kali Dashboard dimuat atau "
              "halaman Order dibuka) mengganti perubahan lokal.");
}

QHBoxLayout *ProductListContent::buildTopBar(QWidget *page)
{
    auto *top = new QHBoxLayout;
    top->addWidget(kit::headline(tr("Kelola Produk & Menu"), QStringLiteral("productsTitle"), page), 1);
    QPushButton *categoryButton = kit::glyphButton(tr("Kategori"), QStringLiteral("categoryButton"),
                                                   QStringLiteral("outlined"), kit::glyph::category, page);
    top->addWidget(categoryButton);
    QPushButton *addButton = kit::glyphButton(tr("Tambah Produk"), QStringLiteral("addProductButton"),
                                              QStringLiteral("primary"), kit::glyph::add, page);
    top->addWidget(addButton);
    connect(categoryButton, &QPushButton::clicked, this,
            [this] { fireAndForget(showCategoryDialog(), QStringLiteral("Category dialog")); });
    connect(addButton, &QPushButton::clicked, this,
            [this] { fireAndForget(showProductDialog(std::nullopt), QStringLiteral("Product dialog")); });
    return top;
}

// Leaves the chip row empty, as no categories are loaded yet; refreshChips fills it, finds chips
// beneath m_filterBlock by object name, and hides the block while there are no categories.
QWidget *ProductListContent::buildCategoryFilter(QWidget *page)
{
    m_filterBlock = new QWidget(page);
    m_filterBlock->setObjectName(QStringLiteral("categoryFilter"));
    auto *filterLayout = new QVBoxLayout(m_filterBlock);
    filterLayout->setContentsMargins(0, 8, 0, 8);
    filterLayout->addWidget(form::fieldLabel(tr("Filter Kategori"), m_filterBlock));
    // The chips wrap onto further rows rather than widening the page.
    auto *chipArea = new QWidget(m_filterBlock);
    chipArea->setObjectName(QStringLiteral("categoryChips"));
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    chipArea->setSizePolicy(chipPolicy);
    m_chipRow = new FlowLayout(chipArea);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(chipArea);
    return m_filterBlock;
}

// Builds the two pages that refresh switches between by index, so the order of adding counts: the
// empty message is 0, the list is 1.
QWidget *ProductListContent::buildProductList(QWidget *page)
{
    m_listStack = new QStackedWidget(page);
    auto *empty = new QWidget(page);
    empty->setObjectName(QStringLiteral("emptyProducts"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(kit::glyphPixmap(kit::glyph::inbox, currentTheme().muted, 64));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyProductsTitle"));
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(tr("Tekan \"Tambah Produk\" untuk memulai"), empty);
    hint->setProperty("role", QStringLiteral("muted"));
    emptyLayout->addWidget(hint, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_listStack->addWidget(empty);
    m_list = new QListWidget(page);
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setSpacing(4);
    m_listStack->addWidget(m_list);
    return m_listStack;
}

// Groups the digits without the sign, so a minus does not count as a digit when the points are
// placed. 2499.5 gives "Rp 2.500", -18000 gives "Rp -18.000" and 500 stays "Rp 500".
QString ProductListContent::priceLabel(double price)
{
    const qint64 whole = std::llround(price);
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Works from the right so that an inserted point does not shift the positions still to come:
    // 1234567 gets one at 4 (1234.567), then at 1 (1.234.567). Stopping above 0 keeps 123456 from
    // starting with a point.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return QStringLiteral("Rp ") + (whole < 0 ? QStringLiteral("-") : QString()) + digits;
}

// Returns false when the read failed, after showing the error, so callers can leave out their own
// notice. Both paths clear the loading flag; otherwise refresh would stop early and the page would
// stay on loading.
bool ProductListContent::loadData()
{
    m_state.loading = true;
    refresh();
    try {
        DatabaseService db;
        // Both lists are read into locals first: if the second query throws, m_state keeps the
        // previous categories and products together, and the handler's refresh shows those.
        QList<CategoryModel> categories = db.getCategories();
        QList<ProductModel> products = db.getProducts();
        m_state.categories = std::move(categories);
        m_state.products = std::move(products);
        m_state.loading = false;
        refresh();
        return true;
    } catch (const std::exception &e) {
        m_state.loading = false;
        refresh();
        Notice::show(this, tr("Error loading data: ") + errorText(e), Notice::Kind::Error);
        return false;
    }
}

// No value stands for all products. Clicking the chosen category again selects it again rather
// than clearing the filter; the "Semua" chip does that.
void ProductListContent::selectCategory(const std::optional<CategoryModel> &category)
{
    m_state.selected = category;
    refresh();
}

// Builds "Semua" and one chip per category. Checked states and the visibility of the delete
// buttons are left to refreshChips, which sets them straight after calling this.
void ProductListContent::rebuildChips()
{
    // A layout item does not own its widget, so both are deleted. The widget goes at once, not
    // through deleteLater, because refreshChips then looks chips up by name and could find an old
    // one.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *chipArea = m_chipRow->parentWidget();
    auto *all = new QPushButton(tr("Semua"), chipArea);
    all->setObjectName(QStringLiteral("categoryChipAll"));
    all->setCheckable(true);
    connect(all, &QPushButton::clicked, this, [this] { selectCategory(std::nullopt); });
    m_chipRow->addWidget(all);
    for (const CategoryModel &category : m_state.categories) {
        auto *chip = new QWidget(chipArea);
        chip->setObjectName(QStringLiteral("categoryChip_") + category.id);
        auto *layout = new QHBoxLayout(chip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("deleteCategoryChipButton"));
        remove->setToolTip(tr("Hapus Kategori"));
        remove->setIcon(kit::glyphIcon(kit::glyph::close, currentTheme().muted, 16));
        remove->setAutoRaise(true);
        layout->addWidget(remove);
        // A button reads "&" as a mnemonic marker; the label is shown as it is.
        auto *label = new QPushButton(QString(category.label).replace(u'&', QStringLiteral("&&")), chip);
        label->setObjectName(QStringLiteral("categoryChipButton"));
        label->setCheckable(true);
        layout->addWidget(label);
        connect(label, &QPushButton::clicked, this, [this, category] { selectCategory(category); });
        connect(remove, &QToolButton::clicked, this, [this, category] {
            fireAndForget(deleteCategory(category), QStringLiteral("Category deletion"));
        });
        m_chipRow->addWidget(chip);
    }
    // Must follow each rebuild: with the old list left here, refreshChips would rebuild on every
    // refresh, even during a click on one of the chips.
    m_chipCategories = m_state.categories;
}

// Redraws chips and list from m_state alone. While loading it only switches the stack and leaves
// chips, cards and m_filtered as they were.
void ProductListContent::refresh()
{
    m_stack->setLoading(m_state.loading);
    if (m_state.loading)
        return;
    refreshChips();

    const QString selectedId = m_state.selected ? m_state.selected->id : QString();
    m_filtered.clear();
    for (const ProductModel &p : m_state.products)
        if (!m_state.selected || p.categoryId == selectedId)
            m_filtered.append(p);

    m_list->clear();
    if (m_filtered.isEmpty()) {
        m_emptyTitle->setText(m_state.selected ? tr("Tidak ada produk di kategori ini")
                                               : tr("Belum ada produk"));
        m_listStack->setCurrentIndex(0);
        return;
    }
    m_listStack->setCurrentIndex(1);
    for (const ProductModel &product : m_filtered) {
        // Stays empty when no loaded category has the product's category id; the card then hides
        // its category line.
        QString categoryLabel;
        for (const CategoryModel &c : m_state.categories)
            if (c.id == product.categoryId) {
                categoryLabel = c.label;
                break;
            }
        QWidget *card = buildProductCard(product, categoryLabel);
        auto *item = new QListWidgetItem(m_list);
        // A list item does not take its size from the widget placed on it, so the card's size hint
        // is handed over.
        item->setSizeHint(card->sizeHint());
        m_list->setItemWidget(item, card);
    }
}

// Brings the chips in line with m_state. They are rebuilt only when needed, so a click that merely
// changes the filter does not delete the button still handling it.
void ProductListContent::refreshChips()
{
    m_filterBlock->setVisible(!m_state.categories.isEmpty());
    // Compares id and label in order, so a renamed or moved category counts as a change; lists of
    // different length are unequal too.
    const bool sameCategories =
        std::equal(m_chipCategories.begin(), m_chipCategories.end(), m_state.categories.begin(),
                   m_state.categories.end(), [](const CategoryModel &a, const CategoryModel &b) {
                       return a.id == b.id && a.label == b.label;
                   });
    // The count matters when there are no categories: the empty list equals the initially empty
    // m_chipCategories, yet the "Semua" chip looked up below has to exist.
    if (!sameCategories || m_chipRow->count() == 0)
        rebuildChips();
    const QString selectedId = m_state.selected ? m_state.selected->id : QString();
    auto *all = m_filterBlock->findChild<QPushButton *>(QStringLiteral("categoryChipAll"));
    // A checkable button flips its own state on a click, so the state is set again from the
    // selection: clicking the chip already chosen would otherwise leave it unchecked.
    all->setChecked(!m_state.selected);
    all->setIcon(m_state.selected ? QIcon()
                                  : kit::glyphIcon(kit::glyph::check, currentTheme().onSurface, 16));
    for (const CategoryModel &category : m_state.categories) {
        auto *chip = m_filterBlock->findChild<QWidget *>(QStringLiteral("categoryChip_") + category.id);
        const bool selected = m_state.selected && category.id == selectedId;
        chip->findChild<QPushButton *>(QStringLiteral("categoryChipButton"))->setChecked(selected);
        chip->findChild<QToolButton *>(QStringLiteral("deleteCategoryChipButton"))->setVisible(selected);
    }
}

QWidget *ProductListContent::buildProductCard(const ProductModel &product, const QString &categoryLabel)
{
    QFrame *card = kit::card(m_list);
    card->setObjectName(QStringLiteral("productCard"));
    card->setProperty("productId", product.id);
    auto *row = new QHBoxLayout(card);
    auto *icon = new QLabel(card);
    icon->setPixmap(kit::glyphPixmap(kit::glyph::fastfood, currentTheme().primary, 32));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    // Names come from the server's menu as well as from this screen: shown as text, never as markup.
    auto *name = new QLabel(product.name, card);
    name->setObjectName(QStringLiteral("productName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(name);
    auto *price = new QLabel(priceLabel(product.defaultPrice()), card);
    price->setObjectName(QStringLiteral("productPrice"));
    texts->addWidget(price);
    auto *category = new QLabel(categoryLabel, card);
    category->setObjectName(QStringLiteral("productCategory"));
    category->setTextFormat(Qt::PlainText);
    category->setProperty("role", QStringLiteral("muted"));
    category->setVisible(!categoryLabel.isEmpty());
    texts->addWidget(category);
    row->addLayout(texts, 1);
    QToolButton *edit = row_actions::editButton(QStringLiteral("editProductButton"), tr("Edit Produk"), card);
    QToolButton *remove =
        row_actions::deleteButton(QStringLiteral("deleteProductButton"), tr("Hapus Produk"), card);
    row->addWidget(edit);
    row->addWidget(remove);
    // Each handler keeps its own copy of the product, because m_filtered, which the reference
    // comes from, is cleared and refilled by every refresh that is not loading.
    connect(edit, &QToolButton::clicked, this,
            [this, product] { fireAndForget(showProductDialog(product), QStringLiteral("Product dialog")); });
    connect(remove, &QToolButton::clicked, this,
            [this, product] { fireAndForget(deleteProduct(product), QStringLiteral("Product deletion")); });
    return card;
}

void ProductListContent::warnAboutServerMenu()
{
    if (!AppConfig::serverBaseUrl().isEmpty())
        Notice::show(this, tr("Tersimpan di perangkat ini. ") + menuFromServer(), Notice::Kind::Warning);
}

// Takes the product by value, because the coroutine goes on after its caller has returned. Stops
// at once without categories, as the dialog is given its categories from here.
QCoro::Task<> ProductListContent::showProductDialog(std::optional<ProductModel> product)
{
    if (m_state.categories.isEmpty()) {
        Notice::show(this, tr("Silakan tambah kategori terlebih dahulu"), Notice::Kind::Warning);
        co_return;
    }
    // The widget can be destroyed while the dialog is open, and the dialog, being its child, goes
    // with it. QPointer turns null for both, so each is tested after the co_await.
    QPointer<ProductListContent> self(this);
    QPointer<ProductDialog> dialog = new ProductDialog(m_state.categories, product, this);
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    // The notice depends on the load: after a failed one the error notice is the one to be seen.
    if (loadData())
        warnAboutServerMenu();
}

QCoro::Task<> ProductListContent::showCategoryDialog()
{
    QPointer<ProductListContent> self(this);
    QPointer<CategoryDialog> dialog = new CategoryDialog(this);
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    if (loadData())
        warnAboutServerMenu();
}

// Deletes only when the question was accepted. The product is the coroutine's own copy, so its id
// stays valid if the list is reloaded meanwhile.
QCoro::Task<> ProductListContent::deleteProduct(ProductModel product)
{
    QPointer<ProductListContent> self(this);
    QPointer<QDialog> dialog =
        kit::confirmDialog(this, tr("Hapus Produk"), tr("Hapus produk \"%1\"?").arg(product.name),
                           QStringLiteral("confirmDeleteProductDialog"));
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        DatabaseService().deleteProduct(product.id);
    } catch (const std::exception &e) {
        Notice::show(this, tr("Error: ") + errorText(e), Notice::Kind::Error);
        co_return;
    }
    if (loadData())
        warnAboutServerMenu();
}

QCoro::Task<> ProductListContent::deleteCategory(CategoryModel category)
{
    // A category that still holds products stays: the order screen shows products only under their own
    // category, so products of a deleted one could no longer be sold.
    qsizetype held = 0;
    // Counts in the database, not in m_state.products, so the answer does not rest on an earlier
    // load. If the count fails, nothing is deleted.
    try {
        for (const ProductModel &p : DatabaseService().getProducts())
            held += p.categoryId == category.id ? 1 : 0;
    } catch (const std::exception &e) {
        Notice::show(this, tr("Error: ") + errorText(e), Notice::Kind::Error);
        co_return;
    }
    if (held > 0) {
        Notice::show(this,
                     tr("Kategori \"%1\" masih memiliki %2 produk. Pindahkan produk tersebut ke "
                        "kategori lain terlebih dahulu.")
                         .arg(category.label)
                         .arg(held),
                     Notice::Kind::Warning);
        co_return;
    }
    QPointer<ProductListContent> self(this);
    QPointer<QDialog> dialog = kit::confirmDialog(
        this, tr("Hapus Kategori"),
        tr("Hapus kategori \"%1\"? Produk di kategori ini tidak akan terhapus.").arg(category.label),
        QStringLiteral("confirmDeleteCategoryDialog"));
    const int result = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        DatabaseService().deleteCategory(category.id);
    } catch (const std::exception &e) {
        Notice::show(this, tr("Error: ") + errorText(e), Notice::Kind::Error);
        co_return;
    }
    if (loadData())
        warnAboutServerMenu();
}

} // namespace selvane
