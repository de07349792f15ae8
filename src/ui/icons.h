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

// Material Icons code points drawn beside the named IconKind set (row actions, back-office buttons).
namespace glyph {
constexpr char16_t add = 0xe145;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t remove = 0xe872; // delete
constexpr char16_t category = 0xe574;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t fastfood = 0xe57a;
constexpr char16_t inbox = 0xe156;
constexpr char16_t close = 0xe5cd;
constexpr char16_t check = 0xe5ca;
constexpr char16_t previous = 0xe5cb;
constexpr char16_t next = 0xe5cc;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t print = 0xe8ad;
constexpr char16_t hourglass = 0xe88b; // hourglass_empty: busy
} // namespace glyph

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
