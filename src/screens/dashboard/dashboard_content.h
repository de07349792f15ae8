#pragma once

#include <QWidget>

namespace selvane {

// The dashboard section of the shell: today's sales. For now an empty content area that the shell can
// already ask to reload; the sales cards and the synchronisation arrive with the dashboard itself.
class DashboardContent : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardContent(QWidget *parent = nullptr);

    // Starts a full load of today's figures. Loads once by itself when first shown.
    void loadSalesSummary();

Q_SIGNALS:
    void salesSummaryLoadStarted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_loadedOnce = false;
};

} // namespace selvane
