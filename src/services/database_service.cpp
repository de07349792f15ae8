/*
 * Passes the application's data calls on to the code that does the work: the connection, the
 * backups, a store, a synchronisation class or the date helper, with arguments and results
 * unchanged. A store is built as a temporary for one call and dropped with it, so no state stays
 * here between calls; what the calls share is the process-wide connection and the Synchroniser
 * instance. Errors are not caught on the way, so they reach the caller. No transaction is opened
 * here either: two calls in a row are two separate steps, and work that must succeed or fail as a
 * whole belongs in one store method.
 */
#include "services/database_service.h"

#include "services/auth_service.h"
#include "services/database/account_store.h"
#include "services/database/catalogue_store.h"
#include "services/database/connection.h"
#include "services/database/order_store.h"
#include "services/database/printer_store.h"
#include "services/database/report_queries.h"
#include "services/sync/menu_pull.h"
#include "services/sync/order_pull.h"
#include "services/sync/order_upload.h"
#include "services/sync/reference_pull.h"
#include "services/sync/synchroniser.h"
#include "utils/dates.h"

namespace selvane {

// ---- connection ----
QSqlDatabase DatabaseService::database() { return Connection::database(); }
QString DatabaseService::databasePath() { return Connection::path(); }
bool DatabaseService::isWritable() { return Connection::isWritable(); }
// Copies of a QSqlDatabase share one underlying connection, so a handle taken from database()
// earlier must not be used after this; ask for a new one.
void DatabaseService::closeConnection() { Connection::close(); }

// ---- backups and restore ----
std::optional<QString> DatabaseService::databaseDamage() { return Connection::damage(); }
std::optional<QString> DatabaseService::dailyBackupIfDue() { return Backups::dailyBackupIfDue(); }
QCoro::Task<std::optional<QString>> DatabaseService::dailyBackupIfDueAsync()
{
    // The task is returned, not awaited, so this function is no coroutine itself and no coroutine
    // frame keeps `this`. A co_await here would tie the task to the life of the instance.
    return Backups::dailyBackupIfDueAsync();
}
void DatabaseService::backupTo(const QString &target) { Backups::backupTo(target); }
QString DatabaseService::backupFolder() { return Backups::folder(); }
QList<BackupFile> DatabaseService::listBackups() { return Backups::list(); }
std::optional<BackupFile> DatabaseService::newestUsableBackup() { return Backups::newestUsable(); }
std::optional<QString> DatabaseService::backupProblem(const QString &file) { return Backups::problem(file); }
QString DatabaseService::restoreBackup(const QString &backup) { return Backups::restore(backup); }

// ---- catalogue and reference data ----
QList<CategoryModel> DatabaseService::getCategories() { return CatalogueStore().getCategories(); }
QList<ProductModel> DatabaseService::getProducts() { return CatalogueStore().getProducts(); }
// A product written here is a write on the shared connection, which is one of the changes that
// make VariantLookup build its table again.
void DatabaseService::insertProduct(const ProductModel &product) { CatalogueStore().insertProduct(product); }
void DatabaseService::updateProduct(const ProductModel &product) { CatalogueStore().updateProduct(product); }
void DatabaseService::deleteProduct(const QString &productId) { CatalogueStore().deleteProduct(productId); }
void DatabaseService::insertCategory(const CategoryModel &category)
{
    CatalogueStore().insertCategory(category);
}
void DatabaseService::deleteCategory(const QString &categoryId)
{
    CatalogueStore().deleteCategory(categoryId);
}
QList<DiscountModel> DatabaseService::getDiscounts() { return CatalogueStore().getDiscounts(); }
QList<QVariantMap> DatabaseService::getPaymentTypes() { return CatalogueStore().getPaymentTypes(); }
QList<PaymentType> DatabaseService::paymentTypes() { return CatalogueStore().paymentTypes(); }
QList<QVariantMap> DatabaseService::getOrderStatuses() { return CatalogueStore().getOrderStatuses(); }
StoreProfileModel DatabaseService::getStoreProfile() { return CatalogueStore().getStoreProfile(); }
void DatabaseService::updateStoreProfile(const StoreProfileModel &profile)
{
    CatalogueStore().updateStoreProfile(profile);
}
CounterPrinterModel DatabaseService::getCounterPrinter() { return PrinterStore().getCounterPrinter(); }
void DatabaseService::saveCounterPrinter(const CounterPrinterModel &printer)
{
    PrinterStore().saveCounterPrinter(printer);
}
void DatabaseService::saveOrderStatuses(const QList<QVariantMap> &rows)
{
    // The rows given become the whole table, so a caller passes the full list: a status left out
    // of it is gone afterwards. The same holds for payment types and discounts below.
    CatalogueStore().replaceOrderStatuses(rows);
}
void DatabaseService::savePaymentTypes(const QList<QVariantMap> &rows)
{
    CatalogueStore().replacePaymentTypes(rows);
}
void DatabaseService::saveDiscounts(const QList<DiscountModel> &discounts)
{
    CatalogueStore().replaceDiscounts(discounts);
}
void DatabaseService::saveMenuData(const QList<CategoryModel> &categories,
                                   const QList<ProductModel> &products)
{
    // Both lists go down in one call so that one transaction can cover them. Two calls from here
    // could leave new categories beside old products when the second one failed.
    CatalogueStore().replaceMenu(categories, products);
}

// ---- local accounts ----
QList<QVariantMap> DatabaseService::getAllUsers() { return AccountStore().getAllUsers(); }
QList<LocalAccount> DatabaseService::accounts() { return AccountStore().accounts(); }
qint64 DatabaseService::addUser(const QString &name, const QString &password, const QString &role,
                                const QString &username)
{
    // Four texts in a row, with the username last: two of them swapped would still compile, so
    // check the order at each call.
    return AccountStore().addUser(name, password, role, username);
}
int DatabaseService::updateUser(qint64 id, const QString &name, const std::optional<QString> &newPassword,
                                const QString &role)
{
    // The optional is passed on as it is, so "no new password" and "an empty new password" stay
    // two different requests.
    return AccountStore().updateUser(id, name, newPassword, role);
}
bool DatabaseService::deleteUser(qint64 id) { return AccountStore().deleteUser(id); }
std::optional<QVariantMap> DatabaseService::authenticateLocal(const QString &username,
                                                              const QString &password)
{
    // No match gives no value, while a failing database throws, so a caller can tell a refused
    // sign-in from a broken one. The username comes first here, but last in addUser and
    // resetPasswordWithPin.
    return AccountStore().authenticateLocal(username, password);
}
bool DatabaseService::verifyRecoveryPin(const QString &pin) { return AccountStore().verifyRecoveryPin(pin); }
bool DatabaseService::resetPasswordWithPin(const QString &newPassword, const QString &pin,
                                           const QString &username)
{
    return AccountStore().resetPasswordWithPin(newPassword, pin, username);
}
void DatabaseService::setRecoveryPin(const QString &pin) { AccountStore().setRecoveryPin(pin); }

// ---- store server synchronisation ----
QCoro::Task<> DatabaseService::syncStatusesFromServer() { return ReferencePull::statuses(); }
QCoro::Task<> DatabaseService::syncPaymentTypesFromServer() { return ReferencePull::paymentTypes(); }
QCoro::Task<> DatabaseService::syncDiscountsFromServer() { return ReferencePull::discounts(); }
QCoro::Task<> DatabaseService::syncMenuFromServer() { return MenuPull::run(); }
Json DatabaseService::builtInMenu() { return MenuPull::builtInMenu(); }
// A text price cannot carry a fraction after a dot: "12.50" loses the dot and gives 1250, while
// the JSON number 12.5 stays 12.5.
double DatabaseService::menuPrice(const Json &value) { return MenuPull::price(value); }
QCoro::Task<> DatabaseService::syncOrdersToServer() { return OrderUpload::run(); }
QCoro::Task<> DatabaseService::syncOrdersToServerInternal() { return OrderUpload::runUnguarded(); }
// The answer comes from the one shared Synchroniser, so it is the same whichever DatabaseService
// started the upload.
bool DatabaseService::isSyncing() { return Synchroniser::instance().isUploading(); }
Json DatabaseService::transactionPayload(qint64 transactionId) { return OrderUpload::payload(transactionId); }
QCoro::Task<> DatabaseService::syncTransactionsFromServer() { return OrderPull::run(); }
QList<Json> DatabaseService::transactionRecords(const Json &body) { return OrderPull::records(body); }
// Takes records in the form transactionRecords gives, so reading an answer body and storing it are
// two steps that can be run apart.
int DatabaseService::mergeTransactions(const QList<Json> &records) { return OrderPull::merge(records); }
QString DatabaseService::normalizeDate(const QString &text) { return dates::normalizeIso(text); }

// ---- orders ----
qint64 DatabaseService::saveOrder(const Order &order) { return OrderStore().saveOrder(order); }
QList<OrderEntry> DatabaseService::getOrderHistory() { return OrderStore().getOrderHistory(); }
QList<OrderEntry> DatabaseService::getOrderHeaders() { return OrderStore().getOrderHeaders(); }
QList<OrderEntry> DatabaseService::getNewestOrderHeaders(qsizetype count)
{
    return OrderStore().getNewestOrderHeaders(count);
}
QList<OrderEntry> DatabaseService::getOrderHeaderPage(OrderHeaderCursor &cursor, qsizetype maxRows,
                                                      QDeadlineTimer deadline)
{
    // The position lives in the caller's cursor, so the same object has to go into each following
    // call. A short page may only mean that the deadline passed; the cursor, not the number of
    // rows, tells when the reading is done.
    return OrderStore().getOrderHeaderPage(cursor, maxRows, deadline);
}
QList<OrderEntry> DatabaseService::getOrderContents(const QList<qint64> &ids)
{
    return OrderStore().getOrderContents(ids);
}

// Hands the contents to `take` instead of returning them as getOrderContents does. The list
// arrives as an rvalue, so the callback may move the entries out without copying them. No position
// is remembered between calls: `from` and the returned number are the caller's to keep.
qsizetype DatabaseService::readOrderContents(const QList<qint64> &ids, qsizetype from, qsizetype sliceSize,
                                             QDeadlineTimer deadline,
                                             const std::function<void(QList<OrderEntry> &&)> &take)
{
    return OrderStore().readOrderContents(ids, from, sliceSize, deadline, take);
}
std::optional<OrderEntry> DatabaseService::getTransactionDetails(qint64 transactionId)
{
    return OrderStore().getTransactionDetails(transactionId);
}
std::optional<qint64> DatabaseService::getLastTransactionId() { return OrderStore().getLastTransactionId(); }
// newTransactionCode asks this once for each candidate. With till number 3, a clock number of
// 417256 becomes 417253; if that code is stored, the next one asked for is 417263. Deleted orders
// count too, so their codes are not given out again.
bool DatabaseService::codeExists(const QString &code) { return OrderStore().codeExists(code); }
// Nothing is sent from here: the order is only marked, and a later syncOrdersToServer picks it up
// with the other unsent ones.
void DatabaseService::voidOrder(qint64 transactionId) { OrderStore().voidOrder(transactionId); }

// ---- reports ----
SalesSummary DatabaseService::getTodaysSalesSummary() { return ReportQueries().getTodaysSalesSummary(); }
PaymentMethodTotals DatabaseService::getSalesByPaymentMethod(const QDateTime &start, const QDateTime &end)
{
    // Whole days count, whatever the times of day: from the 3rd at 18:00 to the 4th at 09:00
    // covers both days in full.
    return ReportQueries().getSalesByPaymentMethod(start, end);
}

} // namespace selvane
