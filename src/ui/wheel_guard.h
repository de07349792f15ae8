#pragma once

#include <QObject>

namespace selvane {

// Drop-downs, spin boxes and sliders take the mouse wheel only once they have the keyboard focus (a click or
// Tab gives it); over any other, a wheel turn scrolls the page that holds them instead of changing the value.
// A page of settings is read by scrolling over it, and one notch must never turn a network printer into a USB
// one. Installed once on the application; scroll bars keep their wheel.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    explicit WheelGuard(QObject *parent = nullptr);

    // Puts one guard on the running application (a second call does nothing).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace selvane
