#pragma once

#include "services/database/sales_records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace selvane {

class OrderCard;
class PlatformReceiptPrinter;

// The "Order History" section: every stored order, newest first, narrowed by a search text and a status,
// with a reprint for any order and, for a held order, settling it or voiding it.
class OrderHistoryContent : public QWidget
{
    Q_OBJECT

public:
    struct State {
        bool isLoading = true;
        // Every live order, newest first, with its header only: what the list filters by and its cards'
        // title lines show. A card's lines and payments are read when the card is drawn.
        QList<OrderEntry> orders;
        QString searchQuery;
        QString selectedStatus = QStringLiteral("All");
        QList<QVariantMap> statuses; // {id, name}, "All" first
    };

    // Starts loading the orders and the statuses as soon as the event loop runs.
    explicit OrderHistoryContent(QWidget *parent = nullptr);
    ~OrderHistoryContent() override;

    const State &state() const { return m_state; }

    void loadOrders();
    void loadOrderStatuses();
    // The orders that pass the search text and the status filter, in list order (headers only).
    QList<OrderEntry> filteredOrders() const;

    void setSearchQuery(const QString &query);
    void selectStatus(const QString &statusId);

    QCoro::Task<> printReceipt(OrderEntry entry);
    QCoro::Task<> processHeldOrderPayment(OrderEntry entry);
    QCoro::Task<> voidHeldOrder(OrderEntry entry);
    QCoro::Task<> showPrinterSelectionDialog(QString receiptText);
    // Writes the orders the search and the status filter show to a CSV file the user picks.
    QCoro::Task<> exportCsv();

    // The cards drawn so far, in list order (cards are made as the list scrolls).
    QList<OrderCard *> shownCards() const;

Q_SIGNALS:
    void ordersLoaded();
    // The lines and payments of this many orders were read for the cards coming into view.
    void contentsLoaded(qsizetype orders);
    // A reprint, void or settle has ended on any path.
    void actionFinished();
    // An export has ended on any path.
    void exportFinished();

private:
    void refresh();
    void refreshStatuses();
    // Reads every header, when only the newest have been read so far.
    void finishLoading();
    void setOrders(QList<OrderEntry> orders);
    void applyFilter();
    void showMoreCards();
    // The order with its lines and payments, read with the others of its batch when first needed.
    const OrderEntry &contents(qsizetype filteredAt);
    void cardAction(OrderCard *card, int action);
    // Reads the order again; a red message and a reload when it is gone or no longer held.
    bool stillHeld(qint64 transactionId, const QString &code);

    State m_state;
    // What each order is filtered by, worked out once per read, so that typing never reads the database.
    struct FilterKey {
        QString code;     // lower-cased
        QString customer; // lower-cased, "guest" when absent
        QString status;   // the status id as text; null when the order has none
    };
    QList<FilterKey> m_keys;
    QList<qsizetype> m_filtered;
    bool m_filterDirty = true;
    // Only the newest orders are read yet: the first cards are drawn before the whole list is read.
    bool m_partial = false;
    // Orders read in full, by id; emptied by every read of the list.
    QHash<qint64, OrderEntry> m_contents;
    qsizetype m_shownCount = 0;
    QList<OrderCard *> m_cards;
    std::shared_ptr<PlatformReceiptPrinter> m_printer;
    bool m_statusesShown = false;

    QStackedWidget *m_stack;
    QComboBox *m_status;
    QLineEdit *m_search;
    QPushButton *m_export;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_empty;
};

} // namespace selvane
