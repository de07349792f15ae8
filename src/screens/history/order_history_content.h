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
    // The orders that pass the search text and the status filter, in list order.
    QList<OrderEntry> filteredOrders() const;

    void setSearchQuery(const QString &query);
    void selectStatus(const QString &statusId);

    QCoro::Task<> printReceipt(OrderEntry entry);
    QCoro::Task<> processHeldOrderPayment(OrderEntry entry);
    QCoro::Task<> voidHeldOrder(OrderEntry entry);
    QCoro::Task<> showPrinterSelectionDialog(QString receiptText);

    // The cards drawn so far, in list order (cards are made as the list scrolls).
    QList<OrderCard *> shownCards() const;

Q_SIGNALS:
    void ordersLoaded();
    // A reprint, void or settle has ended on any path.
    void actionFinished();

private:
    void refresh();
    void refreshStatuses();
    void showMoreCards();
    void cardAction(OrderCard *card, int action);
    // Reads the order again; a red message and a reload when it is gone or no longer held.
    bool stillHeld(qint64 transactionId, const QString &code);

    State m_state;
    // Lower-cased code and customer name of each order, so that typing never reads the database.
    QList<std::pair<QString, QString>> m_keys;
    QList<qsizetype> m_filtered;
    qsizetype m_shownCount = 0;
    QList<OrderCard *> m_cards;
    std::shared_ptr<PlatformReceiptPrinter> m_printer;
    bool m_statusesShown = false;

    QStackedWidget *m_stack;
    QComboBox *m_status;
    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_empty;
};

} // namespace selvane
