#pragma once

#include <QColor>
#include <QIcon>

namespace selvane::order_icons {

// Pictures of the order page from the application's icon font, by their font code point.
enum : char16_t {
    Search = 0xe8b6,
    Add = 0xe145,
    Remove = 0xe15b,
    Clear = 0xe14c,
    Person = 0xe7fd,
    Receipt = 0xe8b0,
    LocalCafe = 0xe541,
    PointOfSale = 0xf17e,
};

QPixmap pixmap(char16_t codepoint, const QColor &color, int size);
QIcon icon(char16_t codepoint, const QColor &color, int size = 20);

} // namespace selvane::order_icons
