#include "screens/order/order_icons.h"

#include "ui/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace selvane::order_icons {

QPixmap pixmap(char16_t codepoint, const QColor &color, int size)
{
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QFont font(icons::fontFamily());
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(codepoint)));
    return pm;
}

QIcon icon(char16_t codepoint, const QColor &color, int size)
{
    return QIcon(pixmap(codepoint, color, size));
}

} // namespace selvane::order_icons
