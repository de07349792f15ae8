/*
 * Builds made-up transactions of one day in memory, in a nested shape: a header, its lines and its
 * payment. Everything is derived from the loop index and the given date, so equal arguments give
 * equal records. The three parts are tied together by the transaction's id, and their amounts
 * agree, so a consumer can match and sum them. A count of zero or less gives an empty list.
 */
#pragma once

// A day of transactions as the store server sends them, for the benchmarks that pull it.

#include "utils/json_util.h"

#include <QDate>
#include <QList>
#include <QString>

#include <string>

namespace selvane::bench {

// The day's transactions as the server sends them: one record per transaction, four lines, one payment.
inline QList<Json> serverDay(const QDate &today, int count)
{
    QList<Json> records;
    for (int i = 0; i < count; ++i) {
        // Transactions lie ten seconds apart from 06:00:00, so 360 of them fill an hour. For i =
        // 367 the hour is 6 + 1 = 7, the minute 61 % 60 = 1 and the second 1 * 10 = 10, giving
        // 07:01:10. The last index inside the day is 6479 (23:59:50); a count above 6480 would
        // produce hour 24.
        const std::string when = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " " +
                                 QStringLiteral("%1:%2:%3")
                                     .arg(6 + i / 360, 2, 10, QLatin1Char('0'))
                                     .arg(i / 6 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 6 * 10, 2, 10, QLatin1Char('0'))
                                     .toStdString();
        const int serverId = 900000 + i;
        Json header = {{"transaction_ID", serverId},
                       {"transaction_CODE", "SV" + std::to_string(serverId)},
                       {"transaction_DATE", when},
                       {"transaction_DATE_CREATED", when},
                       {"transaction_DATE_MODIFIED", when},
                       {"transaction_admin_ID", "2"},
                       {"transaction_NOT_DELETED", "1"},
                       {"transaction_VOID_FLAG", "0"},
                       {"transaction_GRAND_TOTAL", "72000"},
                       {"transaction_discount_percentage_ID", "0"},
                       {"transaction_CUSTOMER_NAME", "Tamu " + std::to_string(i)},
                       {"transaction_NOTE", nullptr},
                       {"transaction_status_ID", "4"}};
        Json items = Json::array();
        // Multiplying by ten leaves room for the line number, so line ids do not collide between
        // transactions: 900001 gets 9000010 to 9000013. Four lines at 18000 make the 72000 of the
        // header and the payment.
        for (int l = 0; l < 4; ++l)
            items.push_back({{"transaction_menu_order_ID", serverId * 10 + l},
                             {"transaction_menu_order_transaction_ID", serverId},
                             {"transaction_menu_order_pricelist_ID", std::to_string(1 + l)},
                             {"transaction_menu_order_PRICE", "18000"},
                             {"transaction_menu_order_DATE_CREATED", when},
                             {"transaction_menu_order_NOT_DELETED", "1"},
                             {"transaction_menu_order_admin_ID", "2"},
                             {"transaction_menu_order_DISCOUNT", "0"},
                             {"transaction_menu_order_discount_percentage_ID", "0"}});
        Json payments = Json::array({{{"transaction_payment_ID", serverId},
                                      {"transaction_payment_payment_type_ID", "1"},
                                      {"transaction_payment_transaction_ID", serverId},
                                      {"transaction_payment_NOMINAL", "72000"},
                                      {"transaction_payment_DATE_CREATED", when},
                                      {"transaction_payment_NOT_DELETED", "1"}}});
        records.append(Json{{"transaction", std::move(header)},
                            {"items", std::move(items)},
                            {"payments", std::move(payments)}});
    }
    return records;
}

} // namespace selvane::bench
