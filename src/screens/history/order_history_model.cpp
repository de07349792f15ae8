/*
 * Pages order headers into a list model and keeps the contents of orders in a cache by id.
 * fetchMore() and fetchAll() both go through fetchPage(), which reads into m_headers first and
 * then announces the new rows by raising m_rows. reload() empties everything and reads nothing
 * itself. loadContents() fills the cache that contents() looks in, with the bare header standing
 * in for an order that could not be read.
 */
#include "screens/history/order_history_model.h"

#include "services/order_history_service.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QScopedValueRollback>

#include <limits>

namespace selvane {

namespace {

// What a row shows of an order whose lines and payments were not read (or are gone).
StoredOrder withoutContents(const OrderHeader &header)
{
    Order order;
    order.id = header.id;
    order.code = header.code;
    order.customerName = header.customerName;
    order.status = header.statusId.toLongLong();
    return StoredOrder{header, order};
}

} // namespace

OrderHistoryModel::OrderHistoryModel(QObject *parent) : QAbstractListModel(parent) {}

// Answers from m_rows, since m_headers is already longer while a page waits to be announced. A
// valid parent is a row, and rows of a list have no children.
int OrderHistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant OrderHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case CodeRole: return m_headers.code(row);
    case IdRole: return m_headers.id(row);
    case CustomerRole: return m_headers.customerName(row);
    case StatusRole: return m_headers.statusId(row);
    case SyncedRole: return m_headers.uploaded(row);
    default: return {};
    }
}

QHash<int, QByteArray> OrderHistoryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "orderId");
    names.insert(CodeRole, "code");
    names.insert(CustomerRole, "customer");
    names.insert(StatusRole, "status");
    names.insert(SyncedRole, "synced");
    return names;
}

bool OrderHistoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_cursor.done;
}

void OrderHistoryModel::fetchMore(const QModelIndex &parent)
{
    // Asked from inside this model's own reset or insertion signals, a read would change the rows
    // before every listener has heard of the change: the asker asks again once it has settled.
    if (!parent.isValid() && !m_notifying)
        fetchPage(std::numeric_limits<qsizetype>::max(), kSliceMs);
}

void OrderHistoryModel::reload()
{
    // Stays set through endResetModel(), whose signal can make a view call fetchMore() at once.
    const QScopedValueRollback notifying(m_notifying, true);
    beginResetModel();
    m_headers.clear();
    m_rows = 0;
    m_contents.clear();
    m_cursor = OrderHeaderCursor();
    endResetModel();
}

void OrderHistoryModel::fetchPage(qsizetype maxRows, int budgetMs)
{
    if (m_cursor.done)
        return;
    try {
        OrderHistoryService().headerPage(
            m_cursor, maxRows, budgetMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(budgetMs), m_headers);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reading the order history failed: ") + errorText(e));
        // Ending the cursor makes fetchAll() stop; left open, a failing read would be tried again
        // without end. Headers read before the failure are still announced below.
        m_cursor.done = true;
    }
    // With 40 rows announced and 65 headers held, rows 40 to 64 are inserted and m_rows becomes
    // 65. A page that brought nothing announces nothing.
    if (m_headers.size() > m_rows) {
        const QScopedValueRollback notifying(m_notifying, true);
        beginInsertRows({}, m_rows, int(m_headers.size()) - 1);
        m_rows = int(m_headers.size());
        endInsertRows();
    }
    if (m_cursor.done)
        Q_EMIT completed();
}

void OrderHistoryModel::fetchAll()
{
    while (!m_cursor.done)
        fetchPage(std::numeric_limits<qsizetype>::max(), -1);
}

void OrderHistoryModel::loadContents(const QList<int> &rows)
{
    QList<qint64> batch;
    QList<int> batchRows;
    for (int row : rows) {
        const qint64 id = idAt(row);
        // For rows 3, 3 and 5 with 5 already cached, the batch holds one id and contentsLoaded
        // reports 1.
        if (!m_contents.contains(id) && !batch.contains(id)) {
            batch << id;
            batchRows << row;
        }
    }
    if (batch.isEmpty())
        return;
    try {
        for (StoredOrder &order : OrderHistoryService().contents(batch)) {
            const qint64 id = order.header.id;
            m_contents.insert(id, std::move(order));
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reading the contents of orders failed: ") + errorText(e));
    }
    // Orders the read did not return, or the whole batch when it failed at the start, are cached
    // as bare headers, so later calls do not ask for them again until reload() clears the cache.
    for (int row : std::as_const(batchRows))
        if (!m_contents.contains(idAt(row)))
            m_contents.insert(idAt(row), withoutContents(header(row)));
    Q_EMIT contentsLoaded(batch.size());
}

StoredOrder OrderHistoryModel::contents(int row) const
{
    const auto found = m_contents.constFind(idAt(row));
    return found != m_contents.constEnd() ? *found : withoutContents(header(row));
}

} // namespace selvane
