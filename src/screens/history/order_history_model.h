#pragma once

#include "models/order_header.h"
#include "models/order_header_list.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace selvane {

// Every live order, newest first, as a list: the headers are read a page at a time through Qt's fetch-more,
// each page stopping after a few milliseconds so that no read holds the event loop; an order's lines and
// payments are read with the others of its batch when its card needs them.
class OrderHistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CodeRole,     // transaction_CODE, or the id as text
        CustomerRole, // the customer name, "Guest" when absent
        StatusRole,   // the status id as text, null when absent
        SyncedRole,
    };

    // The read of a page in the background stops after this long. Filtering the page takes a fraction of
    // that again, so that the whole turn stays well under one a user would notice.
    static constexpr int kSliceMs = 15;

    explicit OrderHistoryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Forgets every order read (and every order's contents) and starts again from the newest.
    void reload();
    // Reads the next orders: at most `maxRows`, fewer once `budgetMs` have passed (negative: no limit).
    // A failed read is logged and ends the list where it stands.
    void fetchPage(qsizetype maxRows, int budgetMs);
    // Reads every order not read yet.
    void fetchAll();
    bool isComplete() const { return m_cursor.done; }

    // Every order read, held as stored; rows past rowCount() are being added.
    const OrderHeaderList &headers() const { return m_headers; }
    OrderHeader header(int row) const { return m_headers.at(row); }
    qint64 idAt(int row) const { return m_headers.id(row); }

    // Reads the lines and payments of the orders of these rows not read yet, as one batch; an order gone
    // since the list was read keeps its header.
    void loadContents(const QList<int> &rows);
    bool hasContents(int row) const { return m_contents.contains(idAt(row)); }
    // The order of a row with its lines and payments once loadContents has read them, else its header with
    // an order of no lines.
    StoredOrder contents(int row) const;

Q_SIGNALS:
    // Every order is read.
    void completed();
    // The lines and payments of this many orders were read.
    void contentsLoaded(qsizetype orders);

private:
    OrderHeaderList m_headers;
    // The rows announced to the views: a page is read into m_headers before its rows are announced.
    int m_rows = 0;
    OrderHeaderCursor m_cursor;
    QHash<qint64, StoredOrder> m_contents;
    bool m_notifying = false;
};

} // namespace selvane
