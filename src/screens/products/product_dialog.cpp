/*
 * Edits a product and its variants in one form, for a new product as well as an existing one. The
 * constructor builds the widgets, then fill puts in the product's values; m_rows holds one entry
 * per variant, in the order shown, with pointers to its widgets and the id of a variant that
 * already exists. Adding and removing change that list and then renumber it through refreshRows.
 * On saving, the rows are read back, checked together, given ids where they have none, and written
 * as one product.
 */
#include "screens/products/product_dialog.h"

#include "screens/products/catalogue_ids.h"
#include "services/database_service.h"
#include "ui/notice.h"
#include "ui/row_actions.h"
#include "utils/error.h"
#include "utils/formatters.h"
#include "widgets/backoffice_kit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace selvane {

namespace {
// What is wrong with a row, worst first.
QString required() { return ProductDialog::tr("Semua field wajib diisi"); }
// These texts double as the identity of a fault: save compares the translated strings to find the
// worst one, so no two of them may be translated alike.
QString invalidPrice() { return ProductDialog::tr("Harga tidak valid"); }
QString sameCode() { return ProductDialog::tr("Kode produk tidak boleh sama"); }
} // namespace

ProductDialog::ProductDialog(const QList<CategoryModel> &categories,
                             const std::optional<ProductModel> &product, QWidget *parent)
    : FormDialog(QStringLiteral("productDialog"), product ? tr("Edit Produk") : tr("Tambah Produk"), parent),
      m_categories(categories), m_product(product)
{
    setMinimumWidth(600);
    column()->addWidget(buildBody(), 1);
    addButtons(QStringLiteral("productCancelButton"), QStringLiteral("productSaveButton"),
               product ? tr("Simpan") : tr("Tambah"));
    // Needs the fields and the rows area that buildBody creates, so it cannot come earlier.
    fill();
    // Room for three variants and the add button before the form scrolls.
    resize(680, 680);
    m_name->setFocus();
}

QWidget *ProductDialog::buildBody()
{
    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area and grow with its rows, scrolling once
    // they no longer fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->addWidget(form::fieldLabel(tr("Nama Produk"), body));
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("productNameEdit"));
    column->addWidget(m_name);
    column->addWidget(form::fieldLabel(tr("Kategori"), body));
    m_category = new QComboBox(body);
    m_category->setObjectName(QStringLiteral("productCategoryCombo"));
    // The id travels with the entry as item data: fill finds the product's category by it and save
    // reads it back, so labels need not be unique.
    for (const CategoryModel &c : std::as_const(m_categories))
        m_category->addItem(c.label, c.id);
    column->addWidget(m_category);
    column->addSpacing(8);
    auto *variants = new QLabel(tr("Varian (Minimal 1)"), body);
    variants->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(variants);
    m_rowsArea = new QWidget(body);
    m_rowsArea->setObjectName(QStringLiteral("variantRows"));
    m_rowsLayout = new QVBoxLayout(m_rowsArea);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    column->addWidget(m_rowsArea);
    m_addVariant = kit::glyphButton(tr("Tambah Varian"), QStringLiteral("addVariantButton"),
                                    QStringLiteral("outlined"), kit::glyph::add, body);
    // Otherwise Enter in one of the dialog's line edits could press this button and add a row.
    m_addVariant->setAutoDefault(false);
    column->addWidget(m_addVariant, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(body);
    connect(m_addVariant, &QPushButton::clicked, this, [this] {
        // The reference points into m_rows and holds only until a row is added or removed;
        // refreshRows merely changes the rows in place.
        VariantRow &row = addVariantRow(ProductVariant{}, std::nullopt);
        refreshRows();
        row.name->setFocus();
    });
    return scroll;
}

void ProductDialog::fill()
{
    if (m_product) {
        m_name->setText(m_product->name);
        for (const ProductVariant &v : m_product->variants)
            addVariantRow(v, v.id);
        // A product whose category is gone opens on the first category.
        m_category->setCurrentIndex(std::max(0, m_category->findData(m_product->categoryId)));
    }
    // Covers a new product and also an edited one that has no variants, so the form opens with at
    // least one row.
    if (m_rows.isEmpty())
        addVariantRow(ProductVariant{QString(), QStringLiteral("Reguler"), 0.0, QString()}, std::nullopt);
    refreshRows();
}

// Builds the widgets of one variant and appends their pointers to m_rows. The box is the parent of
// the row's widgets, so deleting it deletes them too. The title is left empty and the remove
// button as created, because both depend on the whole list: the caller has to run refreshRows
// afterwards.
ProductDialog::VariantRow &ProductDialog::addVariantRow(const ProductVariant &variant,
                                                        const std::optional<QString> &id)
{
    VariantRow row;
    row.id = id;
    row.box = kit::card(m_rowsArea);
    row.box->setObjectName(QStringLiteral("variantRow"));
    // One line per variant: its three fields side by side under their labels, the remove button at the end.
    auto *grid = new QGridLayout(row.box);
    grid->setContentsMargins(12, 6, 6, 8);
    grid->setVerticalSpacing(4);
    row.title = new QLabel(row.box);
    row.title->setObjectName(QStringLiteral("variantTitle"));
    row.title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(row.title, 0, 0, 1, 3);
    row.remove =
        row_actions::deleteButton(QStringLiteral("removeVariantButton"), tr("Hapus Varian"), row.box);
    grid->addWidget(row.remove, 0, 3, Qt::AlignRight);
    const QStringList labels{tr("Nama Varian (contoh: Reguler, Large)"), tr("Harga"),
                             tr("Kode Produk (contoh: KSA-REG)")};
    for (int c = 0; c < labels.size(); ++c) {
        QLabel *label = form::fieldLabel(labels.at(c), row.box);
        label->setWordWrap(true);
        grid->addWidget(label, 1, c, Qt::AlignBottom);
    }
    row.name = new QLineEdit(variant.name, row.box);
    row.name->setObjectName(QStringLiteral("variantNameEdit"));
    grid->addWidget(row.name, 2, 0);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(4);
    priceRow->addWidget(new QLabel(tr("Rp "), row.box));
    // A row without an id is new: its price starts empty and has to be typed, instead of showing a
    // zero that parsePrice would refuse.
    row.price = new QLineEdit(id ? priceText(variant.price) : QString(), row.box);
    row.price->setObjectName(QStringLiteral("priceEdit"));
    row.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceRow->addWidget(row.price, 1);
    grid->addLayout(priceRow, 2, 1);
    row.code = new QLineEdit(variant.code, row.box);
    row.code->setObjectName(QStringLiteral("codeEdit"));
    grid->addWidget(row.code, 2, 2, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    row.error = form::fieldError(QStringLiteral("variantError"), row.box);
    grid->addWidget(row.error, 3, 0, 1, 4);
    m_rowsLayout->addWidget(row.box);

    // The lambdas below capture these pointers, since the local row is gone when they run and
    // positions in m_rows shift with every removal.
    QFrame *box = row.box;
    QLineEdit *code = row.code;
    connect(row.remove, &QToolButton::clicked, this, [this, box] { removeVariantRow(box); });
    // Enter in the form's last field saves, as the save button does.
    connect(code, &QLineEdit::returnPressed, this, [this, code] {
        // Decided at the key press, because the last row may be a different one by then.
        if (!m_rows.isEmpty() && m_rows.last().code == code)
            save();
    });
    m_rows.append(row);
    return m_rows.last();
}

void ProductDialog::removeVariantRow(QFrame *box)
{
    // Keeps at least one row even if this is called while the remove button should be disabled.
    if (m_rows.size() < 2)
        return;
    const auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [box](const VariantRow &r) { return r.box == box; });
    if (it == m_rows.end())
        return;
    // Only the entry with the pointers goes here; the widgets still exist and are disposed of
    // through box.
    m_rows.erase(it);
    // The remove button that asked for this sits inside the box: it goes once its click has returned.
    box->hide();
    box->setParent(nullptr);
    box->deleteLater();
    refreshRows();
}

void ProductDialog::refreshRows()
{
    // Titles follow the position: when the second of three rows is removed, "Varian 3" becomes
    // "Varian 2".
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i].title->setText(tr("Varian %1").arg(i + 1));
        // The last variant stays: a product is sold through one of its variants.
        m_rows[i].remove->setEnabled(m_rows.size() > 1);
    }
}

QString ProductDialog::priceText(double price)
{
    // As the till writes amounts, so that the field reads back what it shows.
    return Formatters::formatPrice(price);
}

// Zero and negative amounts are refused just like text that is no amount, so a returned price is
// above zero. The caller trims the text.
std::optional<double> ProductDialog::parsePrice(const QString &trimmed)
{
    const std::optional<double> price = Formatters::parseAmount(trimmed);
    if (!price || *price <= 0)
        return std::nullopt;
    return price;
}

// "Kopi Susu" becomes "KOPI-SUSU". Each space is replaced on its own, so two in a row give two
// hyphens, and an empty name gives an empty code.
QString ProductDialog::codeFromName(const QString &name)
{
    QString code = name.toUpper();
    for (QChar &c : code)
        if (c.isSpace())
            c = QLatin1Char('-');
    return code;
}

// Reads and checks all rows, then gives ids, then writes; any fault returns before the database is
// touched. The lists m_rows, variants and rowErrors run in step by index, so each pass over the
// rows must append exactly one entry to both others, faulty or not.
void ProductDialog::save()
{
    const QString name = m_name->text().trimmed();
    // Every row is checked and says what is wrong with it; the message names the first kind of fault in
    // the order the single-variant form always used: a missing field, then a price, then a repeated code
    // (the till tells a product's variants apart by their codes).
    QList<ProductVariant> variants;
    QStringList rowErrors;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const VariantRow &row = m_rows.at(i);
        ProductVariant v;
        // Empty for a new variant until the rows have passed the checks and an id is made for it.
        v.id = row.id.value_or(QString());
        v.name = row.name->text().trimmed();
        const QString priceInput = row.price->text().trimmed();
        // Left empty, the code is derived: for the product "Kopi Susu" the first row gets
        // KOPI-SUSU, and a second one named "Large" gets KOPI-SUSU-LARGE.
        const QString codeInput = row.code->text().trimmed();
        // The first variant's code defaults to the product's name, a further one's to both names.
        v.code = !codeInput.isEmpty() ? codeInput
                 : i == 0             ? codeFromName(name)
                                      : codeFromName(name + QLatin1Char(' ') + v.name);
        QString error;
        if (v.name.isEmpty() || priceInput.isEmpty()) {
            error = required();
        } else if (const std::optional<double> price = parsePrice(priceInput)) {
            v.price = *price;
        } else {
            error = invalidPrice();
        }
        // Codes are compared only when the row has no other fault, and only with the rows above,
        // so of two equal codes the lower row is marked. Derived codes take part as well, and rows
        // above count even if they have faults of their own.
        if (error.isEmpty())
            for (const ProductVariant &earlier : std::as_const(variants))
                if (!earlier.code.isEmpty() && earlier.code == v.code)
                    error = sameCode();
        variants.append(v);
        rowErrors.append(error);
    }
    // Done for every row, so that one put right since the last attempt receives an empty text in
    // place of its old message.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        form::setFieldError(m_rows.at(i).error, rowErrors.at(i));
    for (const QString &fault : {required(), invalidPrice(), sameCode()}) {
        // The product's name belongs to no row, so it is tested here and counts as a missing
        // field. With a missing name in one row and a bad price in another, only the missing field
        // is announced, while both rows carry their own message.
        if ((fault == required() && name.isEmpty()) || rowErrors.contains(fault)) {
            Notice::show(this, fault, Notice::Kind::Error);
            return;
        }
    }

    // Ids of existing variants are gathered from all rows first, because a new row must avoid
    // those below it too.
    QStringList taken;
    for (const VariantRow &row : std::as_const(m_rows))
        if (row.id)
            taken.append(*row.id);
    // Existing variants keep their ids, which sales are stored with. Each new id joins the list at
    // once: if the clock reads 1000 for three new rows, they get 1000, 1001 and 1002.
    for (qsizetype i = 0; i < variants.size(); ++i)
        if (!m_rows.at(i).id) {
            variants[i].id = catalogue_ids::newVariantId(taken);
            taken.append(variants[i].id);
        }
    const QString categoryId = m_category->currentData().toString();
    // The service is created inside the block, so an exception from opening it is reported like a
    // failed write. The dialog then stays open with the input intact.
    try {
        DatabaseService db;
        if (!m_product) {
            db.insertProduct(ProductModel{catalogue_ids::newProductId(), name, categoryId, variants});
        } else {
            // Starts from a copy of the product as it was given, which keeps its id, and replaces
            // just what the form edits. The variant list is replaced as a whole, so removed rows
            // are absent from it.
            ProductModel edited = *m_product;
            edited.name = name;
            edited.categoryId = categoryId;
            edited.variants = variants;
            db.updateProduct(edited);
        }
    } catch (const std::exception &e) {
        Notice::show(this, tr("Error: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
