/*
 * Draws icons as text: a kind is mapped to a character of the icon font, which is painted in the
 * wanted colour onto a transparent pixmap. The calls build on each other, from icon through pixmap
 * to glyphPixmap, which asks fontFamily for the font and so loads it on the first drawing.
 */
#include "ui/icons.h"

#include "utils/log.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace selvane::icons {

namespace {
char16_t codepoint(IconKind kind)
{
    switch (kind) {
    case IconKind::Store: return 0xea12;       // storefront
    case IconKind::Restaurant: return 0xe56c;  // restaurant
    case IconKind::Scissors: return 0xe14e;    // content_cut
    case IconKind::ShoppingBag: return 0xf1cc; // shopping_bag
    case IconKind::Coffee: return 0xefef;      // coffee
    case IconKind::PointOfSale: return 0xf17e; // point_of_sale
    case IconKind::Home: return 0xe88a;
    case IconKind::ReceiptLong: return 0xef6e;
    case IconKind::History: return 0xe889;
    case IconKind::Inventory: return 0xe1a1; // inventory_2
    case IconKind::Group: return 0xe7ef;
    case IconKind::Settings: return 0xe8b8;
    case IconKind::Logout: return 0xe9ba;
    case IconKind::Menu: return 0xe5d2;
    case IconKind::Visibility: return 0xe8f4;
    case IconKind::VisibilityOff: return 0xe8f5;
    case IconKind::HelpOutline: return 0xe8fd;
    case IconKind::LockReset: return 0xeade;
    case IconKind::Print: return 0xe8ad;
    case IconKind::Search: return 0xe8b6;
    case IconKind::CloudDone: return 0xe2bf;
    case IconKind::SyncProblem: return 0xe629;
    case IconKind::Person: return 0xe7fd;
    case IconKind::Receipt: return 0xe8b0;
    }
    // Reached only by a value outside the enumeration; it gets the same picture as PointOfSale.
    return 0xf17e;
}
} // namespace

QString fontFamily()
{
    // The static runs the loading once and keeps its result, even a failed one: the family then
    // stays empty, the log gets a single line and loading is not tried again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            logLine(QStringLiteral("Icon font could not be loaded from the application resources"));
            return QString();
        }
        return families.first();
    }();
    return family;
}

QPixmap pixmap(IconKind kind, const QColor &color, int size)
{
    return glyphPixmap(codepoint(kind), color, size);
}

QPixmap glyphPixmap(char16_t codepoint, const QColor &color, int size)
{
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap is allocated in physical pixels but painted in logical ones: size 24 at a ratio
    // of 1.5 gives 36 x 36 pixels, while the drawing below still uses 0 to 24. The ratio must be
    // set before the painter opens.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it must be cleared before drawing.
    pm.fill(Qt::transparent);
    QFont font(fontFamily());
    font.setPixelSize(size);
    // Keeps Qt from taking a glyph that this font lacks from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(codepoint)));
    return pm;
}

QIcon icon(IconKind kind, const QColor &color, int size)
{
    // The same picture is given for three modes, so that Qt does not tint the icon when it is
    // selected. No disabled picture is set, so Qt derives that one from the normal one.
    QIcon result;
    result.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    result.addPixmap(pixmap(kind, color, size), QIcon::Active);
    result.addPixmap(pixmap(kind, color, size), QIcon::Selected);
    return result;
}

} // namespace selvane::icons
