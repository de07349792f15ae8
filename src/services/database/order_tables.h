#pragma once

// The names of the three order tables and their columns, in table order: the one place they are spelled.
// The order store, the report queries and the schema build their statements from these. The store server
// uses the same names for the members of the orders it sends and receives. A fourth table, the line notes,
// is the till's own and never leaves it.

#include <QLatin1String>
#include <QList>

namespace selvane::order_tables {

// `cafe_transaction`: one row per order.
namespace order {
inline constexpr QLatin1String table{"cafe_transaction"};
inline constexpr QLatin1String id{"transaction_ID"};
inline constexpr QLatin1String customerName{"transaction_CUSTOMER_NAME"};
inline constexpr QLatin1String date{"transaction_DATE"};
inline constexpr QLatin1String adminId{"transaction_admin_ID"};
inline constexpr QLatin1String adminName{"transaction_admin_name"};
inline constexpr QLatin1String dateCreated{"transaction_DATE_CREATED"};
inline constexpr QLatin1String dateModified{"transaction_DATE_MODIFIED"};
inline constexpr QLatin1String notDeleted{"transaction_NOT_DELETED"};
inline constexpr QLatin1String voidFlag{"transaction_VOID_FLAG"};
inline constexpr QLatin1String grandTotal{"transaction_GRAND_TOTAL"};
inline constexpr QLatin1String discountId{"transaction_discount_percentage_ID"};
inline constexpr QLatin1String synced{"is_synced"};
inline constexpr QLatin1String note{"transaction_NOTE"};
inline constexpr QLatin1String code{"transaction_CODE"};
inline constexpr QLatin1String statusId{"transaction_status_ID"};

// Every column but the id, in table order: what a new order row is written with.
inline const QList<QLatin1String> &written()
{
    static const QList<QLatin1String> columns{customerName, date,       adminId,  adminName,  dateCreated,
                                              dateModified, notDeleted, voidFlag, grandTotal, discountId,
                                              synced,       note,       code,     statusId};
    return columns;
}
} // namespace order

// `cafe_transaction_menu_order`: one row per unit sold.
namespace line {
inline constexpr QLatin1String table{"cafe_transaction_menu_order"};
inline constexpr QLatin1String id{"transaction_menu_order_ID"};
inline constexpr QLatin1String orderId{"transaction_menu_order_transaction_ID"};
inline constexpr QLatin1String pricelistId{"transaction_menu_order_pricelist_ID"};
inline constexpr QLatin1String price{"transaction_menu_order_PRICE"};
inline constexpr QLatin1String dateCreated{"transaction_menu_order_DATE_CREATED"};
inline constexpr QLatin1String notDeleted{"transaction_menu_order_NOT_DELETED"};
inline constexpr QLatin1String adminId{"transaction_menu_order_admin_ID"};
inline constexpr QLatin1String discount{"transaction_menu_order_DISCOUNT"};
inline constexpr QLatin1String discountId{"transaction_menu_order_discount_ID"};

inline const QList<QLatin1String> &written()
{
    static const QList<QLatin1String> columns{orderId,    pricelistId, price,    dateCreated,
                                              notDeleted, adminId,     discount, discountId};
    return columns;
}
} // namespace line

// `cafe_transaction_payment`: one row per payment of an order.
namespace payment {
inline constexpr QLatin1String table{"cafe_transaction_payment"};
inline constexpr QLatin1String id{"transaction_payment_ID"};
inline constexpr QLatin1String typeId{"transaction_payment_payment_type_ID"};
inline constexpr QLatin1String orderId{"transaction_payment_transaction_ID"};
inline constexpr QLatin1String nominal{"transaction_payment_NOMINAL"};
inline constexpr QLatin1String dateCreated{"transaction_payment_DATE_CREATED"};
inline constexpr QLatin1String notDeleted{"transaction_payment_NOT_DELETED"};
inline constexpr QLatin1String synced{"is_synced"};

inline const QList<QLatin1String> &written()
{
    static const QList<QLatin1String> columns{typeId, orderId, nominal, dateCreated, notDeleted, synced};
    return columns;
}
} // namespace payment

// `cafe_transaction_menu_order_note`: the cashier's note on a line row ("kurang gula"), kept by the till
// alone: the store server knows no line notes, so the upload never sends them. A note belongs to the row at
// its position among its order's live line rows (in row order) and names that row's variant, so that it
// stays with its line when a pull writes the order's lines afresh, and is dropped when the row at that
// position now sells something else.
namespace lineNote {
inline constexpr QLatin1String table{"cafe_transaction_menu_order_note"};
inline constexpr QLatin1String orderId{"menu_order_note_transaction_ID"};
inline constexpr QLatin1String position{"menu_order_note_POSITION"};
inline constexpr QLatin1String pricelistId{"menu_order_note_pricelist_ID"};
inline constexpr QLatin1String text{"menu_order_note_TEXT"};

inline const QList<QLatin1String> &written()
{
    static const QList<QLatin1String> columns{orderId, position, pricelistId, text};
    return columns;
}
} // namespace lineNote

// `till_payment_type_name`: the name each payment type id had when the store server last listed it, kept by
// the till alone each time a reference pull replaces `payment_types`, so that a payment made with a type the
// server no longer lists is still shown under the name it was paid with. Never sent.
namespace keptPaymentType {
inline constexpr QLatin1String table{"till_payment_type_name"};
inline constexpr QLatin1String typeId{"type_id"};
inline constexpr QLatin1String name{"name"};
} // namespace keptPaymentType

// `till_payment_tender`: what each payment of an order was tendered with, before the change was taken off
// the cash, by the payment's position among the order's payment rows and its type id. Kept by the till alone
// for its reprints, which show the tender and the change as the first receipt did. Never sent.
namespace tender {
inline constexpr QLatin1String table{"till_payment_tender"};
inline constexpr QLatin1String orderId{"tender_transaction_ID"};
inline constexpr QLatin1String position{"tender_POSITION"};
inline constexpr QLatin1String typeId{"tender_payment_type_ID"};
inline constexpr QLatin1String amount{"tender_AMOUNT"};

inline const QList<QLatin1String> &written()
{
    static const QList<QLatin1String> columns{orderId, position, typeId, amount};
    return columns;
}
} // namespace tender

} // namespace selvane::order_tables
