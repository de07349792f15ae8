/*
 * Keeps the wheel from changing a combo box, spin box or slider that merely lies under the pointer
 * while a page scrolls. One filter on the application sees events before their receivers: at
 * Polish it narrows the control's focus policy, at Wheel it redirects the turn to the nearest
 * enclosing scroll area. A control that has the focus keeps its wheel.
 */
#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace selvane {

namespace {
const char *const kGuardName = "selvaneWheelGuard";

bool guarded(const QObject *o)
{
    // A scroll bar is a QAbstractSlider too, so it must be ruled out before the test below.
    if (!o->isWidgetType() || qobject_cast<const QScrollBar *>(o))
        return false;
    return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o) ||
           qobject_cast<const QAbstractSlider *>(o);
}
} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kGuardName)); }

void WheelGuard::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Looking for a guard among the application's children makes a second install() harmless; two
    // filters would be redundant.
    if (!app || app->findChild<WheelGuard *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new WheelGuard(app));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    if (!guarded(watched))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::Polish) {
        // A wheel turn would otherwise give such a control the focus, and with it the wheel.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        // The control still needs its Polish event, so it is let through.
        return false;
    }
    if (widget->hasFocus())
        return false;
    // The turn goes to the scroll area that holds the control, as if the control were not there.
    auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *area = widget->parentWidget();
    while (area && !qobject_cast<QAbstractScrollArea *>(area))
        area = area->parentWidget();
    if (area) {
        QWidget *viewport = static_cast<QAbstractScrollArea *>(area)->viewport();
        // A new event is needed because the local position must be in the viewport's coordinates,
        // not the control's.
        QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &passed);
    }
    // Consumed even when no scroll area was found, so an unfocused control keeps its value there
    // too.
    return true;
}

} // namespace selvane
