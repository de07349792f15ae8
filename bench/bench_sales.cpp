// Sales benchmarks on a year of a busy café: each figure is the median of several runs, next to a
// baseline measured in the same run through the plain SQLite C API (the same rows read with plain
// statements, every column, or the same rows inserted with prepared statements in one transaction).

#include "bench_util.h"
#include "sales_data_generator.h"

#include "models/order_status.h"
#include "services/auth_service.h"
#include "services/cart_service.h"
#include "services/database_service.h"
#include "utils/clock.h"
#include "utils/dates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace selvane;

namespace {

using Clock = std::chrono::steady_clock;

// Times one call in fractional milliseconds. The steady clock never jumps when the system time is
// adjusted, so a difference cannot come out negative.
double msOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. An even count averages the
// two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. The vector must hold at least
// one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Throws with SQLite's own message when the text does not compile, for instance after a column is
// renamed. The caller owns the statement and must finalize it before the connection is closed.
sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return stmt;
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Results are added here so that the compiler cannot drop the work being timed as unused. Being
// volatile, the store has to happen.
volatile qint64 g_sink = 0;

// Steps a statement to its end, reading every column of every row by its type.
qint64 readAll(sqlite3_stmt *stmt)
{
    qint64 rows = 0, acc = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            // Asks for each value in the type it is stored as, so no time goes into conversions.
            // NULLs and blobs add nothing to the sum.
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: acc += sqlite3_column_int64(stmt, i); break;
            case SQLITE_FLOAT: acc += qint64(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT: {
                // The text is fetched before its length, so that the byte count is that of the
                // UTF-8 form just returned. The pointer can be null if memory runs out, hence the
                // test.
                const unsigned char *text = sqlite3_column_text(stmt, i);
                acc += sqlite3_column_bytes(stmt, i) + (text ? text[0] : 0);
                break;
            }
            default: break;
            }
        }
    }
    // Readies the statement for another run. Bound values survive a reset, so a caller reusing it
    // binds only what changes.
    sqlite3_reset(stmt);
    g_sink = g_sink + acc;
    return rows;
}

// Binds texts to the placeholders in order, then reads all rows through the overload above. The
// statement is prepared and finalized within the call, so a baseline using this overload also pays
// for compiling its SQL, unlike one that passes a prepared statement.
qint64 readAll(sqlite3 *db, const char *sql, const std::vector<std::string> &texts = {})
{
    sqlite3_stmt *stmt = prepare(db, sql);
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, int(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
    const qint64 rows = readAll(stmt);
    sqlite3_finalize(stmt);
    return rows;
}

// One line of the report. It is filled by position in the calls below, so the order of the fields
// matters, and a target can be given only after a divisor.
struct Figure {
    const char *name;
    int runs;
    std::function<void()> measured;
    std::function<void()> baseline;
    double divisor = 1; // operations per run
    // Only printed beside the result: nothing compares the figure with it. Left empty, it drops
    // out of the line.
    const char *target = "";
};

// Runs both sides once untimed, then f.runs times in turn, and formats the two medians and their
// ratio. The line is returned, not printed, so that a caller can hold it back.
std::string measure(const Figure &f)
{
    f.measured(); // warm caches and statements alike
    f.baseline();
    std::vector<double> measured, baseline;
    // The two sides alternate, so a slow spell of the machine weighs on both and disturbs their
    // ratio less than two separate batches would.
    for (int i = 0; i < f.runs; ++i) {
        // Turns the time of a run into that of one operation: a run over 500 orders that takes 50
        // ms counts as 0.1 ms.
        measured.push_back(msOf(f.measured) / f.divisor);
        baseline.push_back(msOf(f.baseline) / f.divisor);
    }
    const double m = median(measured), b = median(baseline);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-46s median %9.3f ms   baseline %9.3f ms   ratio %6.2f   (%d runs)%s%s\n", f.name, m, b,
                  m / b, f.runs, *f.target ? "   target: " : "", f.target);
    return line;
}

void report(const Figure &f)
{
    std::fputs(measure(f).c_str(), stdout);
    // Shows each figure as soon as it is ready, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

// Reads the whole product list on each call, so it belongs in preparation and not in a timed part.
// The result is a copy of its own that outlives the list. The index must lie within the catalogue.
std::shared_ptr<ProductModel> productFrom(DatabaseService &db, int index)
{
    const QList<ProductModel> products = db.getProducts();
    return std::make_shared<ProductModel>(products.at(index));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared first among the stores, so it outlives them, and its destructor removes the
    // generated files when main returns.
    QTemporaryDir dir;
    // Set before the first use of DatabaseService, so that the database is created under the
    // temporary directory and not among the user's own data.
    qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(dir.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("SELVANE_ADMIN_PASSWORD", "bench-only-password");
    qputenv("SELVANE_RECOVERY_PIN", "1357924");
    qunsetenv("SELVANE_SERVER_URL");

    DatabaseService db;
    db.database(); // creates the file with its tables and indexes
    const QString path = DatabaseService::databasePath();
    DatabaseService::closeConnection();

    // The namespace is spelled out because a bare Clock would be ambiguous here with the steady
    // clock's alias above.
    const QDate today = dates::toLocalDateTime(selvane::Clock::instance().now()).date();
    bench::SalesDataCounts counts;
    const double genMs = msOf([&] { counts = bench::generateSalesYear(path, today); });
    // Leaves before any measurement. QFile::copy does not overwrite, so an existing target gives
    // exit code 1.
    if (argc == 3 && qstrcmp(argv[1], "--generate") == 0) {
        // Keeps a copy of the generated file for a closer look.
        return QFile::copy(path, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    std::printf("Sales benchmarks on %s\n", qPrintable(path));
    std::printf(
        "Data: %lld orders, %lld line rows, %lld payments, %lld products (%lld variants), %lld discounts; "
        "generated in %.0f ms\n\n",
        counts.orders, counts.lineRows, counts.payments, counts.products, counts.variants, counts.discounts,
        genMs);

    // A second connection to the same file, open beside the till's own until the end. The
    // baselines run on it, without the service's layers.
    sqlite3 *raw = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
        return 1;
    // The same durability as the till's own connection.
    exec(raw, "PRAGMA synchronous = FULL");

    const std::string todayText = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // 364 days back with both ends included makes 365 days.
    const std::string firstDayText = today.addDays(-364).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const QDateTime now = QDateTime::currentDateTime();

    // getOrderHistory: all rows of the three transaction tables.
    report({"getOrderHistory (all orders)", 5, [&] { g_sink = g_sink + db.getOrderHistory().size(); },
            [&] {
                // Three full passes with no join: the bare cost of fetching the rows, without
                // putting them together into orders.
                readAll(raw, "SELECT * FROM cafe_transaction");
                readAll(raw, "SELECT * FROM cafe_transaction_menu_order");
                readAll(raw, "SELECT * FROM cafe_transaction_payment");
            },
            1, "<= 3x baseline"});

    // getTransactionDetails: 500 orders spread over the year, per call.
    std::vector<qint64> ids;
    const qint64 last = *db.getLastTransactionId();
    // Scatters the picks over the file, so they are not neighbours sharing the same cached pages.
    // With last = 100,000, i = 0 gives 1, i = 1 gives 7,920 and i = 13 wraps round to 2,948. Ids
    // are taken to run from 1 to last without gaps, as the result of each lookup is dereferenced
    // below.
    for (qint64 i = 0; i < 500; ++i)
        ids.push_back(1 + (i * 7919) % last);
    // Prepared once, outside the timing, so this baseline pays only for binding, stepping and
    // resetting.
    sqlite3_stmt *header = prepare(raw, "SELECT * FROM cafe_transaction WHERE transaction_ID = ?");
    sqlite3_stmt *lines = prepare(
        raw, "SELECT * FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID = ?");
    sqlite3_stmt *pays =
        prepare(raw, "SELECT * FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID = ?");
    report({"getTransactionDetails (per order)", 7,
            [&] {
                for (qint64 id : ids)
                    g_sink = g_sink + db.getTransactionDetails(id)->items.size();
            },
            [&] {
                for (qint64 id : ids) {
                    // Each of the three takes the order's id as its only parameter, and readAll
                    // resets it, ready for the next id.
                    for (sqlite3_stmt *s : {header, lines, pays}) {
                        sqlite3_bind_int64(s, 1, id);
                        readAll(s);
                    }
                }
            },
            double(ids.size())});

    // Declared outside the block so that the line can be printed after quiet is gone, when output
    // is no longer diverted.
    std::string summaryLine;
    {
        bench::Quiet quiet; // the operations' diagnostic lines are written all the same, to /dev/null
        // Today's summary: the day's orders and the day's line rows.
        summaryLine =
            measure({"getTodaysSalesSummary (today, year of data)", 9,
                     [&] { g_sink = g_sink + db.getTodaysSalesSummary().transactionCount; },
                     [&] {
                         readAll(raw, "SELECT * FROM cafe_transaction WHERE date(transaction_DATE) = date(?)",
                                 {todayText});
                         readAll(raw,
                                 "SELECT * FROM cafe_transaction_menu_order "
                                 "WHERE date(transaction_menu_order_DATE_CREATED) = date(?)",
                                 {todayText});
                     },
                     1, "ratio <= 5"});
    }
    std::fputs(summaryLine.c_str(), stdout);
    // The two placeholders are the first and last day, both included. date() cuts off the time of
    // day, so an order late on the last day still counts.
    const char *paymentsInRange =
        "SELECT p.* FROM cafe_transaction_payment p JOIN cafe_transaction t "
        "ON p.transaction_payment_transaction_ID = t.transaction_ID "
        "WHERE date(t.transaction_DATE) >= date(?) AND date(t.transaction_DATE) <= date(?)";
    report({"getSalesByPaymentMethod (today)", 9,
            [&] { g_sink = g_sink + db.getSalesByPaymentMethod(now, now).size(); },
            [&] {
                // The same day at both ends selects that single day.
                readAll(raw, paymentsInRange, {todayText, todayText});
            },
            1, "< 50 ms"});
    report({"getSalesByPaymentMethod (whole year)", 9,
            [&] { g_sink = g_sink + db.getSalesByPaymentMethod(now.addDays(-364), now).size(); },
            [&] {
                readAll(raw, paymentsInRange, {firstDayText, todayText});
            },
            1, "< 50 ms"});

    // saveOrder of a 20-unit cart: five lines of four units, one with an item discount, paid in cash.
    CartService cart;
    const QList<DiscountModel> discounts = db.getDiscounts();
    const auto member = std::make_shared<DiscountModel>(discounts.at(1));
    // Picks the products at 0, 37, 74, 111 and 148, so the catalogue needs at least 149. The one
    // at 74 gets the discount.
    for (int p = 0; p < 5; ++p) {
        // Fetched once per line, so its four units are added with the same product object.
        const auto product = productFrom(db, p * 37);
        for (int u = 0; u < 4; ++u)
            cart.addToCart(product, product->defaultPrice(), product->variants.first().code,
                           p == 2 ? member : nullptr);
    }
    // Hands over 5,000 more than the total, as a customer paying in cash would who is owed change.
    const QList<Payment> cash = {Payment{QStringLiteral("Cash"), cart.total() + 5000}};
    sqlite3_stmt *insHeader = prepare(
        raw,
        "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, transaction_admin_ID, "
        "transaction_admin_name, transaction_DATE_CREATED, transaction_DATE_MODIFIED, "
        "transaction_NOT_DELETED, "
        "transaction_VOID_FLAG, transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, "
        "transaction_NOTE, transaction_CODE, transaction_status_ID) VALUES (?, ?, 0, '', ?, ?, 1, 0, ?, 0, "
        "0, NULL, ?, 4)");
    sqlite3_stmt *insLine =
        prepare(raw, "INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                     "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                     "transaction_menu_order_DATE_CREATED, "
                     "transaction_menu_order_NOT_DELETED, transaction_menu_order_admin_ID, "
                     "transaction_menu_order_DISCOUNT, "
                     "transaction_menu_order_discount_ID) VALUES (?, ?, ?, ?, 1, 0, ?, ?)");
    sqlite3_stmt *insPay = prepare(
        raw,
        "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
        "transaction_payment_transaction_ID, transaction_payment_NOMINAL, transaction_payment_DATE_CREATED, "
        "transaction_payment_NOT_DELETED) VALUES (1, ?, ?, ?, 1)");
    // Taken once beforehand, so the baseline times its inserts and not the cart's arithmetic.
    const QList<CartLine> cartLines = cart.cartItems();
    const double total = cart.total();
    // Comes after the reading figures because it adds rows: with the warm-up, each side leaves 22
    // more orders, which would otherwise be counted in the tables read above.
    report({"saveOrder (20-unit cart)", 21,
            [&] {
                Order order = cart.toOrder();
                order.code = QStringLiteral("HI-BENCH");
                order.customerName = QStringLiteral("Bench");
                order.payments = cash;
                order.status = order_status::kFinished;
                order.cashier = AuthService::currentUser();
                db.saveOrder(order);
            },
            [&] {
                const std::string stamp = dates::nowIso().toStdString();
                // Takes the write lock at once instead of at the first insert. One transaction for
                // all 22 inserts also means the wait for the disk comes once, at COMMIT, and not
                // after each row.
                exec(raw, "BEGIN IMMEDIATE");
                sqlite3_bind_text(insHeader, 1, "Bench", -1, SQLITE_STATIC);
                // The order's date, creation and modification times share one stamp. SQLite copies
                // it, as the string is gone after this run while the statement lives on.
                for (int i : {2, 3, 4})
                    sqlite3_bind_text(insHeader, i, stamp.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insHeader, 5, total);
                sqlite3_bind_text(insHeader, 6, "HI-BASE", -1, SQLITE_STATIC);
                sqlite3_step(insHeader);
                sqlite3_reset(insHeader);
                // Read before the line inserts, which would replace it with their own row ids.
                const qint64 id = sqlite3_last_insert_rowid(raw);
                for (const CartLine &l : cartLines) {
                    // The discount is a percentage of the unit price: 10 percent of 18,000 is
                    // 1,800 on each unit's row.
                    const double unitDiscount = (l.first.price() * l.first.discountPercentage()) / 100;
                    // One row per unit, not per line: five lines of four units give 20 inserts.
                    for (qint64 u = 0; u < l.second; ++u) {
                        sqlite3_bind_int64(insLine, 1, id);
                        sqlite3_bind_int64(insLine, 2, l.first.product()->variants.first().id.toLongLong());
                        sqlite3_bind_double(insLine, 3, l.first.price());
                        sqlite3_bind_text(insLine, 4, stamp.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_double(insLine, 5, unitDiscount);
                        // Zero stands for no discount, so the column is never left to a value
                        // bound for the previous row.
                        sqlite3_bind_int64(insLine, 6,
                                           l.first.discount() ? l.first.discount()->id.toLongLong() : 0);
                        sqlite3_step(insLine);
                        sqlite3_reset(insLine);
                    }
                }
                sqlite3_bind_int64(insPay, 1, id);
                sqlite3_bind_double(insPay, 2, total);
                sqlite3_bind_text(insPay, 3, stamp.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(insPay);
                sqlite3_reset(insPay);
                exec(raw, "COMMIT");
            },
            1, "<= 2x baseline"});

    // Statements go first: sqlite3_close refuses with SQLITE_BUSY and leaves the connection open
    // while one is still unfinalized.
    for (sqlite3_stmt *s : {header, lines, pays, insHeader, insLine, insPay})
        sqlite3_finalize(s);
    sqlite3_close(raw);
    DatabaseService::closeConnection();
    return 0;
}
