#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace selvane {

class Navigator;
class Router;

// The root of the application: the page stack, whose pages the router changes (starting on the sign-in
// screen), and the theme of the preset in force. A theme change re-colours every open screen and dialog,
// fading from the old colours to the new ones.
class HalvoraApp : public QWidget
{
    Q_OBJECT

public:
    explicit HalvoraApp(QWidget *parent = nullptr);

    // "Selvane POS".
    static QString title();

    Navigator *navigator() const { return m_navigator; }

    // How long the fade of a theme change takes; 200 ms.
    int themeFadeDuration() const { return m_fadeMs; }
    void setThemeFadeDuration(int ms) { m_fadeMs = ms; }

Q_SIGNALS:
    // The fade of the latest theme change is over and its overlays are gone.
    void themeFadeFinished();

private:
    void applyTheme();
    void onThemeChanged();

    Navigator *m_navigator;
    Router *m_router;
    int m_fadeMs = 200;
    QList<QPointer<QLabel>> m_overlays; // the fades in progress
};

} // namespace selvane
