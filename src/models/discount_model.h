#pragma once

#include <QString>
#include <QVariantMap>

namespace selvane {

struct DiscountModel {
    QString id;
    QString name;
    double percentage = 0.0;

    // id and name: the value or the empty text when missing or NULL (present values must be text);
    // percentage: the number as real, or 0.
    static DiscountModel fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};

} // namespace selvane
