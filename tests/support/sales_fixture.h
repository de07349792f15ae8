/*
 * Builds the shop in a fixed order: the base class opens the store, the members then set the clock
 * and create the products and discounts, and the constructor body writes these same objects to the
 * database. A test can thus put `latte` or `member` in a cart and find rows with the same ids in
 * the tables.
 */
#pragma once

// A till with a small catalogue, reference data and a fixed clock, on a fresh database file.

#include "services/cart_service.h"
#include "support/fixture_base.h"
#include "support/saved_orders.h"
#include "utils/dates.h"
#include "utils/json_util.h"

#include <QStringList>

namespace selvane::test {

inline TimePoint localTime(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0, int micros = 0)
{
    // QTime resolves only to milliseconds, so the microseconds travel beside it as a separate
    // argument.
    return dates::fromLocalDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime), micros);
}

inline QString real(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : json::formatRealText(v.toDouble());
}

struct SalesShop : FixtureBase {
    FixedClock clock{localTime(2025, 5, 3, 14, 7, 0, 250, 731)};
    // Declared after `clock`, so it is destroyed before the clock it was given.
    ClockGuard guard{clock};

    std::shared_ptr<ProductModel> latte =
        makeProduct(QStringLiteral("p-latte"), QStringLiteral("Caffe Latte"),
                    {{QStringLiteral("11"), QStringLiteral("Reguler"), 18000, QStringLiteral("LAT-REG")},
                     {QStringLiteral("14"), QStringLiteral("Large"), 22000, QStringLiteral("LAT-LRG")}});
    // Its price equals that of the Large latte, 22000, so a price alone does not identify a
    // variant here.
    std::shared_ptr<ProductModel> croissant =
        makeProduct(QStringLiteral("p-crs"), QStringLiteral("Croissant"),
                    {{QStringLiteral("123"), QStringLiteral("Porsi"), 22000, QStringLiteral("CRS")}});
    std::shared_ptr<DiscountModel> member =
        std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("1"), QStringLiteral("Member"), 10});
    std::shared_ptr<DiscountModel> staff =
        std::make_shared<DiscountModel>(DiscountModel{QStringLiteral("2"), QStringLiteral("Staff"), 5});

    SalesShop()
    {
        db.insertProduct(*latte);
        db.insertProduct(*croissant);
        const QString type =
            QStringLiteral("INSERT INTO payment_types (id, name, payment_type_NOT_DELETED) VALUES (?, ?, ?)");
        db.exec(type, {QStringLiteral("1"), QStringLiteral("Cash"), 1});
        db.exec(type, {QStringLiteral("2"), QStringLiteral("QRIS Mandiri"), 1});
        db.exec(type, {QStringLiteral("3"), QStringLiteral("EDC"), 1});
        // The one type with the flag at 0; the other three have 1.
        db.exec(type, {QStringLiteral("4"), QStringLiteral("Voucher"), 0});
        const QString discount =
            QStringLiteral("INSERT INTO discounts (id, name, percentage) VALUES (?, ?, ?)");
        db.exec(discount, {member->id, member->name, member->percentage});
        db.exec(discount, {staff->id, staff->name, staff->percentage});
        const QStringList statuses = {QStringLiteral("Baru"), QStringLiteral("Diproses"),
                                      QStringLiteral("Sudah siap"), QStringLiteral("Selesai"),
                                      QStringLiteral("Dibatalkan")};
        // Ids follow list position from 1: "Baru" is 1, "Selesai" 4, "Dibatalkan" 5. Reordering
        // the list renumbers them.
        for (int i = 0; i < statuses.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO order_statuses (id, name) VALUES (?, ?)"),
                    {QString::number(i + 1), statuses.at(i)});
    }
};

} // namespace selvane::test
