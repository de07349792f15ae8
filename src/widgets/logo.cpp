/*
 * Turns a stored logo value into a pixmap, or into a word for which picture that is. picture() and
 * pictureKind() test the value in the same order (missing or empty, icon key, image resource), so
 * a change to one must be made in the other to keep them agreeing.
 */
#include "widgets/logo.h"

#include "ui/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

namespace selvane::logo {

namespace {
const QString kImagesRoot = QStringLiteral(":/images/");

std::optional<IconKind> iconForKey(const QString &key)
{
    if (key == QLatin1String("store"))
        return IconKind::Store;
    if (key == QLatin1String("utensils"))
        return IconKind::Restaurant;
    if (key == QLatin1String("barbershop"))
        return IconKind::Scissors;
    if (key == QLatin1String("shopping_bag"))
        return IconKind::ShoppingBag;
    if (key == QLatin1String("coffee"))
        return IconKind::Coffee;
    // Keys match exactly, so "Store" is no key; the callers then try the value as an image name.
    return std::nullopt;
}

QPixmap loadImage(const QString &logoPath, int size)
{
    const QString path = imageResourcePath(logoPath);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Decoded in device pixels: size 40 at a ratio of 2 reads 80 by 80, and the ratio set on the
    // pixmap below makes that 40 units again.
    reader.setScaledSize(QSize(size, size) * dpr);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
    return pm;
}
} // namespace

QString imageResourcePath(const QString &logoPath)
{
    QString name = logoPath.trimmed();
    // A stored name may already carry the resource prefix.
    if (name.startsWith(kImagesRoot))
        name = name.mid(kImagesRoot.size());
    // Only plain relative names inside the image resources: no file-system path, no way out of the root.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')) ||
        name.contains(QLatin1Char('\\')))
        return {};
    // "a//b.png" becomes ":/images/a/b.png"; "." cleans to ":/images", which lacks the final slash
    // and is refused. Two dots in a row are refused anywhere in the name, even in "a..b.png".
    const QString cleaned = QDir::cleanPath(kImagesRoot + name);
    if (!cleaned.startsWith(kImagesRoot) || cleaned.contains(QLatin1String("/../")) ||
        name.contains(QLatin1String("..")))
        return {};
    return cleaned;
}

QString pictureKind(const std::optional<QString> &logoPath)
{
    if (!logoPath || logoPath->isEmpty())
        return QStringLiteral("pos");
    if (iconForKey(*logoPath))
        return *logoPath;
    // The picture is really decoded, at 8 units, so "image" means that it could be read.
    return loadImage(*logoPath, 8).isNull() ? QStringLiteral("pos") : QStringLiteral("image");
}

QPixmap picture(const std::optional<QString> &logoPath, const QColor &iconColor, int size)
{
    if (logoPath && !logoPath->isEmpty()) {
        if (const auto icon = iconForKey(*logoPath))
            return icons::pixmap(*icon, iconColor, size);
        const QPixmap image = loadImage(*logoPath, size);
        if (!image.isNull())
            return image;
    }
    return icons::pixmap(IconKind::PointOfSale, iconColor, size);
}

} // namespace selvane::logo
