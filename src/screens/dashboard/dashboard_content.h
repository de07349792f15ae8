#pragma once

#include "screens/dashboard/dashboard_panels.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QToolButton;

namespace selvane {

// The dashboard section of the shell: today's sales from the local store, refreshed through a full
// synchronisation with the store server.
class DashboardContent : public QWidget
{
    Q_OBJECT

public:
    struct State {
        DashboardPanels::Figures figures;
        std::optional<TimePoint> lastManualRefresh;
    };

    explicit DashboardContent(QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    // Starts a full load of today's figures: local figures first, then the synchronisation, then the local
    // figures again. Loads once by itself when first shown; never fails to its caller.
    void loadSalesSummary();
    // The refresh control: at most one manual load every 30 seconds.
    void refreshPressed();

    DashboardPanels *panels() const { return m_panels; }

Q_SIGNALS:
    void salesSummaryLoadStarted();
    // A full load has ended, on any path.
    void salesSummaryLoadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fullLoad();
    // Reads today's figures into the state; throws when the store fails.
    void localLoad();
    void refresh();

    State m_state;
    bool m_loadedOnce = false;
    QToolButton *m_refresh;
    DashboardPanels *m_panels;
};

} // namespace selvane
