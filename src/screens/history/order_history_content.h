#pragma once

#include "models/order_header.h"
#include "services/order_history_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace selvane {

class LoadingStack;
class OrderCard;
class OrderHistoryModel;
class OrderHistoryProxy;
class PlatformReceiptPrinter;

// The "Order History" section: every stored order, newest first, narrowed by a search text and a status,
// with a reprint for any order and, for a held order, settling it or voiding it.
class OrderHistoryContent : public QWidget
{
    Q_OBJECT

public:
    struct State {
        bool isLoading = true;
        QString searchQuery;
        QString selectedStatus = QStringLiteral("All");
        QList<OrderStatusEntry> statuses; // "All" first
    };

    // Starts loading the orders and the statuses as soon as the event loop runs.
    explicit OrderHistoryContent(QWidget *parent = nullptr);
    ~OrderHistoryContent() override;

    const State &state() const { return m_state; }

    void loadOrders();
    void loadOrderStatuses();
    // The ids of the orders that pass the search text and the status filter, in list order.
    QList<qint64> filteredIds() const;

    void setSearchQuery(const QString &query);
    void selectStatus(const QString &statusId);

    QCoro::Task<> printReceipt(StoredOrder entry);
    QCoro::Task<> processHeldOrderPayment(StoredOrder entry);
    QCoro::Task<> voidHeldOrder(StoredOrder entry);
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
    QWidget *buildMainPage();
    QLayout *buildToolbar(QWidget *page);
    QScrollArea *buildList(QWidget *page);
    void refresh();
    void refreshStatuses();
    // Reads the rest of the list a page per turn of the event loop, while the first cards are on screen.
    void continueLoading(int generation);
    // Reads every order not read yet at once (an export, a status chosen).
    void finishLoading();
    void showMoreCards();
    // The order of a list row with its lines and payments, read with the next rows of the list not read yet.
    StoredOrder contents(qsizetype filteredAt);
    void addCards(qsizetype wanted);
    void cardAction(OrderCard *card, int action);
    // Reads the order again; a red message and a reload when it is gone or no longer held.
    bool stillHeld(qint64 transactionId, const QString &code);
    // The receipt of a stored order as its card names it, and the paper it is laid out for; none when it
    // could not be made (logged).
    std::optional<std::pair<QString, qint64>> reprintText(const StoredOrder &entry);
    // The held order read again, shown in the checkout dialog and returned paid as the cashier entered it;
    // none when it is gone, no longer held or the payment was cancelled.
    QCoro::Task<std::optional<Order>> askPayment(StoredOrder entry);
    // Stores the paid order through the sales service; none when it is no longer held or the save failed
    // (both said on screen).
    std::optional<Order> settle(Order paid, const QString &code);
    // The settled order's receipt, then the list read again.
    QCoro::Task<> showSettledReceipt(Order order);

    State m_state;
    OrderHistoryModel *m_model;
    OrderHistoryProxy *m_proxy;
    // Bumped by every read of the list, so that a read in the background stops when a new one starts.
    int m_loadGeneration = 0;
    qsizetype m_shownCount = 0;
    QList<OrderCard *> m_cards;
    // The order each card shows (0: none yet), so that a page read in the background redraws no card.
    QList<qint64> m_cardIds;
    std::shared_ptr<PlatformReceiptPrinter> m_printer;
    bool m_statusesShown = false;

    LoadingStack *m_stack;
    QComboBox *m_status;
    QLineEdit *m_search;
    QPushButton *m_export;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_empty;
};

} // namespace selvane
