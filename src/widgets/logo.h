#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace selvane {

// The store logo of the profile's `logo_path`: one of the five icon keys, nothing (the point-of-sale
// icon), or the name of a picture among the application's own images (":/images/..."). A name that leaves
// the image resources, or a picture that cannot be loaded, gives the point-of-sale icon too.
namespace logo {

// The resource path of a custom logo name, or an empty text when the name is not acceptable.
QString imageResourcePath(const QString &logoPath);

// The picture, `size` units square; icons are drawn in `iconColor`.
QPixmap picture(const std::optional<QString> &logoPath, const QColor &iconColor, int size);

// Which picture that is: the icon key, "pos" for the point-of-sale icon, or "image" for a custom picture.
QString pictureKind(const std::optional<QString> &logoPath);

} // namespace logo
} // namespace selvane
