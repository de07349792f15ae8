/*
 * Builds the root widget and re-colours the process when the theme changes. The constructor
 * applies the theme before connecting to ThemeService, so the first colours come without a fade,
 * and then has the router put up the sign-in page. On a change, visible windows are grabbed in the
 * old colours, the new palette and style sheet are set, and the grabs fade out on top. m_overlays
 * tracks those labels until the fade ends.
 */
#include "app/halvora_app.h"

#include "app/app_info.h"
#include "app/router.h"
#include "ui/navigator.h"
#include "ui/theme_service.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace selvane {

namespace {
const QString kFadeOverlay = QStringLiteral("themeFadeOverlay");

// The windows whose colours change: every visible window and dialog of the process.
QList<QWidget *> themedWindows()
{
    QList<QWidget *> list;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Popups and tooltips can be top-level widgets too; the type check leaves them out.
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            list.append(w);
    }
    return list;
}
} // namespace

HalvoraApp::HalvoraApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("halvoraApp"));
    setWindowTitle(title());
    WheelGuard::install();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    column->addWidget(m_navigator);

    applyTheme();
    connect(&ThemeService::instance(), &ThemeService::changed, this, &HalvoraApp::onThemeChanged);
    m_router = new Router(m_navigator, this);
    m_router->showSignIn();
}

QString HalvoraApp::title() { return applicationDisplayName(); }

void HalvoraApp::applyTheme()
{
    const ThemeData theme = ThemeService::instance().currentThemeData();
    if (QApplication::style()->name() != QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

void HalvoraApp::onThemeChanged()
{
    // Pictures of the old colours, laid over each window and faded out once the new colours are in.
    struct Snapshot {
        QPointer<QWidget> window;
        QPixmap picture;
    };
    // A window grabbed in mid-fade includes its half-faded overlay, so the new fade starts from
    // what is on screen.
    QList<Snapshot> snapshots;
    for (QWidget *w : themedWindows())
        snapshots.append({w, w->grab()});
    // A fade still running gives way to the new one.
    for (const QPointer<QLabel> &old : std::exchange(m_overlays, {}))
        if (old)
            old->deleteLater();

    // Must follow the grabs: grab() renders a widget as it looks now and would otherwise picture
    // the new colours.
    applyTheme();

    for (const Snapshot &s : snapshots) {
        if (!s.window)
            continue;
        auto *overlay = new QLabel(s.window);
        overlay->setObjectName(kFadeOverlay);
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay->setPixmap(s.picture);
        overlay->setGeometry(s.window->rect());
        auto *effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(1.0);
        overlay->setGraphicsEffect(effect);
        overlay->show();
        overlay->raise();
        m_overlays.append(overlay);

        // The overlay owns its animation, so deleting the overlay early ends the fade without a
        // finished signal.
        auto *fade = new QPropertyAnimation(effect, "opacity", overlay);
        fade->setObjectName(QStringLiteral("themeFade"));
        fade->setDuration(m_fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade, &QPropertyAnimation::finished, this, [this, overlay] {
            overlay->hide();
            // Deferred because the animation now emitting is a child of the overlay. The pointer
            // stays non-null until then, so the list entry is also matched by address.
            overlay->deleteLater();
            // Overlays of windows closed during the fade went with their windows.
            m_overlays.removeIf([overlay](const QPointer<QLabel> &o) { return !o || o == overlay; });
            // With two windows fading, the first to end leaves one entry and emits nothing; the
            // second empties the list and emits.
            if (m_overlays.isEmpty())
                Q_EMIT themeFadeFinished();
        });
        fade->start();
    }
    // With no visible window there is nothing to fade.
    if (m_overlays.isEmpty())
        Q_EMIT themeFadeFinished();
}

} // namespace selvane
