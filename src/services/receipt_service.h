#pragma once

#include "models/store_profile_model.h"
#include "utils/clock.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace selvane
{

class CartService;

// The receipt as fixed-width text: a customer copy, a line "[SECTION_BREAK]", and a staff copy. Lines are
// composed for 32 characters, or 42 on 80 mm paper; every line ends with "\n".
class ReceiptService
{
public:
    // payments: maps of "method" (text) and "amount" (real), in the order paid. date: the stored
    // transaction time for a reprint; absent for a sale being completed now. The print time is read once
    // from the clock.
    static QString generateTextReceipt(const CartService &cart, const QString &orderId,
                                       const QString &customerName, const std::optional<QString> &note,
                                       const QList<QVariantMap> &payments, const StoreProfileModel &profile,
                                       const std::optional<QString> &cashierName = std::nullopt,
                                       const std::optional<TimePoint> &date = std::nullopt);

    // The text centred in width columns, the odd blank on the right; cut to width when longer.
    static QString padCenter(const QString &text, int width);

    static int lineWidth(const StoreProfileModel &profile) { return profile.paperSize == 80 ? 42 : 32; }
};

} // namespace selvane
