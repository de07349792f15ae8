/*
 * Shows the dashboard as one of three pages: a busy bar, an error text or the grid of cards.
 * setFigures() fills the cards and picks the page. setWindowWidth() picks the type size and the
 * number of columns, and has arrange() place the cards anew when that number changes.
 */
#include "screens/dashboard/dashboard_panels.h"

#include "screens/dashboard/dashboard_cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace selvane {

DashboardPanels::DashboardPanels(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardPanels"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *loading = new QWidget(m_stack);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("dashboardSpinner"));
    // An empty range turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);

    m_error = new QLabel(m_stack);
    m_error->setObjectName(QStringLiteral("dashboardError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Plain text, so that markup characters in an error are shown as they are.
    m_error->setTextFormat(Qt::PlainText);
    m_stack->addWidget(m_error);

    m_cards = new QWidget(m_stack);
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_summary = new SalesSummaryCard(m_cards);
    m_payments = new SalesByPaymentMethodCard(m_cards);
    m_products = new PopularProductsCard(m_cards);
    m_stack->addWidget(m_cards);
    arrange();
}

void DashboardPanels::setFigures(const Figures &figures)
{
    m_summary->setFigures(figures.totalSales, figures.transactionCount);
    m_payments->setFigures(figures.paymentBreakdown);
    m_products->setFigures(figures.productSales);
    if (figures.error)
        m_error->setText(tr("Error loading sales data: %1").arg(*figures.error));
    // The page numbers follow the order of addWidget() in the constructor. Loading wins over an
    // error, and an error over the cards.
    m_stack->setCurrentIndex(figures.isLoading ? 0 : figures.error ? 1 : 2);
}

void DashboardPanels::setWindowWidth(int width)
{
    // A width of 900 gives two columns, 700 one column in normal type, and 599 one column in
    // smaller type. Cards are touched only when a limit is crossed, not on every resize.
    const bool twoColumn = width >= 900;
    const bool compact = width < 600;
    if (compact != m_compactType) {
        m_compactType = compact;
        for (DashboardCard *card : std::initializer_list<DashboardCard *>{m_summary, m_payments, m_products})
            card->setCompactType(compact);
    }
    if (twoColumn != m_twoColumn) {
        m_twoColumn = twoColumn;
        arrange();
    }
}

void DashboardPanels::arrange()
{
    for (QWidget *card : std::initializer_list<QWidget *>{m_summary, m_payments, m_products})
        m_grid->removeWidget(card);
    // Stretch factors outlast the cards they were set for: left alone, column 1 would still claim
    // its share of the width in the one-column layout.
    for (int i = 0; i < 3; ++i) {
        m_grid->setRowStretch(i, 0);
        m_grid->setColumnStretch(i, 0);
    }
    if (m_twoColumn) {
        m_grid->addWidget(m_summary, 0, 0);
        m_grid->addWidget(m_payments, 1, 0);
        // Row 0, column 1, two rows high: the product list stands beside both other cards.
        m_grid->addWidget(m_products, 0, 1, 2, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        m_grid->setRowStretch(0, 1);
        m_grid->setRowStretch(1, 1);
    } else {
        m_grid->addWidget(m_summary, 0, 0);
        m_grid->addWidget(m_products, 1, 0);
        m_grid->addWidget(m_payments, 2, 0);
        for (int i = 0; i < 3; ++i)
            m_grid->setRowStretch(i, 1);
        m_grid->setColumnStretch(0, 1);
    }
}

} // namespace selvane
