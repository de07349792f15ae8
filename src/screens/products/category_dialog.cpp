#include "screens/products/category_dialog.h"

#include "screens/products/catalogue_ids.h"
#include "services/database_service.h"
#include "ui/notice.h"
#include "utils/error.h"
#include "widgets/backoffice_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvane {

CategoryDialog::CategoryDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("categoryDialog"));
    setWindowTitle(QStringLiteral("Tambah Kategori"));
    setModal(true);
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    auto *heading = new QLabel(QStringLiteral("Tambah Kategori"), this);
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    column->addWidget(kit::fieldLabel(QStringLiteral("Nama Kategori"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryNameEdit"));
    column->addWidget(m_name);
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("categoryCancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto *add = new QPushButton(QStringLiteral("Tambah"), this);
    add->setObjectName(QStringLiteral("categorySaveButton"));
    add->setProperty("kind", QStringLiteral("primary"));
    add->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CategoryDialog::save);
    // Enter in the only field adds, as "Tambah" does.
    connect(m_name, &QLineEdit::returnPressed, this, &CategoryDialog::save);
    m_name->setFocus();
}

void CategoryDialog::save()
{
    const QString label = m_name->text().trimmed();
    if (label.isEmpty())
        return;
    try {
        DatabaseService().insertCategory(CategoryModel{catalogue_ids::newCategoryId(), label});
    } catch (const std::exception &e) {
        Notice::show(this, QStringLiteral("Error: ") + errorText(e), Notice::Kind::Error);
        return;
    }
    accept();
}

} // namespace selvane
