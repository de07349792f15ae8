#pragma once

#include <QString>
#include <QVariantMap>

namespace selvane {

struct CategoryModel {
    QString id;
    QString label;

    // From a `categories` row; both values must be text.
    static CategoryModel fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};

} // namespace selvane
