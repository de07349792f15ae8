#include "screens/products/product_dialog.h"

#include "screens/products/catalogue_ids.h"
#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "widgets/backoffice_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace selvane {

ProductDialog::ProductDialog(const QList<CategoryModel> &categories,
                             const std::optional<ProductModel> &product, QWidget *parent)
    : QDialog(parent), m_categories(categories), m_product(product)
{
    const bool editing = product.has_value();
    const QString title = editing ? QStringLiteral("Edit Produk") : QStringLiteral("Tambah Produk");
    setObjectName(QStringLiteral("productDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(440);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 20);
    auto *heading = new QLabel(title, this);
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    outer->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->addWidget(kit::fieldLabel(QStringLiteral("Nama Produk"), body));
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("productNameEdit"));
    column->addWidget(m_name);
    column->addWidget(kit::fieldLabel(QStringLiteral("Kategori"), body));
    m_category = new QComboBox(body);
    m_category->setObjectName(QStringLiteral("productCategoryCombo"));
    for (const CategoryModel &c : categories)
        m_category->addItem(c.label, c.id);
    column->addWidget(m_category);
    column->addSpacing(8);
    auto *variants = new QLabel(QStringLiteral("Varian (Minimal 1)"), body);
    variants->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(variants);
    column->addWidget(kit::fieldLabel(QStringLiteral("Nama Varian (contoh: Reguler, Large)"), body));
    m_variantName = new QLineEdit(body);
    m_variantName->setObjectName(QStringLiteral("variantNameEdit"));
    column->addWidget(m_variantName);
    column->addWidget(kit::fieldLabel(QStringLiteral("Harga"), body));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("Rp "), body));
    m_price = new QLineEdit(body);
    m_price->setObjectName(QStringLiteral("priceEdit"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceRow->addWidget(m_price, 1);
    column->addLayout(priceRow);
    column->addWidget(kit::fieldLabel(QStringLiteral("Kode Produk (contoh: KSA-REG)"), body));
    m_code = new QLineEdit(body);
    m_code->setObjectName(QStringLiteral("codeEdit"));
    column->addWidget(m_code);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("productCancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), this);
    save->setObjectName(QStringLiteral("productSaveButton"));
    save->setProperty("kind", QStringLiteral("primary"));
    save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ProductDialog::save);

    m_variantName->setText(QStringLiteral("Reguler"));
    if (editing) {
        m_name->setText(product->name);
        if (!product->variants.isEmpty()) {
            const ProductVariant &first = product->variants.first();
            m_variantName->setText(first.name);
            m_price->setText(priceText(first.price));
            m_code->setText(first.code);
        }
        // A product whose category is gone opens on the first category.
        m_category->setCurrentIndex(std::max(0, m_category->findData(product->categoryId)));
    }
    m_name->setFocus();
}

QString ProductDialog::priceText(double price)
{
    QString text = QString::number(price, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && std::isfinite(price))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> ProductDialog::parsePrice(const QString &trimmed)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$"));
    if (grouped.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double price = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(price) || price <= 0)
        return std::nullopt;
    return price;
}

QString ProductDialog::codeFromName(const QString &name)
{
    QString code = name.toUpper();
    for (QChar &c : code)
        if (c.isSpace())
            c = QLatin1Char('-');
    return code;
}

void ProductDialog::save()
{
    const QString name = m_name->text().trimmed();
    const QString variantName = m_variantName->text().trimmed();
    const QString priceInput = m_price->text().trimmed();
    const QString codeInput = m_code->text().trimmed();
    if (name.isEmpty() || variantName.isEmpty() || priceInput.isEmpty()) {
        Notice::show(this, QStringLiteral("Semua field wajib diisi"), Notice::Kind::Error);
        return;
    }
    const std::optional<double> price = parsePrice(priceInput);
    if (!price) {
        Notice::show(this, QStringLiteral("Harga tidak valid"), Notice::Kind::Error);
        return;
    }
    const bool keepsVariant = m_product && !m_product->variants.isEmpty();
    ProductVariant variant;
    variant.id = keepsVariant ? m_product->variants.first().id : catalogue_ids::newVariantId();
    variant.name = variantName;
    variant.price = *price;
    variant.code = codeInput.isEmpty() ? codeFromName(name) : codeInput;
    const QString categoryId = m_category->currentData().toString();
    try {
        DatabaseService db;
        if (!m_product) {
            db.insertProduct(ProductModel{catalogue_ids::newProductId(), name, categoryId, {variant}});
        } else {
            ProductModel edited = *m_product;
            edited.name = name;
            edited.categoryId = categoryId;
            if (edited.variants.isEmpty())
                edited.variants.append(variant);
            else
                edited.variants[0] = variant;
            db.updateProduct(edited);
        }
    } catch (const std::exception &e) {
        Notice::show(this, QStringLiteral("Error: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
