#pragma once

// Orders stored straight through the database service, for tests that need sales in the file before the
// part they check runs.

#include "models/order.h"
#include "services/auth_service.h"
#include "services/cart_service.h"
#include "services/database_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace selvane::test {

// "Cash:50000|EDC:20000" as payments, in that order.
inline QList<Payment> payments(const QString &text)
{
    QList<Payment> list;
    for (const QString &part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char(':'));
        list.append({kv.at(0), kv.at(1).toDouble()});
    }
    return list;
}

// The cart as an order of this code, customer, payments, note and status (an order_status id as text),
// over the stored order `id` when one is given, recorded by `cashier`.
inline Order orderOf(const CartService &cart, const QString &code, const QString &customer,
                     const QList<Payment> &paid, const std::optional<QString> &note, const QString &status,
                     std::optional<qint64> id, const std::optional<UserModel> &cashier)
{
    Order order = cart.toOrder();
    order.code = code;
    order.customerName = customer;
    order.payments = paid;
    order.note = note;
    order.status = status.toLongLong();
    order.id = id;
    order.cashier = cashier;
    return order;
}

// The cart as a sale to print: its code, customer, note, payments, and the stored date of a reprint.
inline Order saleOf(const CartService &cart, const QString &code, const QString &customer,
                    const std::optional<QString> &note, const QList<Payment> &paid,
                    const std::optional<TimePoint> &date = std::nullopt)
{
    Order order = cart.toOrder();
    order.code = code;
    order.customerName = customer;
    order.note = note;
    order.payments = paid;
    order.date = date;
    return order;
}

// Stores the cart as an order recorded by the signed-in user; returns its id.
inline qint64 saveOrder(DatabaseService &db, const QString &code, const CartService &cart,
                        const QString &customer, const QList<Payment> &paid,
                        const std::optional<QString> &note, const QString &status,
                        std::optional<qint64> id = std::nullopt)
{
    return db.saveOrder(orderOf(cart, code, customer, paid, note, status, id, AuthService::currentUser()));
}

// The same, recorded by `cashier`.
inline qint64 saveOrder(DatabaseService &db, const std::optional<UserModel> &cashier, const QString &code,
                        const CartService &cart, const QString &customer, const QList<Payment> &paid,
                        const std::optional<QString> &note, const QString &status,
                        std::optional<qint64> id = std::nullopt)
{
    return db.saveOrder(orderOf(cart, code, customer, paid, note, status, id, cashier));
}

} // namespace selvane::test
