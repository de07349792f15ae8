/*
 * Builds the dashboard's cards of today's figures. DashboardCard lays out a title, a subtitle and
 * an empty body; each derived card fills that body in its constructor and rewrites its figures in
 * setFigures(). The two list cards keep a stack of two pages, the empty message first and the list
 * second, and rebuild their lines from nothing on each call. Type sizes come from scaled(), for
 * narrow and wide windows alike.
 */
#include "screens/dashboard/dashboard_cards.h"

#include "utils/formatters.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace selvane {

namespace {

QLabel *centredText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// One list line of two parts: the first stretched at the start, the second at the end (or centred).
void addLine(QListWidget *list, const QString &first, const QString &second, bool centredSecond)
{
    // The row has no parent yet: setItemWidget() below hands it to the list, which then owns it.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *name = new ElidedLabel(row);
    name->setObjectName(QStringLiteral("lineName"));
    name->setFullText(first);
    auto *value = new QLabel(second, row);
    value->setObjectName(QStringLiteral("lineValue"));
    value->setAlignment(centredSecond ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    layout->addWidget(name, 3);
    // A centred value takes one part in four, to match the 3 to 1 heading of PopularProductsCard;
    // otherwise the value keeps its own width and the name takes the rest.
    layout->addWidget(value, centredSecond ? 1 : 0);
    // Constructing the item with the list appends it. It has no text of its own, so its height
    // must come from the row's size hint.
    auto *item = new QListWidgetItem(list);
    item->setSizeHint(row->sizeHint());
    list->setItemWidget(item, row);
}

} // namespace

DashboardCard::DashboardCard(const QString &title, const QString &subtitle, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_body = new QWidget(this);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addWidget(m_body, 1);
    setCompactType(false);
}

// Sizes start from the application's default font, not from the font passed in, so repeated calls
// do not shrink or grow the text step by step. With a 10 point default, factor 1.6 gives 16
// points, or 10 * 1.6 * 0.85 = 13.6 when compact.
QFont DashboardCard::scaled(QFont font, bool compact, double factor)
{
    // pointSizeF() is -1 for a font sized in pixels; 10 points then serve as the base.
    const double base = QFont().pointSizeF() > 0 ? QFont().pointSizeF() : 10.0;
    font.setPointSizeF(base * factor * (compact ? 0.85 : 1.0));
    return font;
}

void DashboardCard::setCompactType(bool compact)
{
    QFont title = scaled(m_title->font(), compact, 1.3);
    title.setBold(true);
    m_title->setFont(title);
    m_subtitle->setFont(scaled(m_subtitle->font(), compact));
    setProperty("compactType", compact);
}

SalesSummaryCard::SalesSummaryCard(QWidget *parent)
    : DashboardCard(tr("Sales Summary"), tr("Daily totals and trends"), parent)
{
    setObjectName(QStringLiteral("salesSummaryCard"));
    auto *column = new QVBoxLayout(body());
    column->addWidget(new QLabel(tr("Total Sales Today"), body()));
    m_total = new QLabel(body());
    m_total->setObjectName(QStringLiteral("totalSalesValue"));
    column->addWidget(m_total);
    column->addWidget(new QLabel(tr("Transactions"), body()));
    m_count = new QLabel(body());
    m_count->setObjectName(QStringLiteral("transactionCountValue"));
    column->addWidget(m_count);
    column->addStretch();
    setFigures(0.0, 0);
    // The call in the base constructor runs DashboardCard's own version, since virtual calls do
    // not reach a derived class that is not yet built. This one gives the two value labels their
    // large bold type.
    setCompactType(false);
}

void SalesSummaryCard::setFigures(double totalSales, qint64 transactionCount)
{
    m_total->setText(tr("Rp %1").arg(Formatters::formatPrice(totalSales)));
    m_count->setText(tr("%1 transactions").arg(transactionCount));
}

void SalesSummaryCard::setCompactType(bool compact)
{
    DashboardCard::setCompactType(compact);
    if (!m_total)
        return;
    for (QLabel *value : {m_total, m_count}) {
        QFont f = scaled(value->font(), compact, 1.6);
        f.setBold(true);
        value->setFont(f);
    }
}

SalesByPaymentMethodCard::SalesByPaymentMethodCard(QWidget *parent)
    : DashboardCard(tr("Sales by Payment Method"), tr("Breakdown of sales by payment type"), parent)
{
    setObjectName(QStringLiteral("salesByPaymentMethodCard"));
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(body());
    // This is page 0. setFigures() picks the page by index, so the message must be added before
    // the list.
    m_stack->addWidget(centredText(tr("No payment data yet"), QStringLiteral("noPaymentData"), m_stack));
    m_list = new QListWidget(m_stack);
    m_list->setObjectName(QStringLiteral("paymentMethodList"));
    m_stack->addWidget(m_list);
    column->addWidget(m_stack);
}

void SalesByPaymentMethodCard::setFigures(const PaymentMethodTotals &breakdown)
{
    m_list->clear();
    for (const auto &[method, amount] : breakdown)
        addLine(m_list, method, tr("Rp %1").arg(Formatters::formatPrice(amount)), false);
    m_stack->setCurrentIndex(breakdown.isEmpty() ? 0 : 1);
}

PopularProductsCard::PopularProductsCard(QWidget *parent)
    : DashboardCard(tr("Product Sales"), tr("Itemized sales summary for today"), parent)
{
    setObjectName(QStringLiteral("popularProductsCard"));
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(body());
    m_stack->addWidget(centredText(tr("No sales data yet"), QStringLiteral("noSalesData"), m_stack));
    auto *table = new QWidget(m_stack);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *product = new QLabel(tr("Product"), table);
    auto *qty = new QLabel(tr("Qty"), table);
    qty->setAlignment(Qt::AlignCenter);
    // These shares must stay those of addLine() with a centred value, or the headings no longer
    // stand over their columns.
    header->addWidget(product, 3);
    header->addWidget(qty, 1);
    tableColumn->addLayout(header);
    auto *divider = new QFrame(table);
    divider->setFrameShape(QFrame::HLine);
    tableColumn->addWidget(divider);
    m_list = new QListWidget(table);
    m_list->setObjectName(QStringLiteral("productSalesList"));
    tableColumn->addWidget(m_list, 1);
    m_stack->addWidget(table);
    column->addWidget(m_stack);
}

void PopularProductsCard::setFigures(const QList<ProductSales> &rows)
{
    m_list->clear();
    // A product without a name still gets its line, under "Unknown".
    for (const ProductSales &row : rows)
        addLine(m_list, row.name.isEmpty() ? tr("Unknown") : row.name, QString::number(row.quantity), true);
    m_stack->setCurrentIndex(rows.isEmpty() ? 0 : 1);
}

} // namespace selvane
