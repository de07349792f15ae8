/*
 * Shows stored orders as a filterable, growing list of cards and runs the actions on them. Orders
 * are read into a model, narrowed by a proxy, and refresh() maps the first places of the filtered
 * list onto a pool of reused cards; changes to the state or the filters are followed by a call to
 * it. A load generation number stops slices queued by an earlier load. The actions are coroutines
 * that wait on dialogs, so they check after a wait whether this widget still exists, and they ask
 * again whether an order is held before changing it.
 */
#include "screens/history/order_history_content.h"

#include "screens/history/csv_export.h"
#include "screens/history/order_card.h"
#include "screens/history/order_history_model.h"
#include "screens/history/order_history_proxy.h"
#include "screens/history/print_choice_dialog.h"
#include "services/fire_and_forget.h"
#include "services/receipt_service.h"
#include "services/sales.h"
#include "services/store_profile_service.h"
#include "ui/icons.h"
#include "ui/loading_stack.h"
#include "ui/notice.h"
#include "ui/show_dialog.h"
#include "ui/theme_service.h"
#include "utils/error.h"
#include "utils/log.h"
#include "widgets/backoffice_kit.h"
#include "widgets/cash_entry_dialog.h"
#include "widgets/checkout_dialog.h"
#include "widgets/cash_drawer.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_printer.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace selvane {

namespace {

// Cards are made this many at a time, as the list scrolls towards its end; the lines and payments of a
// batch's orders are read together. A batch fills a tall window.
constexpr qsizetype kCardBatch = 12;

enum CardAction { PrintAction, VoidAction, PayAction };

const QString kAll = QStringLiteral("All");

} // namespace

OrderHistoryContent::OrderHistoryContent(QWidget *parent)
    : QWidget(parent), m_model(new OrderHistoryModel(this)), m_proxy(new OrderHistoryProxy(m_model, this)),
      m_printer(std::make_shared<PlatformReceiptPrinter>(PlatformReceiptPrinter::Options{false, false}))
{
    setObjectName(QStringLiteral("historyContent"));
    connect(m_model, &OrderHistoryModel::contentsLoaded, this, &OrderHistoryContent::contentsLoaded);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new LoadingStack(QStringLiteral("historySpinner"), this);
    outer->addWidget(m_stack);
    // Creates the search field, status filter and export button, so it has to come before the
    // connections below.
    m_stack->setContent(buildMainPage());

    connect(m_search, &QLineEdit::textChanged, this, &OrderHistoryContent::setSearchQuery);
    // The combo box is filled from m_state.statuses in the same order, so its index is also the
    // index there; -1 for no selection is ruled out.
    connect(m_status, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_state.statuses.size())
            selectStatus(m_state.statuses.at(index).id);
    });
    connect(m_export, &QPushButton::clicked, this,
            [this] { fireAndForget(exportCsv(), QStringLiteral("Order export")); });

    refresh();
    // The spinner is drawn first; both reads start together once the section is on screen.
    QTimer::singleShot(0, this, [this] {
        loadOrders();
        loadOrderStatuses();
    });
}

QWidget *OrderHistoryContent::buildMainPage()
{
    auto *page = new QWidget(m_stack);
    auto *column = new QVBoxLayout(page);
    column->addLayout(buildToolbar(page));
    m_empty = new QLabel(tr("No orders found"), page);
    m_empty->setObjectName(QStringLiteral("noOrdersLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    column->addWidget(buildList(page), 1);
    return page;
}

QLayout *OrderHistoryContent::buildToolbar(QWidget *page)
{
    auto *top = new QHBoxLayout;
    top->addStretch();
    m_status = new QComboBox(page);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    top->addWidget(m_status);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(tr("Search by ID or name..."));
    QAction *searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    ThemeService::follow(searchIcon, [searchIcon](const ThemeData &t) {
        searchIcon->setIcon(icons::icon(IconKind::Search, t.muted));
    });
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(240);
    top->addWidget(m_search);
    m_export = new QPushButton(tr("Export CSV"), page);
    m_export->setObjectName(QStringLiteral("exportCsvButton"));
    m_export->setProperty("kind", QStringLiteral("outlined"));
    top->addWidget(m_export);
    return top;
}

QScrollArea *OrderHistoryContent::buildList(QWidget *page)
{
    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("orderList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget(m_scroll);
    m_list = new QVBoxLayout(listHost);
    m_list->addStretch();
    m_scroll->setWidget(listHost);
    // More cards when the end of the list comes into view: on scrolling, and when the list is shorter
    // than its window (range changes follow every layout).
    const auto nearEnd = [this] {
        // Near means within one window height of the end: with a maximum of 1000 and a viewport of
        // 400, from position 600 on. A list shorter than its window has a maximum of 0 and meets
        // this at once.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        if (bar->value() >= bar->maximum() - m_scroll->viewport()->height())
            showMoreCards();
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, nearEnd);
    // Queued, so that cards are not added from inside the layout pass that changed the range.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, nearEnd, Qt::QueuedConnection);
    return m_scroll;
}

OrderHistoryContent::~OrderHistoryContent() = default;

// Starts the list over. Unfiltered, it returns after the first page and continueLoading() reads
// the rest; with a search or a status set, it reads the whole list before showing anything, since
// matches may lie anywhere in it.
void OrderHistoryContent::loadOrders()
{
    m_state.isLoading = true;
    refresh();
    // A step queued by an earlier load now holds an old number and returns without reading.
    const int generation = ++m_loadGeneration;
    m_shownCount = 0;
    // Id 0 marks a card as out of date. Without this, refresh() would keep a card whose order has
    // the same id but a new status, for example after a void.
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

// Reads one slice and queues itself for the next turn, until the model has nothing more to fetch
// or a newer load has taken over. The refresh() after each slice lets new orders reach the list
// while the user can already work with it.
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

// Reads the rest in one go and ends the load. Raising the generation first makes a queued
// continueLoading() step return early, so ordersLoaded is not emitted a second time for the same
// load.
void OrderHistoryContent::finishLoading()
{
    ++m_loadGeneration;
    m_model->fetchAll();
    m_state.isLoading = false;
    refresh();
    Q_EMIT ordersLoaded();
}

// If the read fails, the list still holds the "All" entry put in beforehand, so the filter stays
// usable.
void OrderHistoryContent::loadOrderStatuses()
{
    QList<OrderStatusEntry> statuses{{kAll, tr("All")}};
    try {
        statuses << OrderHistoryService().statuses();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reading the order statuses failed: ") + errorText(e));
    }
    m_state.statuses = statuses;
    // Makes the next refresh() fill the combo box again; otherwise it would keep the old entries.
    m_statusesShown = false;
    refresh();
}

// Ids in the order of the filtered list, from the orders read so far. A caller that needs the
// whole list has to finish the load first, as exportCsv() does.
QList<qint64> OrderHistoryContent::filteredIds() const
{
    QList<qint64> out;
    const int count = m_proxy->rowCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << m_model->idAt(m_proxy->sourceRow(i));
    return out;
}

void OrderHistoryContent::setSearchQuery(const QString &query)
{
    // Also ends the round trip when refresh() writes the query into the search field, whose
    // textChanged signal leads back here with the same text.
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

// The pool may hold more cards than are in use; those past m_shownCount are hidden and may still
// carry an earlier order.
QList<OrderCard *> OrderHistoryContent::shownCards() const { return m_cards.mid(0, m_shownCount); }

void OrderHistoryContent::refreshStatuses()
{
    if (m_statusesShown)
        return;
    m_statusesShown = true;
    // Filling the list is not a choice: it must not reload the orders.
    const QSignalBlocker block(m_status);
    m_status->clear();
    // Index 0 is the "All" entry, used when the selected status is not in the list.
    int current = 0;
    for (const OrderStatusEntry &s : std::as_const(m_state.statuses)) {
        m_status->addItem(s.name, s.id);
        if (s.id == m_state.selectedStatus)
            current = m_status->count() - 1;
    }
    m_status->setCurrentIndex(current);
}

// Brings the widgets in line with m_state and the proxy, and may be called at any time. While
// loading, it stops after the toolbar and leaves the cards alone.
void OrderHistoryContent::refresh()
{
    m_stack->setLoading(m_state.isLoading);
    refreshStatuses();
    if (m_search->text() != m_state.searchQuery)
        m_search->setText(m_state.searchQuery);
    if (m_state.isLoading)
        return;

    const qsizetype count = m_proxy->rowCount();
    m_empty->setVisible(count == 0);
    m_scroll->setVisible(count > 0);

    // At least one batch, at most what the filter lets through. With 30 matches, a count of 0
    // gives 12 cards; showMoreCards() raises that to 24, then to 36, which is cut to 30 here.
    const qsizetype wanted = std::min<qsizetype>(count, std::max(m_shownCount, kCardBatch));
    addCards(wanted);
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (i < wanted) {
            const qint64 id = m_model->idAt(m_proxy->sourceRow(int(i)));
            // Only a place whose order changed is filled again, so a refresh after a further slice
            // does not read or redraw the cards already right.
            if (m_cardIds.at(i) != id) {
                m_cards.at(i)->setEntry(contents(i));
                m_cardIds[i] = id;
            }
        }
        m_cards.at(i)->setVisible(i < wanted);
    }
    m_shownCount = wanted;
}

// Grows the pool and never shrinks it; spare cards are hidden by refresh(). m_cards and m_cardIds
// must stay the same length, as they are indexed together.
void OrderHistoryContent::addCards(qsizetype wanted)
{
    while (m_cards.size() < wanted) {
        auto *card = new OrderCard(m_scroll->widget());
        connect(card, &OrderCard::printRequested, this, [this, card] { cardAction(card, PrintAction); });
        connect(card, &OrderCard::voidRequested, this, [this, card] { cardAction(card, VoidAction); });
        connect(card, &OrderCard::payRequested, this, [this, card] { cardAction(card, PayAction); });
        // The last layout item is the stretch, so inserting before it keeps the cards packed at
        // the top and in list order.
        m_list->insertWidget(m_list->count() - 1, card);
        m_cards << card;
        // 0 stands for a card that shows no order yet, so refresh() fills it.
        m_cardIds << 0;
    }
}

// Takes a place in the filtered list, not a model row, and reads the lines and payments on first
// use. If place 12 is asked for and nothing from there on is read, places 12 to 23 are read
// together, and the next eleven calls find theirs ready.
StoredOrder OrderHistoryContent::contents(qsizetype filteredAt)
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

// May raise the count past the end of the list; refresh() cuts it back to the number of matches.
void OrderHistoryContent::showMoreCards()
{
    if (m_state.isLoading || m_shownCount >= m_proxy->rowCount())
        return;
    m_shownCount += kCardBatch;
    refresh();
}

// Cards are reused, so the order is looked up from the card's place at the moment of the click.
// The entry is copied into the coroutine, which goes on after the list has been reloaded or
// filtered.
void OrderHistoryContent::cardAction(OrderCard *card, int action)
{
    const qsizetype at = m_cards.indexOf(card);
    if (at < 0 || at >= m_shownCount)
        return;
    const StoredOrder entry = contents(at);
    switch (action) {
    case PrintAction: fireAndForget(printReceipt(entry), QStringLiteral("Reprint")); break;
    case VoidAction: fireAndForget(voidHeldOrder(entry), QStringLiteral("Voiding an order")); break;
    case PayAction:
        fireAndForget(processHeldOrderPayment(entry), QStringLiteral("Settling a held order"));
        break;
    }
}

// Asks the database rather than the card, which may be out of date. When the order is no longer
// held it says so and reloads the list, so the caller only has to stop. Errors from the query pass
// through; the callers have it inside their try blocks.
bool OrderHistoryContent::stillHeld(qint64 transactionId, const QString &code)
{
    if (OrderHistoryService().isHeld(transactionId))
        return true;
    Notice::show(this, tr("Order %1 is no longer held.").arg(code), Notice::Kind::Error);
    loadOrders();
    return false;
}

// Returns the receipt text with the paper size to print it on, or nothing when either could not be
// made, which is logged.
std::optional<std::pair<QString, qint64>> OrderHistoryContent::reprintText(const StoredOrder &entry)
{
    try {
        Order order = entry.order;
        // The receipt names the order by what its card shows: the id when it has no code.
        order.code = entry.header.code;
        const StoreProfileModel profile = StoreProfileService().profile();
        return std::pair(
            ReceiptService::generateTextReceipt(
                order, profile, order.cashier ? std::optional(order.cashier->name) : std::nullopt),
            profile.paperSize);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reprinting ") + entry.header.code + QStringLiteral(" failed: ") +
                errorText(e));
        return std::nullopt;
    }
}

// Emits actionFinished at the end of each path on which this widget still exists, including a
// failed receipt. Both the dialog and this widget may be gone after a wait, so each has its own
// guard.
QCoro::Task<> OrderHistoryContent::printReceipt(StoredOrder entry)
{
    QPointer<OrderHistoryContent> self(this);
    const std::optional<std::pair<QString, qint64>> receipt = reprintText(entry);
    if (!receipt) {
        Q_EMIT actionFinished();
        co_return;
    }
    auto *dialog = new PrintChoiceDialog(receipt->first, receipt->second, m_printer, this, this);
    QPointer<QDialog> guard(dialog);
    const int answer = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    if (!self)
        co_return;
    if (answer == PrintChoiceDialog::kBluetoothChosen)
        co_await showPrinterSelectionDialog(receipt->first);
    if (self)
        Q_EMIT actionFinished();
}

// Goes through open shift, confirmation, a fresh held check and the void, in that order. The first
// one that fails ends the action before anything is changed in the order.
QCoro::Task<> OrderHistoryContent::voidHeldOrder(StoredOrder entry)
{
    QPointer<OrderHistoryContent> self(this);
    const qint64 id = entry.header.id;
    const QString code = entry.header.code;

    // A void belongs to the shift in which it is made, as a settle does: without one it would show in no
    // report.
    const bool shiftOpen = co_await ensureOpenShift(this);
    if (!self)
        co_return;
    if (!shiftOpen) {
        Q_EMIT actionFinished();
        co_return;
    }

    QDialog *box = kit::confirmDialog(
        this, tr("Void Order"),
        tr("Are you sure you want to void order %1? This action cannot be undone.").arg(code),
        QStringLiteral("voidConfirmDialog"), tr("Cancel"), tr("Void"));
    // The kit's names are looked up and replaced here. The pointers are used without a test, so
    // the names must match those that kit::confirmDialog() gives its buttons.
    box->findChild<QPushButton *>(QStringLiteral("confirmCancelButton"))
        ->setObjectName(QStringLiteral("cancelButton"));
    box->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"))
        ->setObjectName(QStringLiteral("confirmVoidButton"));
    QPointer<QDialog> guard(box);
    // Acceptance counts only if the box still exists after the wait.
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
        // Checked after the confirmation, not before, because the order may have been settled or
        // voided while the question was open.
        if (!stillHeld(id, code)) {
            Q_EMIT actionFinished();
            co_return;
        }
        Sales().voidOrder(id);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Voiding ") + code + QStringLiteral(" failed: ") + errorText(e));
        // Said, not swallowed: the card still reads "held", and a cashier who saw nothing happen would
        // take the void as done.
        Notice::show(this, tr("Order %1 could not be voided: %2").arg(code, errorText(e)),
                     Notice::Kind::Error);
        Q_EMIT actionFinished();
        co_return;
    }
    Notice::show(this, tr("Order voided."), Notice::Kind::Success);
    // Without a filter this reads only the first page before returning, so actionFinished can come
    // before ordersLoaded.
    loadOrders();
    Q_EMIT actionFinished();
}

QCoro::Task<> OrderHistoryContent::exportCsv()
{
    // The whole list, not only the orders read so far.
    if (!m_model->isComplete())
        finishLoading();
    // Taken once before the wait: a filter changed while the file is being written does not alter
    // what is exported.
    const QList<qint64> ids = filteredIds();
    QPointer<OrderHistoryContent> self(this);
    co_await HistoryCsvExport::run(this, ids);
    if (self)
        Q_EMIT exportFinished();
}

// Each step hands an optional to the next: no open shift gives no payment, and no payment gives no
// settled order. A step that yields nothing skips the rest, and the action still reports its end.
QCoro::Task<> OrderHistoryContent::processHeldOrderPayment(StoredOrder entry)
{
    QPointer<OrderHistoryContent> self(this);
    // A settle is a sale of the shift in which it is paid.
    const bool shiftOpen = co_await ensureOpenShift(this);
    if (!self)
        co_return;
    std::optional<Order> paid;
    if (shiftOpen)
        paid = co_await askPayment(entry);
    if (!self)
        co_return;
    std::optional<Order> settled;
    if (paid)
        settled = settle(std::move(*paid), entry.header.code);
    if (settled) {
        // Reached only once the sale is stored, so a cancelled or failed payment does not open the
        // drawer.
        openCashDrawerFor(*settled, this);
        co_await showSettledReceipt(std::move(*settled));
    }
    if (self)
        Q_EMIT actionFinished();
}

// Opens the held order in a checkout dialog and returns it with the payments entered, not yet
// stored. Returns nothing when the order cannot be opened, is no longer held, or the dialog is
// closed without a result.
QCoro::Task<std::optional<Order>> OrderHistoryContent::askPayment(StoredOrder entry)
{
    QPointer<OrderHistoryContent> self(this);
    const qint64 id = entry.header.id;
    const QString &code = entry.header.code;
    std::optional<OrderHistoryService::HeldOrder> held;
    try {
        held = OrderHistoryService().openHeld(id);
        if (!held) {
            Notice::show(this, tr("Failed to load order details."), Notice::Kind::Error);
            co_return std::nullopt;
        }
        if (!stillHeld(id, code))
            co_return std::nullopt;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Opening ") + code + QStringLiteral(" for payment failed: ") + errorText(e));
        co_return std::nullopt;
    }

    // The dialog works on this cart (the order discount chosen in it), which outlives it here.
    auto cart = std::make_shared<CartService>(CartService::fromOrder(held->order));
    auto *dialog = new CheckoutDialog(*cart, held->discounts, held->paymentTypes, entry.header.customerName,
                                      entry.order.note, this);
    QPointer<CheckoutDialog> guard(dialog);
    co_await showDialog(dialog);
    // The result is read from the dialog, so it must still exist at this point.
    if (!guard || !self)
        co_return std::nullopt;
    const std::optional<CheckoutDialog::Result> result = dialog->result();
    dialog->deleteLater();
    if (!result)
        co_return std::nullopt;

    // The cart supplies the order with the discount chosen in the dialog; the identity comes from
    // the stored order, and the name, note and payments from the dialog's result.
    Order order = cart->toOrder();
    order.id = id;
    // The stored code itself (none stays none), not the id the card shows in its place.
    order.code = held->order.code;
    order.customerName = result->name;
    order.note = result->note;
    order.payments = result->payments;
    co_return order;
}

std::optional<Order> OrderHistoryContent::settle(Order paid, const QString &code)
{
    try {
        // Asked a second time: the check in askPayment() was made before the dialog opened, and
        // the order may have changed while the customer was paying.
        if (!stillHeld(*paid.id, code))
            return std::nullopt;
        return Sales().settle(std::move(paid));
    } catch (const std::exception &e) {
        // Money has been taken at the counter: the cashier must see that it was not recorded.
        logLine(QStringLiteral("Settling ") + code + QStringLiteral(" failed: ") + errorText(e));
        Notice::show(this, tr("Payment could not be saved: %1").arg(errorText(e)), Notice::Kind::Error);
        return std::nullopt;
    }
}

// Runs after the sale is stored, so a failure here concerns only the receipt. Both the failure
// path and the normal one reload the list, which until then still shows the order as held.
QCoro::Task<> OrderHistoryContent::showSettledReceipt(Order order)
{
    QPointer<OrderHistoryContent> self(this);
    QString receipt;
    qint64 paperSize = 0;
    try {
        const StoreProfileModel profile = StoreProfileService().profile();
        paperSize = profile.paperSize;
        // Whoever takes the payment is the settled sale's cashier, as on any other sale's receipt.
        receipt = ReceiptService::generateTextReceipt(
            order, profile, order.cashier ? std::optional<QString>(order.cashier->name) : std::nullopt);
    } catch (const std::exception &e) {
        // The sale is stored: the list must show it as paid, whatever went wrong with its receipt.
        logLine(QStringLiteral("Receipt of ") + order.code + QStringLiteral(" could not be made: ") +
                errorText(e));
        Notice::show(
            this, tr("Order %1 is paid, but its receipt could not be made: %2").arg(order.code, errorText(e)),
            Notice::Kind::Error);
        loadOrders();
        co_return;
    }

    auto *receiptDialog = new ReceiptDialog(receipt, paperSize, m_printer, this, this);
    receiptDialog->setClosesBeforeBluetooth(true);
    QPointer<ReceiptDialog> receiptGuard(receiptDialog);
    co_await showDialog(receiptDialog);
    if (receiptGuard)
        receiptGuard->deleteLater();
    // Without this widget there is no list to reload and nowhere to show the notice.
    if (!self)
        co_return;
    Notice::show(this, tr("Order completed successfully."), Notice::Kind::Success);
    loadOrders();
}

QCoro::Task<> OrderHistoryContent::showPrinterSelectionDialog(QString receiptText)
{
    // Held here: the print outlives this section when it is left meanwhile.
    const std::shared_ptr<PlatformReceiptPrinter> printer = m_printer;
    co_await printer->printBluetooth(receiptText, this);
}

} // namespace selvane
