#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace selvane {

// Pictures from the Material Icons font (Apache-2.0), drawn in any colour and size.
enum class IconKind {
    Store,      // shop front
    Restaurant, // knife and fork
    Scissors,   // barbershop
    ShoppingBag,
    Coffee,      // coffee cup
    PointOfSale, // cash register
    Home,
    ReceiptLong,
    History,
    Inventory,
    Group,
    Settings,
    Logout,
    Menu,
    Visibility,
    VisibilityOff,
    HelpOutline,
    LockReset,
    Print,
    Search,
    CloudDone,
    SyncProblem,
    Person,
    Receipt,
};

namespace icons {
// A square picture of `size` device-independent pixels, sharp at the screen's scale.
QPixmap pixmap(IconKind kind, const QColor &color, int size);
// Any glyph of the icon font, drawn as `pixmap` draws the named ones.
QPixmap glyphPixmap(char16_t codepoint, const QColor &color, int size);
QIcon icon(IconKind kind, const QColor &color, int size = 24);
// The font family that carries the pictures (loaded from the application's resources on first use).
QString fontFamily();
} // namespace icons

} // namespace selvane
