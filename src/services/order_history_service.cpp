/*
 * Reads stored orders through OrderStore and DatabaseService and turns them into the history's
 * records or CSV text. contents() and order() share storedOrder(), which takes the header fields
 * from the order's row and has StoredOrderCart build the order itself, while header pages are
 * filled by OrderStore directly. The service holds no state of its own: the caller carries the
 * progress between calls, as the cursor of headerPage() or the position that csvRows() returns.
 */
#include "services/order_history_service.h"

#include "models/order_status.h"
#include "services/database/order_store.h"
#include "services/database/order_tables.h"
#include "services/database_service.h"
#include "services/order_export.h"
#include "services/stored_order_cart.h"

#include <algorithm>
#include <memory>

namespace selvane {

namespace ot = order_tables;

namespace {

// A column that was not read gives an invalid value and a database NULL a null one; both count as
// absent.
bool present(const QVariant &v) { return v.isValid() && !v.isNull(); }

// Where the header columns stand in the rows of one read: looked up once, not once per row, since the
// whole list is read this way.
class HeaderColumns
{
public:
    // A name that the read did not select gives index -1, for which QList::value() in read()
    // returns an invalid QVariant instead of failing, so that field reads as absent.
    explicit HeaderColumns(const Row &row)
    {
        const QStringList names = row.columns();
        m_id = int(names.indexOf(QString(ot::order::id)));
        m_code = int(names.indexOf(QString(ot::order::code)));
        m_customer = int(names.indexOf(QString(ot::order::customerName)));
        m_status = int(names.indexOf(QString(ot::order::statusId)));
        m_statusName = int(names.indexOf(QStringLiteral("status_name")));
        m_synced = int(names.indexOf(QString(ot::order::synced)));
        m_grandTotal = int(names.indexOf(QString(ot::order::grandTotal)));
    }

    OrderHeader read(const Row &row) const
    {
        const QVariantList &v = row.values();
        const QVariant id = v.value(m_id);
        const QVariant status = v.value(m_status);
        const QVariant statusName = v.value(m_statusName);
        OrderHeader header;
        header.id = id.toLongLong();
        header.code = StoredOrderCart::orderCode(v.value(m_code), id);
        header.customerName = StoredOrderCart::customerName(v.value(m_customer));
        header.statusId = present(status) ? status.toString() : QString();
        if (present(statusName))
            header.statusName = statusName.toString();
        // NULL and a missing column convert to 0, so they count as not uploaded.
        header.uploaded = v.value(m_synced).toLongLong() == 1;
        header.grandTotal = v.value(m_grandTotal).toDouble();
        return header;
    }

private:
    int m_id, m_code, m_customer, m_status, m_statusName, m_synced, m_grandTotal;
};

} // namespace

StoredOrder OrderHistoryService::storedOrder(const OrderEntry &entry)
{
    return StoredOrder{HeaderColumns(entry.transaction).read(entry.transaction),
                       StoredOrderCart::order(entry)};
}

qsizetype OrderHistoryService::headerPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                          QDeadlineTimer deadline, OrderHeaderList &into)
{
    // The name HeaderColumns::read() gives an order without a customer, so that a paged header and
    // a single order show the same one.
    into.setNameWhenNone(StoredOrderCart::customerName(QVariant()));
    const qsizetype before = into.size();
    const OrderHeaderCursor from = cursor;
    try {
        return OrderStore().readHeaderPage(cursor, maxRows, deadline, into);
    } catch (...) {
        // A read that fails midway may have added rows and moved the cursor. Undoing both lets a
        // retry begin at the same order without duplicates: a list of 200 rows that had grown to
        // 250 goes back to 200.
        into.truncate(before);
        cursor = from;
        throw;
    }
}

QList<OrderHeader> OrderHistoryService::headerPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                                   QDeadlineTimer deadline)
{
    OrderHeaderList page;
    headerPage(cursor, maxRows, deadline, page);
    QList<OrderHeader> headers;
    headers.reserve(page.size());
    for (qsizetype row = 0; row < page.size(); ++row)
        headers.append(page.at(row));
    return headers;
}

QList<StoredOrder> OrderHistoryService::contents(const QList<qint64> &ids)
{
    QList<StoredOrder> orders;
    for (const OrderEntry &entry : DatabaseService().getOrderContents(ids))
        orders.append(storedOrder(entry));
    return orders;
}

std::optional<StoredOrder> OrderHistoryService::order(qint64 id)
{
    const std::optional<OrderEntry> entry = DatabaseService().getTransactionDetails(id);
    if (!entry)
        return std::nullopt;
    return storedOrder(*entry);
}

bool OrderHistoryService::isHeld(qint64 id)
{
    // Read afresh on each call, so the answer is the status stored now, not the one a list loaded
    // earlier shows; an unknown id gives false.
    const std::optional<StoredOrder> now = order(id);
    return now && now->header.statusId == order_status::text(order_status::kHeld);
}

std::optional<OrderHistoryService::HeldOrder> OrderHistoryService::openHeld(qint64 id)
{
    DatabaseService db;
    const std::optional<OrderEntry> entry = db.getTransactionDetails(id);
    if (!entry)
        return std::nullopt;
    HeldOrder held{StoredOrderCart::order(*entry), {}, db.paymentTypes()};
    // Today's records: the order's rebuilt discount is none of them, so the checkout shows no entry chosen
    // while its amounts still include it, and every current discount stays choosable as it is now.
    for (const DiscountModel &d : db.getDiscounts())
        held.discounts << std::make_shared<const DiscountModel>(d);
    return held;
}

QList<OrderStatusEntry> OrderHistoryService::statuses()
{
    QList<OrderStatusEntry> out;
    for (const QVariantMap &row : DatabaseService().getOrderStatuses())
        out << OrderStatusEntry{row.value(QStringLiteral("id")).toString(),
                                row.value(QStringLiteral("name")).toString()};
    return out;
}

QByteArray OrderHistoryService::csv(const QList<qint64> &ids)
{
    QByteArray out = csvHead();
    // With a deadline that never passes, this single call writes all the rows, so the returned
    // position is not needed.
    csvRows(ids, 0, QDeadlineTimer::Forever, out);
    return out;
}

QByteArray OrderHistoryService::csvHead() { return ordersCsvHead(); }

// To write a whole file, put csvHead() first, then call this again with the returned position
// until it reaches ids.size(). 300 ids make slices of 128, 128 and 44.
qsizetype OrderHistoryService::csvRows(const QList<qint64> &ids, qsizetype from, QDeadlineTimer deadline,
                                       QByteArray &out)
{
    // A slice is read in a few milliseconds: small enough for a turn of the event loop, large enough that
    // the reads' own set-up stays a small share.
    constexpr qsizetype kSlice = 128;
    // Each slice becomes text as it arrives, so its orders need not be kept once written.
    return DatabaseService().readOrderContents(
        ids, from, kSlice, deadline, [&out](QList<OrderEntry> &&slice) { out += ordersCsvRows(slice); });
}

} // namespace selvane
