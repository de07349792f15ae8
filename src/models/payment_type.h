#pragma once

#include <QString>

namespace selvane {

// A way to pay that the checkout offers, as the store server names it.
struct PaymentType {
    QString id;
    QString name;
};

} // namespace selvane
