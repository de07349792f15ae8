#include "screens/history/order_history_content.h"

#include "models/order_status.h"
#include "screens/history/csv_export.h"
#include "screens/history/order_card.h"
#include "screens/history/order_history_model.h"
#include "screens/history/order_history_proxy.h"
#include "printing/counter_printer.h"
#include "services/database_service.h"
#include "services/fire_and_forget.h"
#include "services/receipt_service.h"
#include "services/sales.h"
#include "services/stored_order_cart.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/app_config.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"
#include "widgets/bluetooth_print_flow.h"
#include "widgets/cash_entry_dialog.h"
#include "widgets/checkout_dialog.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace selvane {

namespace {

// Cards are made this many at a time, as the list scrolls towards its end; the lines and payments of a
// batch's orders are read together. A batch fills a tall window.
constexpr qsizetype kCardBatch = 12;

enum CardAction { PrintAction, VoidAction, PayAction };

// The print choice's answer for "Bluetooth" (apart from accepted, which a finished system print gives).
constexpr int kBluetoothChosen = 2;

const QString kAll = QStringLiteral("All");

qint64 idOf(const OrderEntry &entry) { return StoredOrderCart::id(entry.transaction); }

} // namespace

OrderHistoryContent::OrderHistoryContent(QWidget *parent)
    : QWidget(parent), m_model(new OrderHistoryModel(this)), m_proxy(new OrderHistoryProxy(m_model, this)),
      m_printer(std::make_shared<PlatformReceiptPrinter>(PlatformReceiptPrinter::Options{false, false}))
{
    setObjectName(QStringLiteral("historyContent"));
    connect(m_model, &OrderHistoryModel::contentsLoaded, this, &OrderHistoryContent::contentsLoaded);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *loading = new QWidget(m_stack);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("historySpinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    loadingColumn->addStretch();
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    m_stack->addWidget(loading);

    auto *main = new QWidget(m_stack);
    auto *column = new QVBoxLayout(main);
    auto *top = new QHBoxLayout;
    top->addStretch();
    m_status = new QComboBox(main);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    top->addWidget(m_status);
    m_search = new QLineEdit(main);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search by ID or name..."));
    QAction *searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    ThemeService::follow(searchIcon, [searchIcon](const ThemeData &t) {
        searchIcon->setIcon(icons::icon(IconKind::Search, t.muted));
    });
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(240);
    top->addWidget(m_search);
    m_export = new QPushButton(QStringLiteral("Export CSV"), main);
    m_export->setObjectName(QStringLiteral("exportCsvButton"));
    m_export->setProperty("kind", QStringLiteral("outlined"));
    top->addWidget(m_export);
    column->addLayout(top);
    connect(m_export, &QPushButton::clicked, this,
            [this] { fireAndForget(exportCsv(), QStringLiteral("Order export")); });

    m_empty = new QLabel(QStringLiteral("No orders found"), main);
    m_empty->setObjectName(QStringLiteral("noOrdersLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(main);
    m_scroll->setObjectName(QStringLiteral("orderList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget(m_scroll);
    m_list = new QVBoxLayout(listHost);
    m_list->addStretch();
    m_scroll->setWidget(listHost);
    column->addWidget(m_scroll, 1);
    m_stack->addWidget(main);

    connect(m_search, &QLineEdit::textChanged, this, &OrderHistoryContent::setSearchQuery);
    connect(m_status, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_state.statuses.size())
            selectStatus(m_state.statuses.at(index).value(QStringLiteral("id")).toString());
    });
    // More cards when the end of the list comes into view: on scrolling, and when the list is shorter
    // than its window (range changes follow every layout).
    const auto nearEnd = [this] {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        if (bar->value() >= bar->maximum() - m_scroll->viewport()->height())
            showMoreCards();
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, nearEnd);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, nearEnd, Qt::QueuedConnection);

    refresh();
    // The spinner is drawn first; both reads start together once the section is on screen.
    QTimer::singleShot(0, this, [this] {
        loadOrders();
        loadOrderStatuses();
    });
}

OrderHistoryContent::~OrderHistoryContent() = default;

void OrderHistoryContent::loadOrders()
{
    m_state.isLoading = true;
    refresh();
    const int generation = ++m_loadGeneration;
    m_shownCount = 0;
    m_cardIds.fill(0);
    m_model->reload();
    if (m_state.searchQuery.isEmpty() && m_state.selectedStatus == kAll) {
        // Unfiltered, the newest orders are the first cards: they are drawn first, and the rest of the list
        // is read a slice per turn of the event loop.
        m_model->fetchPage(kCardBatch, -1);
        m_state.isLoading = false;
        refresh();
        QTimer::singleShot(0, this, [this, generation] { continueLoading(generation); });
        return;
    }
    finishLoading();
}

void OrderHistoryContent::continueLoading(int generation)
{
    if (generation != m_loadGeneration)
        return;
    if (m_model->canFetchMore({})) {
        m_model->fetchMore({});
        refresh();
        QTimer::singleShot(0, this, [this, generation] { continueLoading(generation); });
        return;
    }
    ++m_loadGeneration;
    Q_EMIT ordersLoaded();
}

void OrderHistoryContent::finishLoading()
{
    ++m_loadGeneration;
    m_model->fetchAll();
    m_state.isLoading = false;
    refresh();
    Q_EMIT ordersLoaded();
}

void OrderHistoryContent::loadOrderStatuses()
{
    QList<QVariantMap> statuses{{{QStringLiteral("id"), kAll}, {QStringLiteral("name"), kAll}}};
    try {
        statuses << DatabaseService().getOrderStatuses();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reading the order statuses failed: ") + errorText(e));
    }
    m_state.statuses = statuses;
    m_statusesShown = false;
    refresh();
}

QList<OrderEntry> OrderHistoryContent::filteredOrders() const
{
    QList<OrderEntry> out;
    const int count = m_proxy->rowCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << m_model->header(m_proxy->sourceRow(i));
    return out;
}

void OrderHistoryContent::setSearchQuery(const QString &query)
{
    if (m_state.searchQuery == query)
        return;
    m_state.searchQuery = query;
    m_shownCount = 0;
    // Orders still being read are matched as they arrive.
    m_proxy->setQuery(query);
    refresh();
}

void OrderHistoryContent::selectStatus(const QString &statusId)
{
    m_state.selectedStatus = statusId;
    m_proxy->setStatus(statusId);
    loadOrders();
}

QList<OrderCard *> OrderHistoryContent::shownCards() const { return m_cards.mid(0, m_shownCount); }

void OrderHistoryContent::refreshStatuses()
{
    if (m_statusesShown)
        return;
    m_statusesShown = true;
    // Filling the list is not a choice: it must not reload the orders.
    const QSignalBlocker block(m_status);
    m_status->clear();
    int current = 0;
    for (const QVariantMap &s : m_state.statuses) {
        m_status->addItem(s.value(QStringLiteral("name")).toString(),
                          s.value(QStringLiteral("id")).toString());
        if (s.value(QStringLiteral("id")).toString() == m_state.selectedStatus)
            current = m_status->count() - 1;
    }
    m_status->setCurrentIndex(current);
}

void OrderHistoryContent::refresh()
{
    m_stack->setCurrentIndex(m_state.isLoading ? 0 : 1);
    refreshStatuses();
    if (m_search->text() != m_state.searchQuery)
        m_search->setText(m_state.searchQuery);
    if (m_state.isLoading)
        return;

    const qsizetype count = m_proxy->rowCount();
    m_empty->setVisible(count == 0);
    m_scroll->setVisible(count > 0);

    const qsizetype wanted = std::min<qsizetype>(count, std::max(m_shownCount, kCardBatch));
    while (m_cards.size() < wanted) {
        auto *card = new OrderCard(m_scroll->widget());
        connect(card, &OrderCard::printRequested, this, [this, card] { cardAction(card, PrintAction); });
        connect(card, &OrderCard::voidRequested, this, [this, card] { cardAction(card, VoidAction); });
        connect(card, &OrderCard::payRequested, this, [this, card] { cardAction(card, PayAction); });
        m_list->insertWidget(m_list->count() - 1, card);
        m_cards << card;
        m_cardIds << 0;
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (i < wanted) {
            const qint64 id = m_model->idAt(m_proxy->sourceRow(int(i)));
            if (m_cardIds.at(i) != id) {
                m_cards.at(i)->setEntry(contents(i));
                m_cardIds[i] = id;
            }
        }
        m_cards.at(i)->setVisible(i < wanted);
    }
    m_shownCount = wanted;
}

const OrderEntry &OrderHistoryContent::contents(qsizetype filteredAt)
{
    const int row = m_proxy->sourceRow(int(filteredAt));
    if (!m_model->hasContents(row)) {
        // This order and the next ones of the list not read yet, as one batch.
        QList<int> batch;
        const int count = m_proxy->rowCount();
        for (int i = int(filteredAt); i < count && batch.size() < kCardBatch; ++i) {
            const int next = m_proxy->sourceRow(i);
            if (!m_model->hasContents(next))
                batch << next;
        }
        m_model->loadContents(batch);
    }
    return m_model->contents(row);
}

void OrderHistoryContent::showMoreCards()
{
    if (m_state.isLoading || m_shownCount >= m_proxy->rowCount())
        return;
    m_shownCount += kCardBatch;
    refresh();
}

void OrderHistoryContent::cardAction(OrderCard *card, int action)
{
    const qsizetype at = m_cards.indexOf(card);
    if (at < 0 || at >= m_shownCount)
        return;
    const OrderEntry entry = contents(at);
    switch (action) {
    case PrintAction: fireAndForget(printReceipt(entry), QStringLiteral("Reprint")); break;
    case VoidAction: fireAndForget(voidHeldOrder(entry), QStringLiteral("Voiding an order")); break;
    case PayAction:
        fireAndForget(processHeldOrderPayment(entry), QStringLiteral("Settling a held order"));
        break;
    }
}

bool OrderHistoryContent::stillHeld(qint64 transactionId, const QString &code)
{
    const std::optional<OrderEntry> now = DatabaseService().getTransactionDetails(transactionId);
    if (now && StoredOrderCart::statusText(now->transaction) == order_status::text(order_status::kHeld))
        return true;
    Notice::show(this, QStringLiteral("Order ") + code + QStringLiteral(" is no longer held."),
                 Notice::Kind::Error);
    loadOrders();
    return false;
}

QCoro::Task<> OrderHistoryContent::printReceipt(OrderEntry entry)
{
    QPointer<OrderHistoryContent> self(this);
    const Row &t = entry.transaction;
    QString receipt;
    qint64 paperSize = 0;
    try {
        Order order = StoredOrderCart::order(entry);
        // The receipt names the order by what its card shows: the id when it has no code.
        order.code = StoredOrderCart::orderCode(t);
        const StoreProfileModel profile = DatabaseService().getStoreProfile();
        paperSize = profile.paperSize;
        receipt = ReceiptService::generateTextReceipt(
            order, profile, order.cashier ? std::optional<QString>(order.cashier->name) : std::nullopt);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reprinting ") + StoredOrderCart::orderCode(t) + QStringLiteral(" failed: ") +
                errorText(e));
        Q_EMIT actionFinished();
        co_return;
    }

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("printChoiceDialog"));
    dialog->setWindowTitle(QStringLiteral("PRINT RECEIPT"));
    auto *column = new QVBoxLayout(dialog);
    // Titled in its frame and as its heading, as every dialog of the till.
    auto *title = new QLabel(QStringLiteral("PRINT RECEIPT"), dialog);
    title->setObjectName(QStringLiteral("printChoiceTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(title);
    column->addWidget(new QLabel(QStringLiteral("How would you like to print this receipt?"), dialog));
    auto *row = new QHBoxLayout;
    auto *bluetooth = new QPushButton(QStringLiteral("Bluetooth"), dialog);
    bluetooth->setObjectName(QStringLiteral("bluetoothButton"));
    auto *system = new QPushButton(QStringLiteral("System Print"), dialog);
    system->setObjectName(QStringLiteral("systemPrintButton"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {bluetooth, system}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // The counter printer, when one is set up: a reprint never opens the cash drawer.
    if (const QString counter = ReceiptDialog::counterPrinterAction(); !counter.isEmpty()) {
        auto *counterButton = new QPushButton(counter, dialog);
        counterButton->setObjectName(QStringLiteral("counterPrintButton"));
        counterButton->setAutoDefault(false);
        row->addWidget(counterButton);
        const std::shared_ptr<PlatformReceiptPrinter> counterPrinter = m_printer;
        QPointer<OrderHistoryContent> screen(this);
        connect(counterButton, &QPushButton::clicked, dialog, [counterPrinter, receipt, screen] {
            fireAndForget(counterPrinter->printCounter(receipt, false, screen.data()),
                          QStringLiteral("Counter printer reprint"));
        });
    }
    cancel->setAutoDefault(false);
    row->addWidget(cancel);
    column->addLayout(row);

    QPointer<QDialog> guard(dialog);
    std::shared_ptr<PlatformReceiptPrinter> printer = m_printer;
    connect(bluetooth, &QPushButton::clicked, dialog, [dialog] { dialog->done(kBluetoothChosen); });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(system, &QPushButton::clicked, dialog, [guard, printer, receipt, paperSize] {
        fireAndForget(
            [](QPointer<QDialog> dialog, std::shared_ptr<PlatformReceiptPrinter> printer, QString text,
               qint64 paper) -> QCoro::Task<> {
                co_await printer->printPdf(text, paper);
                if (dialog && dialog->isVisible())
                    dialog->accept();
            }(guard, printer, receipt, paperSize),
            QStringLiteral("Receipt print"));
    });

    const int answer = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    if (!self)
        co_return;
    if (answer == kBluetoothChosen)
        co_await showPrinterSelectionDialog(receipt);
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> OrderHistoryContent::voidHeldOrder(OrderEntry entry)
{
    QPointer<OrderHistoryContent> self(this);
    const qint64 id = idOf(entry);
    const QString code = StoredOrderCart::orderCode(entry.transaction);

    QDialog *box = kit::confirmDialog(this, QStringLiteral("Void Order"),
                                      QStringLiteral("Are you sure you want to void order ") + code +
                                          QStringLiteral("? This action cannot be undone."),
                                      QStringLiteral("voidConfirmDialog"), QStringLiteral("Cancel"),
                                      QStringLiteral("Void"));
    box->findChild<QPushButton *>(QStringLiteral("confirmCancelButton"))
        ->setObjectName(QStringLiteral("cancelButton"));
    box->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"))
        ->setObjectName(QStringLiteral("confirmVoidButton"));
    QPointer<QDialog> guard(box);
    const bool confirmed = co_await showDialog(box) == QDialog::Accepted && guard;
    if (guard)
        guard->deleteLater();
    if (!self)
        co_return;
    if (!confirmed) {
        Q_EMIT actionFinished();
        co_return;
    }

    try {
        if (!stillHeld(id, code)) {
            Q_EMIT actionFinished();
            co_return;
        }
        Sales().voidOrder(id);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Voiding ") + code + QStringLiteral(" failed: ") + errorText(e));
        // Said, not swallowed: the card still reads "held", and a cashier who saw nothing happen would
        // take the void as done.
        Notice::show(
            this, QStringLiteral("Order ") + code + QStringLiteral(" could not be voided: ") + errorText(e),
            Notice::Kind::Error);
        Q_EMIT actionFinished();
        co_return;
    }
    Notice::show(this, QStringLiteral("Order voided."), Notice::Kind::Success);
    loadOrders();
    Q_EMIT actionFinished();
}

QCoro::Task<> OrderHistoryContent::exportCsv()
{
    // The whole list, not only the orders read so far.
    if (!m_model->isComplete())
        finishLoading();
    QList<qint64> ids;
    for (const OrderEntry &entry : filteredOrders())
        ids << idOf(entry);
    QPointer<OrderHistoryContent> self(this);
    co_await HistoryCsvExport::run(this, ids);
    if (self)
        Q_EMIT exportFinished();
}

QCoro::Task<> OrderHistoryContent::processHeldOrderPayment(OrderEntry entry)
{
    QPointer<OrderHistoryContent> self(this);
    // A settle is a sale of the shift in which it is paid.
    const bool shiftOpen = co_await ensureOpenShift(this);
    if (!self)
        co_return;
    if (!shiftOpen) {
        Q_EMIT actionFinished();
        co_return;
    }
    const Row &t = entry.transaction;
    const qint64 id = idOf(entry);
    const QString code = StoredOrderCart::orderCode(t);
    const QString customer = StoredOrderCart::customerName(t);
    const std::optional<QString> note = StoredOrderCart::note(t);

    auto cart = std::make_shared<CartService>();
    QString heldCode;
    QList<DiscountRef> discounts;
    QList<QVariantMap> paymentTypes;
    try {
        DatabaseService db;
        const std::optional<OrderEntry> details = db.getTransactionDetails(id);
        if (!details) {
            Notice::show(this, QStringLiteral("Failed to load order details."), Notice::Kind::Error);
            Q_EMIT actionFinished();
            co_return;
        }
        if (!stillHeld(id, code)) {
            Q_EMIT actionFinished();
            co_return;
        }
        const Order held = StoredOrderCart::order(*details);
        heldCode = held.code;
        *cart = CartService::fromOrder(held);
        paymentTypes = db.getPaymentTypes();
        // Today's records: the order's rebuilt discount is none of them, so the dialog shows no entry chosen
        // while its amounts still include it, and every current discount stays choosable as it is now.
        for (const DiscountModel &d : db.getDiscounts())
            discounts << std::make_shared<const DiscountModel>(d);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Opening ") + code + QStringLiteral(" for payment failed: ") + errorText(e));
        Q_EMIT actionFinished();
        co_return;
    }

    auto *dialog = new CheckoutDialog(*cart, discounts, paymentTypes, customer, note, this);
    QPointer<CheckoutDialog> guard(dialog);
    co_await showDialog(dialog);
    if (!guard)
        co_return;
    const std::optional<CheckoutDialog::Result> result = dialog->result();
    dialog->deleteLater();
    if (!self)
        co_return;
    if (!result) {
        Q_EMIT actionFinished();
        co_return;
    }

    Order order = cart->toOrder();
    order.id = id;
    // The stored code itself (none stays none), not the id the card shows in its place.
    order.code = heldCode;
    order.customerName = result->name;
    order.note = result->note;
    order.payments = result->payments;
    try {
        if (!stillHeld(id, code)) {
            Q_EMIT actionFinished();
            co_return;
        }
        order = Sales().settle(std::move(order));
    } catch (const std::exception &e) {
        // Money has been taken at the counter: the cashier must see that it was not recorded.
        logLine(QStringLiteral("Settling ") + code + QStringLiteral(" failed: ") + errorText(e));
        Notice::show(this, QStringLiteral("Payment could not be saved: ") + errorText(e),
                     Notice::Kind::Error);
        Q_EMIT actionFinished();
        co_return;
    }
    const QString &newCode = order.code;

    QString receipt;
    qint64 paperSize = 0;
    try {
        const StoreProfileModel profile = DatabaseService().getStoreProfile();
        paperSize = profile.paperSize;
        receipt = ReceiptService::generateTextReceipt(order, profile);
    } catch (const std::exception &e) {
        // The sale is stored: the list must show it as paid, whatever went wrong with its receipt.
        logLine(QStringLiteral("Receipt of ") + newCode + QStringLiteral(" could not be made: ") +
                errorText(e));
        Notice::show(this,
                     QStringLiteral("Order ") + newCode +
                         QStringLiteral(" is paid, but its receipt could not be made: ") + errorText(e),
                     Notice::Kind::Error);
        loadOrders();
        Q_EMIT actionFinished();
        co_return;
    }

    auto *receiptDialog = new ReceiptDialog(receipt, paperSize, m_printer, this, this);
    receiptDialog->setClosesBeforeBluetooth(true);
    receiptDialog->setOpensDrawer(CounterPrinter::paidInCash(order.payments));
    QPointer<ReceiptDialog> receiptGuard(receiptDialog);
    co_await showDialog(receiptDialog);
    if (receiptGuard)
        receiptGuard->deleteLater();
    if (!self)
        co_return;
    Notice::show(this, QStringLiteral("Order completed successfully."), Notice::Kind::Success);
    loadOrders();
    Q_EMIT actionFinished();
}

QCoro::Task<> OrderHistoryContent::showPrinterSelectionDialog(QString receiptText)
{
    // Held here: the print outlives this section when it is left meanwhile.
    const std::shared_ptr<PlatformReceiptPrinter> printer = m_printer;
    co_await printer->printBluetooth(receiptText, this);
}

} // namespace selvane
