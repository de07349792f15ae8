/*
 * Feeds arbitrary bytes as the store server's answer to one reader at a time and aborts when the
 * reader breaks its promises about the local store. initialise() builds a filled store once and
 * keeps a copy of its file and a snapshot of its tables. runOne() then hands the input to the
 * Answerer, runs the reader to its end, and compares the tables before and after with what the
 * reader logged. The shared state lives in one World, and the store is put back whenever an input
 * has changed it, so each input starts from the same rows.
 */
#include "answer_fuzz.h"

#include "services/auth_service.h"
#include "services/sync/menu_pull.h"
#include "services/sync/order_pull.h"
#include "services/sync/order_upload.h"
#include "services/sync/reference_pull.h"
#include "services/sync/store_client.h"
#include "support/test_db.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace selvane::fuzz {

namespace {

// Both the checks and the decision to restore look at these tables only. A table left out here
// could change unnoticed and carry its changes into the next input.
const QStringList kAllTables = {QStringLiteral("store_profile"),
                                QStringLiteral("local_users"),
                                QStringLiteral("categories"),
                                QStringLiteral("products"),
                                QStringLiteral("discounts"),
                                QStringLiteral("payment_types"),
                                QStringLiteral("order_statuses"),
                                QStringLiteral("cafe_transaction"),
                                QStringLiteral("cafe_transaction_menu_order"),
                                QStringLiteral("cafe_transaction_payment")};

using Tables = std::map<QString, QStringList>;

// Ends the process with abort(), so that a broken rule counts as a crash and the input that caused
// it is kept by the fuzzer. The message is flushed first because abort() need not do it.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "answer fuzz: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

// Every row of every table, each value with its kind, in storage order.
Tables snapshot()
{
    test::Db db;
    Tables tables;
    for (const QString &table : kAllTables) {
        // Without a fixed order two reads of the same rows could differ, and the comparison would
        // report a change that never happened.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        // This creates the entry even when the table is empty, so every snapshot has the same keys
        // and at() in expectChangesOnlyIn() finds each of them.
        QStringList &rows = tables[table];
        while (q.next()) {
            QString row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // The type name goes before the value, so the number 1 and the text "1" differ,
                // and a NULL differs from an empty text. An answer that only changes a value's
                // kind is therefore seen as a change.
                row += v.isNull() ? QStringLiteral("NULL")
                                  : QString::fromLatin1(v.typeName()) + u':' + v.toString();
                row += u'|';
            }
            rows << row;
        }
    }
    return tables;
}

// The one answer body every request for the reader's path gets; any other request is refused as a server
// error, which no reader stores anything from.
class Answerer : public StoreAnswerer
{
public:
    StoreResponse answer(const QByteArray &method, const QString &path, const QByteArray &body) override
    {
        // Counts every request, matching or not; runOne() uses it to see whether the reader asked
        // at all.
        ++requests;
        StoreResponse response;
        // Readers that share the path "/api/" are told apart by the start of the body: with m_post
        // "login" it has to begin with "post=login&". The closing "&" keeps a longer name with the
        // same beginning from matching. An empty m_post accepts any body on the path.
        const bool ours =
            path == m_path && (m_post.isEmpty() || body.startsWith(QByteArray("post=" + m_post + '&')));
        response.status = ours ? 200 : 500;
        response.body = ours ? m_body : QByteArrayLiteral("not this request");
        response.contentType = QByteArrayLiteral("application/json; charset=utf-8");
        Q_UNUSED(method);
        return response;
    }
    // Must be called before each reader runs; it also sets the request count back to zero.
    void set(QString path, QByteArray post, QByteArray body)
    {
        m_path = std::move(path);
        m_post = std::move(post);
        m_body = std::move(body);
        requests = 0;
    }
    int requests = 0;

private:
    QString m_path;
    QByteArray m_post;
    QByteArray m_body;
};

// Everything that lasts from one input to the next. `pristine` and `pristineFile` hold the same
// state, one for comparing and one for copying back; `log` gathers the readers' messages, from
// which runOne() tells a refusal from an acceptance.
struct World {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
    QString databaseFile;
    QString pristineFile;
    Tables pristine;
    QStringList log;
    Answerer answerer;
    UserModel signedIn{QStringLiteral("7"), QStringLiteral("Kasir Pagi"), QStringLiteral("pagi"),
                       QStringLiteral("kasir")};
};

// Made once and never destroyed: the application object must outlive Qt's own globals, which go at exit
// before any static of ours would. Only the temporary folder is removed at exit, without Qt.
World &world()
{
    static World *w = new World;
    return *w;
}

// A plain std::string, so that the exit handler needs nothing from Qt. It is built before the
// handler is registered and so outlives it, as exit runs these in reverse order.
std::string g_folderToRemove;

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folderToRemove, ignored);
}

// Durability is not what is tried here; without it an accepted answer costs no disk flushes.
void useFastWrites() { test::Db().exec(QStringLiteral("PRAGMA synchronous = OFF")); }

// A store with rows in every table, and for the upload one order that waits to be sent.
void fillStore(Reader reader)
{
    test::Db db;
    db.getStoreProfile();
    useFastWrites();
    db.saveOrderStatuses(
        {{{QStringLiteral("id"), QStringLiteral("4")}, {QStringLiteral("name"), QStringLiteral("Selesai")}}});
    db.savePaymentTypes({{{QStringLiteral("id"), QStringLiteral("1")},
                          {QStringLiteral("name"), QStringLiteral("Cash")},
                          {QStringLiteral("payment_type_NOT_DELETED"), 1}}});
    db.saveDiscounts({{QStringLiteral("5"), QStringLiteral("Lokal"), 7.5}});
    // Writes an order with one line and one payment, all of 23000, so that the amounts agree.
    // `synced` decides whether the order still waits for its upload.
    const auto addOrder = [&db](const char *code, int synced) {
        const qint64 id =
            db.exec(
                  QStringLiteral("INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, "
                                 "transaction_admin_ID, transaction_admin_name, transaction_DATE_CREATED, "
                                 "transaction_DATE_MODIFIED, transaction_NOT_DELETED, transaction_VOID_FLAG, "
                                 "transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, "
                                 "transaction_NOTE, transaction_CODE, transaction_status_ID) VALUES ('Budi', "
                                 "'2025-03-07T10:00:00.000', 1, 'Administrator', '2025-03-07T10:00:00.000', "
                                 "'2025-03-07T10:00:00.000', 1, 0, 23000, 0, ?, NULL, ?, 4)"),
                  {synced, QString::fromLatin1(code)})
                .lastInsertId()
                .toLongLong();
        db.exec(
            QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                           "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                           "transaction_menu_order_DATE_CREATED, transaction_menu_order_NOT_DELETED, "
                           "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                           "transaction_menu_order_discount_ID) VALUES (?, 1, 23000, "
                           "'2025-03-07T10:00:00.000', 1, 1, 0, 0)"),
            {id});
        db.exec(
            QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                           "transaction_payment_transaction_ID, transaction_payment_NOMINAL, "
                           "transaction_payment_DATE_CREATED, transaction_payment_NOT_DELETED, is_synced) "
                           "VALUES (1, ?, 23000, '2025-03-07T10:00:00.000', 1, 0)"),
            {id});
    };
    // The order of these two calls matters: in a fresh store the sent order gets id 1 and the
    // waiting one id 2, and runOne() looks for "Transaction 2" in the log.
    addOrder("HI0703123456", 1);
    if (reader == Reader::UploadAnswer)
        addOrder("HI0703654321", 0);
}

// Puts the store back as it was before the input, when an accepted answer changed it.
void restore(World &w)
{
    // The connection is closed first, as an open one would go on using the removed file. The old
    // file has to go because QFile::copy() does not overwrite.
    DatabaseService::closeConnection();
    QFile::remove(w.databaseFile);
    if (!QFile::copy(w.pristineFile, w.databaseFile))
        fail(QStringLiteral("cannot restore the store"));
    useFastWrites();
}

// The prefixes passed in must match the readers' log messages word for word. If a message is
// reworded there, a refusal is no longer recognised here and changes made in spite of it go
// unreported.
bool logged(const QStringList &log, const QString &prefix)
{
    for (const QString &line : log) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// Tables outside `own` never change; `own` stays as it was when the reader refused the answer.
void expectChangesOnlyIn(const Tables &before, const Tables &after, const QStringList &own, bool refused,
                         const QString &reader)
{
    // A change outside `own` fails in any case, a change inside it only after a refusal. An
    // accepted answer may leave everything as it was, so the absence of changes is no failure.
    for (const auto &[table, rows] : before) {
        if (after.at(table) == rows)
            continue;
        if (!own.contains(table))
            fail(reader + QStringLiteral(" changed the table ") + table);
        if (refused)
            fail(reader + QStringLiteral(" refused the answer but changed ") + table);
    }
}

// Writes through pointers to locals of runToEnd(), which stay valid because that function does not
// return before `done` is set. The task is taken by value so that it lives as long as this
// coroutine.
QCoro::Task<> catching(QCoro::Task<> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// Runs a reader to its end; what it throws comes back instead of escaping. (A reference pull passes a
// database error on to its caller, an answer whose rows cannot be stored among them: that is a refusal.)
std::exception_ptr runToEnd(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    // A task that finishes without waiting has already set `done` here, and the loop is skipped.
    // That matters because WaitForMoreEvents blocks until an event comes. The wrapper is kept in a
    // variable until the loop ends.
    QCoro::Task<> wrapper = catching(std::move(task), &error, &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return error;
}

QCoro::Task<> runReader(Reader reader)
{
    switch (reader) {
    case Reader::ReferenceLists:
        co_await ReferencePull::statuses();
        co_await ReferencePull::paymentTypes();
        co_await ReferencePull::discounts();
        break;
    case Reader::Menu: co_await MenuPull::run(); break;
    case Reader::DayTransactions: co_await OrderPull::run(); break;
    case Reader::UploadAnswer: co_await OrderUpload::run(); break;
    case Reader::SignInAnswer:
        co_await AuthService().authenticateWithServer(QStringLiteral("sari"), QStringLiteral("rahasia"));
        break;
    }
}

} // namespace

void initialise(Reader reader)
{
    World &w = world();
    // The application object doubles as the mark that everything is set up, so later calls return
    // at once, and the reader given first decides how the store is filled.
    if (w.app)
        return;
    // QCoreApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "answer_fuzz";
    static char *argv[] = {name, nullptr};
    w.app = std::make_unique<QCoreApplication>(argc, argv);
    w.dir = std::make_unique<QTemporaryDir>();
    if (!w.dir->isValid())
        fail(QStringLiteral("no temporary folder"));
    // The World is never destroyed, so QTemporaryDir would not get to clean up; the exit handler
    // does it instead.
    w.dir->setAutoRemove(false);
    g_folderToRemove = QFile::encodeName(w.dir->path()).toStdString();
    std::atexit(removeFolder);
    // Set before the first use of the store, so that its files and settings land in the temporary
    // folder and not in the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(w.dir->filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(w.dir->filePath(QStringLiteral("config"))));
    qputenv("SELVANE_ADMIN_PASSWORD", "Fuzz-Admin-Password");
    qputenv("SELVANE_RECOVERY_PIN", "86420");
    // Never dialled: the answerer stands in for the network once the address has been checked.
    qputenv("SELVANE_SERVER_URL", "http://127.0.0.1:9");
    setLogSink([](const QString &line) { world().log.append(line); });
    StoreClient::setAnswerer(&w.answerer);

    fillStore(reader);
    w.databaseFile = DatabaseService::databasePath();
    w.pristine = snapshot();
    // Closed before the copy, so that the file on disk is complete and nothing is still held by
    // the connection.
    DatabaseService::closeConnection();
    w.pristineFile = w.dir->filePath(QStringLiteral("pristine.db"));
    if (!QFile::copy(w.databaseFile, w.pristineFile))
        fail(QStringLiteral("cannot keep the pristine store"));
    useFastWrites();
}

void runOne(Reader reader, const std::uint8_t *data, std::size_t size)
{
    World &w = world();
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    w.log.clear();
    // Set for every input, because an accepted sign-in answer may have replaced the user during
    // the one before.
    AuthService::setCurrentUser(w.signedIn);

    QString path;
    QByteArray post;
    switch (reader) {
    case Reader::ReferenceLists:
        path = QStringLiteral("/api_get/"); // each of the three paths, below
        break;
    case Reader::Menu: path = QStringLiteral("/api_get/getMenu"); break;
    case Reader::DayTransactions: path = QStringLiteral("/api_get/getTransactionToday"); break;
    case Reader::UploadAnswer:
        path = QStringLiteral("/api/");
        post = "save_transaction";
        break;
    case Reader::SignInAnswer:
        path = QStringLiteral("/api/");
        post = "login";
        break;
    }

    Tables after;
    if (reader == Reader::ReferenceLists) {
        // One pull at a time, each with the body on its own path, so that each is judged on its own table.
        struct List {
            QString path;
            QString table;
            QString refusedLine;
            QCoro::Task<> (*pull)(StoreClient);
        };
        const List lists[] = {
            {QStringLiteral("/api_get/getStatus"), QStringLiteral("order_statuses"),
             QStringLiteral("Status sync API failed, checking local data: "), &ReferencePull::statuses},
            {QStringLiteral("/api_get/getPaymentType"), QStringLiteral("payment_types"),
             QStringLiteral("Payment types sync API failed, checking local data: "),
             &ReferencePull::paymentTypes},
            {QStringLiteral("/api_get/getDiscount"), QStringLiteral("discounts"),
             QStringLiteral("Discount sync API failed, checking local data: "), &ReferencePull::discounts},
        };
        for (const List &list : lists) {
            w.log.clear();
            w.answerer.set(list.path, {}, body);
            // Taken anew for each list: an earlier pull may rightly have changed its own table,
            // which would otherwise count against the next one.
            const Tables before = snapshot();
            // An error that escapes counts as a refusal here, as does the logged line, and in both
            // cases the list's own table must be untouched.
            const bool threw = runToEnd(list.pull(StoreClient())) != nullptr;
            after = snapshot();
            expectChangesOnlyIn(before, after, {list.table}, threw || logged(w.log, list.refusedLine),
                                list.table);
        }
    } else {
        w.answerer.set(path, post, body);
        const Tables before = snapshot();
        if (const std::exception_ptr error = runToEnd(runReader(reader))) {
            // The other readers log every failure themselves; one that escapes is a fault of its own.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                fail(QStringLiteral("the reader let an error escape: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                fail(QStringLiteral("the reader let an unknown error escape"));
            }
        }
        // If the reader stopped before asking, the input was never read and every check below
        // would pass without having tried anything.
        if (w.answerer.requests == 0)
            fail(QStringLiteral("the reader never asked for its answer"));
        after = snapshot();
        switch (reader) {
        case Reader::Menu:
            expectChangesOnlyIn(
                before, after, {QStringLiteral("categories"), QStringLiteral("products")},
                logged(w.log, QStringLiteral("Menu sync API failed, checking local data: ")) ||
                    logged(w.log, QStringLiteral("Menu sync failed: ")),
                QStringLiteral("the menu pull"));
            break;
        case Reader::DayTransactions:
            expectChangesOnlyIn(before, after,
                                {QStringLiteral("cafe_transaction"),
                                 QStringLiteral("cafe_transaction_menu_order"),
                                 QStringLiteral("cafe_transaction_payment")},
                                logged(w.log, QStringLiteral("Failed to sync transactions from server: ")),
                                QStringLiteral("the day's transactions pull"));
            break;
        case Reader::UploadAnswer: {
            // Only the pending order's mark may change, and only when the answer said "success".
            const bool accepted = logged(w.log, QStringLiteral("Transaction 2 synced successfully."));
            // Any change in the orders table needs the logged acceptance, and that in turn needs
            // the word "success" somewhere in the body. The word alone proves nothing, as it can
            // also stand in a refused answer.
            expectChangesOnlyIn(before, after, {QStringLiteral("cafe_transaction")}, !accepted,
                                QStringLiteral("the upload"));
            if (accepted && !body.contains("success"))
                fail(QStringLiteral("the upload took an answer without \"success\" as an acceptance"));
            break;
        }
        case Reader::SignInAnswer: {
            // The sign-in has no table of its own, so the list is empty and any change to the
            // store fails.
            expectChangesOnlyIn(before, after, {}, true, QStringLiteral("the sign-in"));
            const std::optional<UserModel> user = AuthService::currentUser();
            // No user at all counts as a change too, so a bad answer must not sign out the person
            // who is working.
            const bool changed = !user || user->id != w.signedIn.id || user->name != w.signedIn.name ||
                                 user->username != w.signedIn.username || user->role != w.signedIn.role;
            const bool refused = logged(w.log, QStringLiteral("Login Exception: ")) ||
                                 logged(w.log, QStringLiteral("Login failed: ")) ||
                                 logged(w.log, QStringLiteral("HTTP Error "));
            if (changed && (refused || !body.contains("success")))
                fail(QStringLiteral("a refused sign-in answer changed the signed-in user"));
            break;
        }
        case Reader::ReferenceLists: break;
        }
    }
    // Compared with the first state and not with `before`. For the reference lists `after` is the
    // snapshot following the third pull, so it holds the changes of all three. Inputs that change
    // nothing, such as refused ones, are spared the copying.
    if (after != w.pristine)
        restore(w);
}

} // namespace selvane::fuzz
