/*
 * Asks for a category name in a form with one field and inserts it in the database under a newly
 * made id. The dialog is accepted only after the insert has returned without an exception, so an
 * accepted result means the category was stored.
 */
#include "screens/products/category_dialog.h"

#include "screens/products/catalogue_ids.h"
#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace selvane {

CategoryDialog::CategoryDialog(QWidget *parent)
    : FormDialog(QStringLiteral("categoryDialog"), tr("Tambah Kategori"), parent)
{
    setMinimumWidth(380);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryNameEdit"));
    addField(tr("Nama Kategori"), m_name);
    column()->addSpacing(12);
    addButtons(QStringLiteral("categoryCancelButton"), QStringLiteral("categorySaveButton"), tr("Tambah"));
    // Enter in the only field adds, as "Tambah" does.
    connect(m_name, &QLineEdit::returnPressed, this, &CategoryDialog::save);
    m_name->setFocus();
}

void CategoryDialog::save()
{
    // Trimmed first, so a name of nothing but spaces counts as empty.
    const QString label = m_name->text().trimmed();
    if (label.isEmpty())
        return;
    try {
        DatabaseService().insertCategory(CategoryModel{catalogue_ids::newCategoryId(), label});
    } catch (const std::exception &e) {
        Notice::show(this, tr("Error: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
