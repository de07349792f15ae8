#pragma once

#include "services/database/sales_records.h"

#include <QCoroTask>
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
    // Reads the rest of the list a page per turn of the event loop, while the first cards are on screen.
    void continueLoading(int generation);
    // Reads every order not read yet at once (an export, a status chosen).
    void finishLoading();
    void showMoreCards();
    // The order of a list row with its lines and payments, read with the next rows of the list not read yet.
    const OrderEntry &contents(qsizetype filteredAt);
    void cardAction(OrderCard *card, int action);
    // Reads the order again; a red message and a reload when it is gone or no longer held.
    bool stillHeld(qint64 transactionId, const QString &code);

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

    QStackedWidget *m_stack;
    QComboBox *m_status;
    QLineEdit *m_search;
    QPushButton *m_export;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_empty;
};

} // namespace selvane
