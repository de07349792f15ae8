#pragma once

#include "models/category_model.h"
#include "models/counter_printer_model.h"
#include "models/discount_model.h"
#include "models/local_account.h"
#include "models/order.h"
#include "models/payment_type.h"
#include "models/product_model.h"
#include "models/store_profile_model.h"
#include "models/user_model.h"
#include "services/database/backups.h"
#include "services/database/sales_records.h"

#include "utils/json_util.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace selvane {

// The local data store as the rest of the application sees it: one call per operation, each a plain
// synchronous call on the UI thread that throws selvane::Error (carrying the driver's text, never a bound
// value) when the database fails. Instances hold nothing; every one of them uses the one process-wide
// SQLite connection.
//
// Each operation forwards to the store that owns its tables (services/database/: CatalogueStore,
// AccountStore, OrderStore, ReportQueries) or to the synchronisation (services/sync/). Code that needs
// only one group of tables may use its store directly; no SQL is written outside services/database/.
class DatabaseService
{
public:
    // ---- connection (database/connection.h) ----

    // The open connection; opens, creates and seeds the file on first use.
    QSqlDatabase database();

    // Full path of "selvane.db" in the per-user application-support directory, which is created when
    // missing. The working directory serves only when no such directory is known at all (the open says so
    // on standard output); a known one that cannot be created or written throws an error naming it.
    static QString databasePath();

    // False when the open file takes no writes (a read-only file or folder): reading still works, and
    // the sign-in screen says so before anyone takes an order. A file busy in another program counts as
    // writable.
    bool isWritable();

    // Closes the process-wide connection so that the next operation opens the file afresh. For tests and
    // tools that switch files; the application never calls it.
    static void closeConnection();

    // ---- backups and restore (database/backups.h) ----

    // Why the database file could not be opened the last time it was tried (damaged or not a database);
    // none once it opens.
    static std::optional<QString> databaseDamage();
    // The day's automatic backup into the "backups" folder beside the database file, when it holds none of
    // today yet; the newest 14 are kept. Returns its path when one was made.
    std::optional<QString> dailyBackupIfDue();
    // dailyBackupIfDue with the copy on a worker thread: the event loop turns meanwhile.
    QCoro::Task<std::optional<QString>> dailyBackupIfDueAsync();
    // A backup of the database to a file of the administrator's choosing.
    void backupTo(const QString &target);
    QString backupFolder();
    QList<BackupFile> listBackups();
    std::optional<BackupFile> newestUsableBackup();
    // Why a file cannot be restored as the till's database (Backups::problem); none when it can.
    std::optional<QString> backupProblem(const QString &file);
    // Restores a backup in place of the database file, which is kept beside it under a name with the time;
    // returns that name's path. The connection is opened again on the restored file.
    QString restoreBackup(const QString &backup);

    // ---- catalogue and reference data (CatalogueStore) ----
    QList<CategoryModel> getCategories();
    QList<ProductModel> getProducts();
    void insertProduct(const ProductModel &product);
    void updateProduct(const ProductModel &product);
    void deleteProduct(const QString &productId);
    void insertCategory(const CategoryModel &category);
    void deleteCategory(const QString &categoryId);
    QList<DiscountModel> getDiscounts();
    QList<QVariantMap> getPaymentTypes();
    // The payment types offered at the checkout, as typed records.
    QList<PaymentType> paymentTypes();
    QList<QVariantMap> getOrderStatuses();
    StoreProfileModel getStoreProfile();
    void updateStoreProfile(const StoreProfileModel &profile);

    // ---- the counter printer (PrinterStore, the till's own table) ----
    CounterPrinterModel getCounterPrinter();
    void saveCounterPrinter(const CounterPrinterModel &printer);

    // ---- local accounts (AccountStore) ----
    // Rows of id, username, name, role, date_created ordered by id; never the password.
    QList<QVariantMap> getAllUsers();
    // The same accounts as typed records.
    QList<LocalAccount> accounts();
    qint64 addUser(const QString &name, const QString &password, const QString &role,
                   const QString &username);
    int updateUser(qint64 id, const QString &name, const std::optional<QString> &newPassword,
                   const QString &role);
    bool deleteUser(qint64 id);
    // The user's row (id, username, name, role, date_created) when name and password match.
    std::optional<QVariantMap> authenticateLocal(const QString &username, const QString &password);
    bool verifyRecoveryPin(const QString &pin);
    bool resetPasswordWithPin(const QString &newPassword, const QString &pin, const QString &username);
    // Stores a new Master Recovery PIN (trimmed) in its hash form.
    void setRecoveryPin(const QString &pin);

    // ==== store server synchronisation (services/sync/) ====
    // Every request has a wall-clock deadline (StoreClient::requestDeadline()), so none of these waits
    // for ever. The coroutines hold no reference to the instance they were started on: a temporary
    // DatabaseService may start them.

    // -- reference lists (ReferencePull) --
    // Network, HTTP and reading failures are logged and fall back to the local rows, or to the built-in
    // rows when the table is empty; a database error (reading the fallback, storing) reaches the caller.
    QCoro::Task<> syncStatusesFromServer();
    QCoro::Task<> syncPaymentTypesFromServer();
    QCoro::Task<> syncDiscountsFromServer();
    // Replace the table as a whole in one database transaction (plain inserts in list order); on any
    // failure nothing changes and the error reaches the caller.
    void saveOrderStatuses(const QList<QVariantMap> &rows); // {id, name}
    void savePaymentTypes(const QList<QVariantMap> &rows);  // {id, name, payment_type_NOT_DELETED}
    void saveDiscounts(const QList<DiscountModel> &discounts);

    // -- menu (MenuPull) --
    // Never throws: every failure ends in a log line and keeps the local menu.
    QCoro::Task<> syncMenuFromServer();
    // Replaces categories and products in one database transaction.
    void saveMenuData(const QList<CategoryModel> &categories, const QList<ProductModel> &products);
    // The menu used when the server cannot be reached and no category is stored, in the server's form.
    static Json builtInMenu();
    // A price-list price: a JSON number is its own value; a text loses every "." and is read as a decimal
    // number ("15.000" is 15000); anything unreadable is 0.
    static double menuPrice(const Json &value);

    // -- transaction upload (OrderUpload) --
    // Sends every transaction with is_synced 0, one request each. Returns at once when an upload is already
    // running; the process-wide guard is released on every path. An error of the first query reaches the
    // caller; errors of single transactions are logged.
    // An upload that cannot reach the server stops at the first transaction it could not send; the rest
    // stay pending for the next upload.
    QCoro::Task<> syncOrdersToServer();
    QCoro::Task<> syncOrdersToServerInternal();
    static bool isSyncing();
    // The {transaction, items, payments} object of one transaction, every row in column order with values
    // of the kind stored. Empty object when the transaction does not exist.
    Json transactionPayload(qint64 transactionId);

    // -- transaction pull (OrderPull) --
    // Uploads first (its error reaches the caller), then merges the day's transactions from the server.
    // Request, reading and storing errors are logged; a failed merge stores nothing.
    QCoro::Task<> syncTransactionsFromServer();
    // The transaction records of an answer body, by the body shapes the server uses.
    static QList<Json> transactionRecords(const Json &body);
    // Merges records in one database transaction; returns the number of headers stored. Throws (after
    // rolling back) on a database error.
    int mergeTransactions(const QList<Json> &records);
    // ISO-8601 date or date-time text into the stored date-time form (UTC with "Z" when the text carries a
    // zone); other text unchanged; the empty text becomes now (utils/dates.h).
    static QString normalizeDate(const QString &text);
    // ==== end of store server synchronisation ====

    // ==== sales: orders (OrderStore) ====

    // Stores an order in one database transaction and returns the order's id: a new order when it has no
    // id, or over the existing order of its id (first date, creation date and first user kept; lines and
    // payments replaced). The order's cashier is recorded as its user. One line row per unit; change is
    // taken off "Cash" payments. Throws, leaving nothing of the call behind, when anything fails, including
    // an id that names no order. Sales (services/sales.h) is the road a sale takes; this is its store.
    qint64 saveOrder(const Order &order);
    // All live orders, newest transaction_DATE first.
    QList<OrderEntry> getOrderHistory();
    // The same orders in the same order, each with only the header columns a list of orders shows and
    // filters by (id, code, customer name, date, status id and status_name, is_synced, grand total, order
    // discount id) and without its lines and payments: cheap enough to read a few years of orders at once.
    QList<OrderEntry> getOrderHeaders();
    // The first `count` of getOrderHeaders(), read without reading the others.
    QList<OrderEntry> getNewestOrderHeaders(qsizetype count);
    // The next orders of getOrderHeaders() after `cursor`: at most `maxRows`, fewer once `deadline` has
    // passed. Moves the cursor; it is done when every order is read.
    QList<OrderEntry> getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                         QDeadlineTimer deadline);
    // The orders of these ids as getOrderHistory gives them (every column, grouped lines, payments), in
    // the order of the ids; an id that names no order is left out.
    QList<OrderEntry> getOrderContents(const QList<qint64> &ids);
    qsizetype readOrderContents(const QList<qint64> &ids, qsizetype from, qsizetype sliceSize,
                                QDeadlineTimer deadline,
                                const std::function<void(QList<OrderEntry> &&)> &take);
    // One order, deleted or not; none when the id names no order.
    std::optional<OrderEntry> getTransactionDetails(qint64 transactionId);
    std::optional<qint64> getLastTransactionId();
    // Whether any stored order, deleted or not, carries this code.
    bool codeExists(const QString &code);
    // Cancels an order (the void status) and marks it for upload again.
    void voidOrder(qint64 transactionId);

    // ==== sales: reports (ReportQueries) ====

    // Today's finished sales: totals and units per product name. A failing statement is logged and gives
    // the empty summary; only a failure to open the database reaches the caller.
    SalesSummary getTodaysSalesSummary();
    // Money taken per payment method over the calendar days of start to end, both inclusive.
    PaymentMethodTotals getSalesByPaymentMethod(const QDateTime &start, const QDateTime &end);
};

} // namespace selvane
