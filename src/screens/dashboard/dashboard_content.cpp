/*
 * Loads today's sales and shows them in the panels, with a manual refresh and a CSV export of the
 * day. m_state holds what is shown: the loaders write it, and refresh() passes it on to the panels
 * and the refresh button. A load reads the local store first, so that figures can appear before
 * the synchronisation is waited for, and then reads the store again. The first show starts one
 * load by itself.
 */
#include "screens/dashboard/dashboard_content.h"

#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/shift_service.h"
#include "services/sync/synchroniser.h"
#include "ui/csv_file_export.h"
#include "ui/notice.h"
#include "ui/theme_service.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace selvane {

namespace {
// refreshPressed() repeats this window as 30 seconds in its message, so the two must change
// together.
constexpr qint64 kRefreshWindowMicros = 30'000'000;

// Decides whether a failed synchronisation is shown as an error: if there are local figures, they
// stay on screen instead.
bool nothingToShow(const DashboardPanels::Figures &f)
{
    return f.totalSales == 0.0 && f.transactionCount == 0 && f.productSales.isEmpty() &&
           f.paymentBreakdown.isEmpty();
}
} // namespace

DashboardContent::DashboardContent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardContent"));
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    // Today's sales lines as a CSV file, the same lines the figures below are made of.
    auto *exportDay = new QPushButton(tr("Export CSV"), this);
    exportDay->setObjectName(QStringLiteral("exportDayCsvButton"));
    exportDay->setProperty("kind", QStringLiteral("outlined"));
    exportDay->setToolTip(tr("Today's sales lines as a CSV file"));
    top->addWidget(exportDay);
    connect(exportDay, &QPushButton::clicked, this, [this] {
        // The day is taken at the click, so a till left open past midnight exports the new day.
        // The file name and the exported lines share this one date.
        const QDate today = dates::toLocalDateTime(Clock::instance().now()).date();
        fireAndForget(CsvFileExport::run(this,
                                         QStringLiteral("sales-%1.csv").arg(today.toString(Qt::ISODate)),
                                         tr("the sales lines of %1").arg(today.toString(Qt::ISODate)),
                                         [today] { return ShiftService::daySalesLinesCsv(today); }),
                      QStringLiteral("Day CSV export"));
    });
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(tr("Refresh"));
    // The refresh arrow of the icon font, in the theme's colour rather than the style's own blue picture.
    ThemeService::follow(m_refresh, [refresh = m_refresh](const ThemeData &t) {
        refresh->setIcon(kit::glyphIcon(kit::glyph::refresh, t.primary, 24));
    });
    top->addWidget(m_refresh);
    column->addLayout(top);
    // The cards scroll rather than hold the window wider than a phone-sized till.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_panels = new DashboardPanels(scroll);
    scroll->setWidget(m_panels);
    column->addWidget(scroll, 1);
    connect(m_refresh, &QToolButton::clicked, this, &DashboardContent::refreshPressed);
    // Uses m_refresh and m_panels, so it must come after both are made.
    refresh();
}

void DashboardContent::loadSalesSummary()
{
    Q_EMIT salesSummaryLoadStarted();
    fireAndForget(fullLoad(), QStringLiteral("Dashboard load"));
}

void DashboardContent::refreshPressed()
{
    const TimePoint now = Clock::instance().now();
    if (m_state.lastManualRefresh) {
        const qint64 elapsed = (now - *m_state.lastManualRefresh).count();
        // A clock set back gives a negative time: that counts as expired, never as a longer wait.
        if (elapsed >= 0 && elapsed < kRefreshWindowMicros) {
            // elapsed is under 30 seconds here, so the message gives 1 to 30: after 12.4 seconds
            // it says 30 - 12 = 18.
            const qint64 seconds = 30 - elapsed / 1'000'000;
            Notice::show(this, tr("Please wait %1 seconds before refreshing again.").arg(seconds),
                         Notice::Kind::Warning);
            return;
        }
    }
    // Set only for an accepted press, so that presses turned away do not lengthen the wait.
    m_state.lastManualRefresh = now;
    loadSalesSummary();
}

// The state is written only after both queries have returned, so a throw from either leaves the
// earlier figures and isLoading as they were.
void DashboardContent::localLoad()
{
    DatabaseService db;
    const SalesSummary summary = db.getTodaysSalesSummary();
    const QDate today = dates::toLocalDateTime(Clock::instance().now()).date();
    const PaymentMethodTotals breakdown =
        db.getSalesByPaymentMethod(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    DashboardPanels::Figures &f = m_state.figures;
    f.totalSales = summary.totalSales;
    f.transactionCount = summary.transactionCount;
    f.productSales = summary.popularProducts;
    f.paymentBreakdown = breakdown;
    f.isLoading = false;
}

QCoro::Task<> DashboardContent::fullLoad()
{
    // The widget may be destroyed during the co_await. Both the normal path and the catch
    // therefore check self before touching a member.
    QPointer<DashboardContent> self(this);
    m_state.figures.isLoading = true;
    m_state.figures.error.reset();
    refresh();
    try {
        localLoad();
    } catch (const std::exception &e) {
        // A failed local read is only logged. isLoading stays true, so the panels keep their
        // loading page until the synchronisation has ended.
        logLine(QStringLiteral("Reading today's sales failed: ") + errorText(e));
    }
    refresh();

    try {
        co_await Synchroniser::refresh(Synchroniser::salesRefresh(), this);
        if (!self)
            co_return;
        localLoad();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(QStringLiteral("Dashboard synchronisation failed: ") + errorText(e));
        if (nothingToShow(m_state.figures))
            m_state.figures.error = errorText(e);
        // localLoad() may not have got as far as clearing this; left true, it would keep the
        // refresh button disabled.
        m_state.figures.isLoading = false;
    }
    refresh();
    Q_EMIT salesSummaryLoadFinished();
}

void DashboardContent::refresh()
{
    m_refresh->setEnabled(!m_state.figures.isLoading);
    m_panels->setFigures(m_state.figures);
}

void DashboardContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The layout goes by the width of the whole window, not of this widget.
    m_panels->setWindowWidth(window()->width());
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        loadSalesSummary();
    }
}

void DashboardContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_panels->setWindowWidth(window()->width());
}

} // namespace selvane
