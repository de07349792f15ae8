/*
 * Shows short messages in a bar at the bottom of the outermost widget around the caller.
 * Notice::show finds the bar of that host or creates it, so each host has one bar that is reused,
 * and a new message replaces the one on display. A timer hides the bar again, and an event filter
 * on the host keeps it in place and on top.
 */
#include "ui/notice.h"

#include "ui/theme_service.h"

#include <QEvent>

namespace selvane {

namespace {
// Shared by all notices and read when a message is presented, so a change applies from the next
// message on.
std::chrono::milliseconds g_duration{4000};

// Follows the parents up to a widget that has none. Null in gives null out, which makes find and
// show return null as well.
QWidget *hostOf(QWidget *from)
{
    QWidget *w = from;
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

const char *kindName(Notice::Kind kind)
{
    switch (kind) {
    case Notice::Kind::Success: return "success";
    case Notice::Kind::Error: return "error";
    case Notice::Kind::Warning: return "warning";
    }
    return "success";
}
} // namespace

std::chrono::milliseconds Notice::duration() { return g_duration; }
void Notice::setDuration(std::chrono::milliseconds d) { g_duration = d; }

QColor Notice::colorFor(Kind kind)
{
    switch (kind) {
    case Kind::Success: return currentTheme().success;
    case Kind::Error: return currentTheme().error;
    case Kind::Warning: return currentTheme().warning;
    }
    return currentTheme().success;
}

Notice::Notice(QWidget *host) : QLabel(host)
{
    setObjectName(QStringLiteral("notice"));
    setTextFormat(Qt::PlainText); // messages carry error texts and names from outside
    setWordWrap(true);
    setAttribute(Qt::WA_StyledBackground);
    setMargin(14);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        Q_EMIT dismissed();
    });
    // The host must not be null here; Notice::show checks that before it creates a bar.
    host->installEventFilter(this);
    hide();
}

Notice *Notice::find(QWidget *from)
{
    QWidget *host = hostOf(from);
    // The name must match the one set in the constructor, or each message would create another
    // bar.
    return host ? host->findChild<Notice *>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly) : nullptr;
}

Notice *Notice::show(QWidget *from, const QString &text, Kind kind)
{
    QWidget *host = hostOf(from);
    if (!host)
        return nullptr;
    Notice *bar = find(from);
    if (!bar)
        bar = new Notice(host);
    bar->present(text, kind);
    return bar;
}

void Notice::present(const QString &text, Kind kind)
{
    m_kind = kind;
    setProperty("kind", QString::fromLatin1(kindName(kind)));
    setText(text);
    setStyleSheet(QStringLiteral("QLabel#notice { background-color: %1; color: %2; border-radius: 8px; "
                                 "font-size: 14px; }")
                      .arg(colorFor(kind).name(), currentTheme().onPrimary.name()));
    // Placed only after the text and style are set, because both affect the height.
    place();
    // Qualified because the static Notice::show hides the inherited one.
    QLabel::show();
    raise();
    // Starting a running timer restarts it, so a replacing message gets its full time.
    m_timer.start(g_duration);
}

void Notice::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const int margin = 16;
    // At most 640 wide, otherwise the host less its margins: a host of 500 gives 468, one of 1000
    // gives 640 with 180 free on either side.
    const int width = std::min(host->width() - 2 * margin, 640);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - margin, width, height);
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // A child added later is stacked above the bar and could cover it.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QLabel::eventFilter(watched, event);
}

} // namespace selvane
