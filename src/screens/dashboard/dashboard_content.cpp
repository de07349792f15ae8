#include "screens/dashboard/dashboard_content.h"

namespace selvane {

DashboardContent::DashboardContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardContent"));
}

void DashboardContent::loadSalesSummary() { Q_EMIT salesSummaryLoadStarted(); }

void DashboardContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        loadSalesSummary();
    }
}

} // namespace selvane
