/*
 * Fills a list with one item per paired device and closes on the first row chosen. deviceRow()
 * builds the widget that is seen, which is laid over an item holding only accessibility text and a
 * size. Rows keep the order of the given devices, so the row number stored by choose() is also the
 * index into the caller's list.
 */
#include "widgets/printer_selection_dialog.h"

#include "ui/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace selvane {

namespace {
QWidget *deviceRow(const PairedDevice &device, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("printerRow"));
    auto *icon = new QLabel(row);
    icon->setPixmap(icons::pixmap(IconKind::Print, row->palette().color(QPalette::WindowText), 28));
    // A free function has no tr() of its own; the dialog's keeps the text in the same translation
    // context as below.
    auto *name = new QLabel(device.name.value_or(PrinterSelectionDialog::tr("Unknown Device")), row);
    name->setObjectName(QStringLiteral("printerName"));
    name->setTextFormat(Qt::PlainText); // device names come from the platform
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *address = new QLabel(device.address.value_or(QString()), row);
    address->setObjectName(QStringLiteral("printerAddress"));
    address->setTextFormat(Qt::PlainText);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(address);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return row;
}
} // namespace

PrinterSelectionDialog::PrinterSelectionDialog(const QList<PairedDevice> &devices, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("printerSelectionDialog"));
    setWindowTitle(tr("Select Printer"));
    setMinimumWidth(320);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("printerList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const PairedDevice &device : devices) {
        auto *item = new QListWidgetItem(m_list);
        // The item's own text is what accessibility tools read; the row widget draws it.
        item->setData(Qt::AccessibleTextRole, device.name.value_or(tr("Unknown Device")));
        QWidget *row = deviceRow(device, m_list);
        // The list sizes a row from its item, not from the widget set on it.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_list);

    // Activation adds the keyboard's Enter to the mouse click. Where the platform also activates
    // on a click, one click sends both signals, and choose() acts on the first alone.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });
}

void PrinterSelectionDialog::choose(int row)
{
    // This tests whether a row is stored, not its number, so row 0 counts as chosen too.
    if (m_chosen || row < 0)
        return;
    m_chosen = row;
    accept();
}

} // namespace selvane
