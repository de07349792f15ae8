/*
 * Mirrors the synchroniser's status in a tool button. Each statusChanged signal reaches display(),
 * which gets its text from textFor(), hides the button when that text is empty and picks the
 * colour. A click goes straight to the synchroniser's retry().
 */
#include "widgets/connection_indicator.h"

namespace selvane {

ConnectionIndicator::ConnectionIndicator(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("connectionIndicator"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setToolTip(tr("Klik untuk mencoba lagi"));
    Synchroniser &sync = Synchroniser::instance();
    connect(&sync, &Synchroniser::statusChanged, this, &ConnectionIndicator::display);
    connect(this, &QToolButton::clicked, &sync, &Synchroniser::retry);
    // The connection above brings later changes only, so the present status is shown by hand.
    display(sync.status());
    sync.recount();
}

QString ConnectionIndicator::textFor(const Synchroniser::Status &status)
{
    QStringList parts;
    if (status.link == Synchroniser::Link::Online)
        parts << tr("Online");
    else if (status.link == Synchroniser::Link::Offline)
        parts << tr("Offline");
    // Offline with 2 waiting gives "Offline · 2 pesanan menunggu dikirim"; a link that is neither
    // online nor offline adds nothing.
    if (status.waiting > 0)
        parts << tr("%1 pesanan menunggu dikirim").arg(status.waiting);
    return parts.join(QStringLiteral(" · "));
}

void ConnectionIndicator::display(const Synchroniser::Status &status)
{
    setText(textFor(status));
    setVisible(!text().isEmpty());
    // Offline, or orders waiting, in the warning colour; online in green.
    const bool trouble = status.link == Synchroniser::Link::Offline || status.waiting > 0;
    setProperty("trouble", trouble);
    setStyleSheet(trouble ? QStringLiteral("color: #FFCDD2; font-weight: bold;")
                          : QStringLiteral("color: #C8E6C9;"));
}

} // namespace selvane
