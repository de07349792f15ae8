/*
 * Draws the order page's pictures by handing a font code point, a colour and a size to the shared
 * glyph renderer.
 */
#include "screens/order/order_icons.h"

#include "ui/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace selvane::order_icons {

QPixmap pixmap(char16_t codepoint, const QColor &color, int size)
{
    return icons::glyphPixmap(codepoint, color, size);
}

QIcon icon(char16_t codepoint, const QColor &color, int size)
{
    return QIcon(pixmap(codepoint, color, size));
}

} // namespace selvane::order_icons
