/*
 * Fills a café database whose tables already exist with a year of random sales, written directly
 * through the SQLite API. The catalogue comes first, because order lines pick their variants and
 * discounts from it; then each day gets its orders, and each order its lines and payments under
 * the id its header insert returned. All of it runs in one transaction on a connection of its own,
 * so a failure leaves the database as it was. One seeded random generator feeds every choice, so
 * adding, removing or moving a single draw changes all the data after it.
 */
#include "sales_data_generator.h"

#include "models/product_model.h"

#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace selvane::bench {

namespace {

// Accepts the three codes that mean success: OK, and DONE or ROW from a step. The message is read
// at once, since the next call on the connection may replace it.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Takes several statements separated by semicolons, which a prepared Statement cannot: prepare
// compiles only the first.
void run(sqlite3 *db, const char *sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// A prepared statement that is bound, run and made ready again in one chained expression.
// Parameter indexes start at 1. The destructor frees the handle, so the object must go before its
// connection is closed.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        // If this throws, the destructor does not run, but nothing is lost: SQLite sets the handle
        // to null when preparing fails.
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement &text(int i, const std::string &v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text may be a
        // temporary. The length is in bytes, as UTF-8 needs.
        sqlite3_bind_text(m_stmt, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement &real(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    // Runs the statement once and returns the row id of the insert. Reset allows the next run, and
    // clearing the bindings turns a forgotten parameter into NULL instead of the value of the row
    // before.
    qint64 step()
    {
        check(sqlite3_step(m_stmt), m_db, "step");
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    // Borrowed: generateSalesYear opens and closes the connection.
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

struct Variant {
    qint64 id;
    double price;
};

// Gives a date with three or six decimals. The micros, 1 to 999, are padded and put straight after
// the milliseconds: .123 with 45 becomes .123045, while 0 leaves .123.
std::string iso(const QDateTime &t, int micros)
{
    QString text = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text.toStdString();
}

} // namespace

// Covers 365 days ending with lastDay. It replaces the catalogue tables but keeps transactions
// already present, so a second call adds another year. Errors are thrown as std::runtime_error,
// and the counts tell what was written.
SalesDataCounts generateSalesYear(const QString &databasePath, const QDate &lastDay, unsigned seed)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + databasePath.toStdString());
    SalesDataCounts counts;
    std::mt19937 rng(seed);
    // Both bounds are included. The distribution is made anew for each call, so no state is kept
    // outside rng and the result depends only on the seed and the order of the calls.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };

    try {
        // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not
        // halfway through. One transaction also spares a commit for each of the many inserts.
        run(db, "BEGIN IMMEDIATE");
        // The rows below use fixed ids, which could collide with entries already in these tables.
        run(db,
            "DELETE FROM products; DELETE FROM categories; DELETE FROM discounts; DELETE FROM payment_types; "
            "DELETE FROM order_statuses");

        Statement category(db, "INSERT INTO categories (id, label) VALUES (?, ?)");
        const QStringList labels = {QStringLiteral("Kopi"),    QStringLiteral("Teh"),
                                    QStringLiteral("Makanan"), QStringLiteral("Snack"),
                                    QStringLiteral("Kue"),     QStringLiteral("Minuman Dingin")};
        for (int i = 0; i < labels.size(); ++i)
            category.text(1, "cat" + std::to_string(i + 1)).text(2, labels.at(i).toStdString()).step();

        // 200 products with 1 to 3 variants; variant ids are unique across the catalogue and run from 1, so
        // that short ids (12) and longer ones (123) both occur.
        std::vector<Variant> variants;
        Statement product(db,
                          "INSERT INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)");
        const QStringList sizes = {QStringLiteral("Reguler"), QStringLiteral("Large"),
                                   QStringLiteral("Jumbo")};
        for (int p = 1; p <= 200; ++p) {
            ProductModel model;
            model.id = QStringLiteral("prod%1").arg(p);
            model.name = QStringLiteral("Menu %1").arg(p, 3, 10, QLatin1Char('0'));
            // Spreads the products over the six categories in turn: product 1 goes to cat2,
            // product 6 to cat1 and product 200 to cat3.
            model.categoryId = QStringLiteral("cat%1").arg(1 + p % labels.size());
            // The upper bound must not exceed the number of sizes, which are indexed by v below.
            const int n = uniform(1, 3);
            const double base = 1000.0 * uniform(5, 45);
            for (int v = 0; v < n; ++v) {
                const qint64 id = qint64(variants.size()) + 1;
                // Each size costs 4000 more than the one before: a base of 20000 with three
                // variants gives 20000, 24000 and 28000.
                const double price = base + 4000.0 * v;
                // The last string joins product number and size, as in M12-REG or M12-LAR.
                model.variants.append({QString::number(id), sizes.at(v), price,
                                       QStringLiteral("M%1-%2").arg(p).arg(sizes.at(v).left(3).toUpper())});
                variants.push_back({id, price});
            }
            product.text(1, model.id.toStdString())
                .text(2, model.name.toStdString())
                .text(3, model.categoryId.toStdString())
                .text(4, model.variantsJson().toStdString())
                .step();
            ++counts.products;
        }
        counts.variants = qint64(variants.size());

        Statement discount(db, "INSERT INTO discounts (id, name, percentage) VALUES (?, ?, ?)");
        // Discount id d has percentages[d - 1]; the orders below use the same rule, so the table
        // and the amounts agree. Id 10 takes off 100 percent, which makes lines that cost nothing.
        const double percentages[] = {5, 10, 15, 20, 25, 7, 12.5, 30, 50, 100};
        for (int d = 1; d <= 10; ++d) {
            discount.text(1, std::to_string(d))
                .text(2, "Diskon " + std::to_string(d))
                .real(3, percentages[d - 1])
                .step();
            ++counts.discounts;
        }

        Statement type(db, "INSERT INTO payment_types (id, name, payment_type_NOT_DELETED) VALUES (?, ?, ?)");
        const char *typeNames[] = {"Cash", "QRIS Mandiri", "EDC", "Transfer", "Voucher"};
        // Type 5 is stored as deleted, and the payments below draw only from types 1 to 4.
        for (int t = 1; t <= 5; ++t)
            type.text(1, std::to_string(t)).text(2, typeNames[t - 1]).integer(3, t == 5 ? 0 : 1).step();
        Statement status(db, "INSERT INTO order_statuses (id, name) VALUES (?, ?)");
        const char *statusNames[] = {"Baru", "Diproses", "Sudah siap", "Selesai", "Dibatalkan"};
        for (int s = 1; s <= 5; ++s)
            status.text(1, std::to_string(s)).text(2, statusNames[s - 1]).step();

        Statement header(db,
                         "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, "
                         "transaction_admin_ID, "
                         "transaction_admin_name, transaction_DATE_CREATED, transaction_DATE_MODIFIED, "
                         "transaction_NOT_DELETED, transaction_VOID_FLAG, transaction_GRAND_TOTAL, "
                         "transaction_discount_percentage_ID, is_synced, transaction_NOTE, transaction_CODE, "
                         "transaction_status_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement line(db, "INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                           "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                           "transaction_menu_order_DATE_CREATED, transaction_menu_order_NOT_DELETED, "
                           "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                           "transaction_menu_order_discount_ID) VALUES (?, ?, ?, ?, 1, ?, ?, ?)");
        Statement payment(db, "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                              "transaction_payment_transaction_ID, transaction_payment_NOMINAL, "
                              "transaction_payment_DATE_CREATED, transaction_payment_NOT_DELETED, is_synced) "
                              "VALUES (?, ?, ?, ?, 1, ?)");

        // 364 days back, because lastDay itself is included in the loop.
        const QDate firstDay = lastDay.addDays(-364);
        const char *customers[] = {"Budi", "Sari", "Ani", "Rina", "Dewi", "Agus", "Joko", "Putri", "Walk-in"};
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            // On average 110 orders a day, about 40000 in the year.
            const int ordersToday = uniform(95, 125);
            // Opening hours 07:00 to 22:00, orders in time order.
            std::vector<int> seconds;
            for (int i = 0; i < ordersToday; ++i)
                seconds.push_back(uniform(7 * 3600, 22 * 3600 - 1));
            // Sorted so that transaction ids rise with time; only orders within the same second
            // may be out of order, as their milliseconds are drawn later.
            std::sort(seconds.begin(), seconds.end());
            for (int secs : seconds) {
                const QDateTime when(day, QTime(0, 0).addSecs(secs).addMSecs(uniform(0, 999)), Qt::LocalTime);
                const std::string date = iso(when, chance(0.3) ? uniform(1, 999) : 0);
                const int roll = uniform(1, 100);
                // Rolls 1 to 88 give status 4, 89 to 95 status 2, and 96 to 100 status 5. A roll
                // of 90, for example, makes a held order.
                const qint64 status = roll <= 88 ? 4 : roll <= 95 ? 2 : 5;
                // Only orders with status 4 can be voided, and only for them is this number drawn.
                const bool voided = status == 4 && chance(0.02);
                const bool deleted = chance(0.005);
                const qint64 admin = uniform(1, 4);

                // About four units per order, in one to three lines.
                struct Line {
                    // One choice of a variant; qty becomes that many rows in the table. A
                    // discountId of 0 means no discount, and pct is then 0 too.
                    Variant v;
                    int qty;
                    qint64 discountId;
                    double pct;
                };
                std::vector<Line> lines;
                const int nLines = uniform(1, 3);
                for (int l = 0; l < nLines; ++l) {
                    const Variant &v = variants[size_t(uniform(0, int(variants.size()) - 1))];
                    const bool discounted = chance(0.15);
                    // Drawn even when the line has no discount, so that the number of draws does
                    // not depend on it. The order discount below does the same.
                    const int d = uniform(1, 10);
                    lines.push_back(
                        {v, uniform(1, 3), discounted ? d : 0, discounted ? percentages[d - 1] : 0.0});
                }
                double subtotal = 0.0, itemDiscounts = 0.0;
                for (const Line &l : lines) {
                    subtotal += l.v.price * l.qty;
                    itemDiscounts += (l.v.price * l.qty * l.pct) / 100;
                }
                const bool orderDiscount = chance(0.05);
                const int od = uniform(1, 5);
                // The order discount applies to what the line discounts leave. Two units of 20000
                // at 10 percent and one of 9000 make 49000 less 4000, so 45000; an order discount
                // of 5 percent takes 2250 and leaves 42750.
                const double total =
                    subtotal - itemDiscounts -
                    (subtotal - itemDiscounts) * ((orderDiscount ? percentages[od - 1] : 0.0) / 100);
                // Prefix, day and month, then the last six digits of the time in milliseconds
                // without leading zeros: a completed order of 7 March ending in 400123 gets
                // HI0703400123.
                const std::string code = std::string(status == 2 ? "HOLD" : "HI") +
                                         when.toString(QStringLiteral("ddMM")).toStdString() +
                                         std::to_string(when.toMSecsSinceEpoch() % 1000000);

                const qint64 id = header.text(1, customers[uniform(0, 8)])
                                      .text(2, date)
                                      .integer(3, admin)
                                      .text(4, "Kasir " + std::to_string(admin))
                                      .text(5, date)
                                      .text(6, date)
                                      .integer(7, deleted ? 0 : 1)
                                      .integer(8, voided ? 1 : 0)
                                      .real(9, total)
                                      .integer(10, orderDiscount ? od : 0)
                                      .integer(11, 1)
                                      .text(12, chance(0.1) ? "less sugar" : "")
                                      .text(13, code)
                                      .integer(14, status)
                                      .step();
                ++counts.orders;
                for (const Line &l : lines) {
                    // One row per unit, not per line: a quantity of 3 writes three equal rows. The
                    // discount is therefore that of a single unit, 2000 for a price of 20000 at 10
                    // percent.
                    for (int u = 0; u < l.qty; ++u) {
                        line.integer(1, id)
                            .integer(2, l.v.id)
                            .real(3, l.v.price)
                            .text(4, date)
                            .integer(5, admin)
                            .real(6, (l.v.price * l.pct) / 100)
                            .integer(7, l.discountId)
                            .step();
                        ++counts.lineRows;
                    }
                }
                if (status == 2)
                    continue; // held: no payment yet
                // One payment, a fifth of orders split in two.
                const bool split = chance(0.21);
                const qint64 firstType = uniform(1, 4);
                // About half, rounded down to a full thousand: 42750 splits into 21000 and 21750.
                // A total below 2000 gives a first part of 0.
                const double first = split ? std::floor(total / 2000) * 1000 : total;
                payment.integer(1, firstType)
                    .integer(2, id)
                    .real(3, first)
                    .text(4, date)
                    .integer(5, 1)
                    .step();
                ++counts.payments;
                if (split) {
                    // The second part is the remainder, so the two payments add up to the order's
                    // total. It is paid with type 1, which the first part may have drawn as well.
                    payment.integer(1, 1)
                        .integer(2, id)
                        .real(3, total - first)
                        .text(4, date)
                        .integer(5, 1)
                        .step();
                    ++counts.payments;
                }
            }
        }
        run(db, "COMMIT");
    } catch (...) {
        // Called directly and not through run(), which could throw again here and hide the first
        // error. If BEGIN itself failed, there is nothing to roll back and the result is ignored.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    // The statements lived inside the try block and are already finalized; sqlite3_close would
    // refuse to close a connection that still had some.
    sqlite3_close(db);
    return counts;
}

} // namespace selvane::bench
