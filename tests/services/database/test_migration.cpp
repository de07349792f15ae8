// A year-old database of the first schema (the ten tables, stamped version 1, none of the till's own tables
// or lookup indexes), opened by today's code: it gains the till's own tables and indexes, nothing of the ten
// tables changes, every order reads back as stored, and the upload payloads are byte for byte what the
// stored rows give.

#include "support/sales_fixture.h"
#include "support/sync_fixture.h"

#include "services/database/order_store.h"
#include "services/shift_service.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <charconv>
#include <cmath>

using namespace selvane;

namespace {

// The ten tables as the first schema made them, spelled out here so that a later change to today's
// statements cannot change the fixture.
const char *const kFirstSchema[] = {
    "CREATE TABLE IF NOT EXISTS store_profile (id INTEGER PRIMARY KEY, store_name TEXT, store_address TEXT, "
    "store_phone TEXT, receipt_header TEXT, receipt_footer TEXT, selected_printer_mac TEXT, "
    "selected_printer_name TEXT, paper_size INTEGER DEFAULT 58, theme_preset TEXT DEFAULT 'coffee', "
    "logo_path TEXT, recovery_pin TEXT DEFAULT '$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA')",
    "CREATE TABLE IF NOT EXISTS local_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE, "
    "password TEXT, name TEXT, role TEXT DEFAULT 'admin', date_created TEXT)",
    "CREATE TABLE IF NOT EXISTS cafe_transaction (transaction_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "transaction_CUSTOMER_NAME TEXT, transaction_DATE TEXT, transaction_admin_ID INTEGER, "
    "transaction_admin_name TEXT, transaction_DATE_CREATED TEXT, transaction_DATE_MODIFIED TEXT, "
    "transaction_NOT_DELETED INTEGER DEFAULT 1, transaction_VOID_FLAG INTEGER DEFAULT 0, "
    "transaction_GRAND_TOTAL REAL, transaction_discount_percentage_ID INTEGER, is_synced INTEGER DEFAULT 0, "
    "transaction_NOTE TEXT, transaction_CODE TEXT, transaction_status_ID INTEGER)",
    "CREATE TABLE IF NOT EXISTS cafe_transaction_menu_order (transaction_menu_order_ID INTEGER PRIMARY KEY "
    "AUTOINCREMENT, transaction_menu_order_transaction_ID INTEGER, transaction_menu_order_pricelist_ID "
    "INTEGER, transaction_menu_order_PRICE REAL, transaction_menu_order_DATE_CREATED TEXT, "
    "transaction_menu_order_NOT_DELETED INTEGER DEFAULT 1, transaction_menu_order_admin_ID INTEGER, "
    "transaction_menu_order_DISCOUNT REAL DEFAULT 0, transaction_menu_order_discount_ID INTEGER)",
    "CREATE TABLE IF NOT EXISTS cafe_transaction_payment (transaction_payment_ID INTEGER PRIMARY KEY "
    "AUTOINCREMENT, transaction_payment_payment_type_ID INTEGER, transaction_payment_transaction_ID INTEGER, "
    "transaction_payment_NOMINAL REAL, transaction_payment_DATE_CREATED TEXT, "
    "transaction_payment_NOT_DELETED "
    "INTEGER DEFAULT 1, is_synced INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS categories (id TEXT PRIMARY KEY, label TEXT)",
    "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, name TEXT, categoryId TEXT, variants_json "
    "TEXT)",
    "CREATE TABLE IF NOT EXISTS discounts (id TEXT PRIMARY KEY, name TEXT, percentage REAL)",
    "CREATE TABLE IF NOT EXISTS payment_types (id TEXT PRIMARY KEY, name TEXT, payment_type_NOT_DELETED "
    "INTEGER DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS order_statuses (id TEXT PRIMARY KEY, name TEXT)",
};

// Drives the comparison before and after the migration, and is also joined into the IN list that
// picks the table definitions. It has to name the same tables as kFirstSchema, or a change to one
// of them would go unnoticed.
const QStringList kTables{QStringLiteral("store_profile"),
                          QStringLiteral("local_users"),
                          QStringLiteral("cafe_transaction"),
                          QStringLiteral("cafe_transaction_menu_order"),
                          QStringLiteral("cafe_transaction_payment"),
                          QStringLiteral("categories"),
                          QStringLiteral("products"),
                          QStringLiteral("discounts"),
                          QStringLiteral("payment_types"),
                          QStringLiteral("order_statuses")};

// The file through the plain C API, apart from the till's own connection.
class Raw
{
public:
    // Failures in this class end the process through qFatal, since no later check means anything
    // without a sound file.
    explicit Raw(const QString &path)
    {
        // SQLite takes UTF-8 file names on every platform.
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    // sqlite3_close refuses to close while a prepared statement is still open, so every statement
    // from prepare() must be finalized before the object goes out of scope.
    ~Raw() { sqlite3_close(m_db); }
    // A copy would hold the same handle and close it a second time.
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void exec(const char *sql)
    {
        // SQLite allocates this message; it is not freed because the process ends as soon as it is
        // printed.
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", sql, error);
    }

    // Runs a statement with the values bound in turn (qint64, double, QString or null).
    void run(sqlite3_stmt *stmt, const QVariantList &binds)
    {
        // A statement that has run must be reset before new values can be bound. The reset keeps
        // the old bindings, so each call has to pass the full list of values, or a column would
        // silently repeat the one from the previous row.
        sqlite3_reset(stmt);
        // List positions start at 0 and SQLite parameters at 1. Null is tested first because an
        // empty QVariant has no type to choose by. Texts are bound with SQLITE_TRANSIENT, which
        // makes SQLite take its own copy: the UTF-8 buffer is a temporary that is gone once the
        // bind call ends.
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant &v = binds.at(i);
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        // An INSERT yields no rows, so SQLITE_DONE is its only good outcome.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("insert failed: %s", sqlite3_errmsg(m_db));
    }

    // The caller owns the statement and has to finalize it.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        return stmt;
    }

    // Each row as one line: every value with its stored kind ("i:3", "r:18000.0", "t:...", "n").
    QStringList rows(const QString &sql)
    {
        sqlite3_stmt *stmt = prepare(sql.toUtf8().constData());
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The stored kind is what counts, not the declared column type: SQLite keeps a
                // kind with each value, and a migration that turned a real into an integer would
                // otherwise go unseen.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: row << QStringLiteral("i:%1").arg(sqlite3_column_int64(stmt, i)); break;
                case SQLITE_FLOAT:
                    // Seventeen significant digits are enough to tell any two doubles apart. A
                    // whole real prints without a fraction, so it is the prefix that keeps
                    // "r:18000" apart from the integer "i:18000".
                    row << QStringLiteral("r:%1").arg(sqlite3_column_double(stmt, i), 0, 'g', 17);
                    break;
                case SQLITE_NULL: row << QStringLiteral("n"); break;
                default:
                    row << QStringLiteral("t:") + QString::fromUtf8(reinterpret_cast<const char *>(
                                                      sqlite3_column_text(stmt, i)));
                }
            }
            // The unit separator cannot be mistaken for data here, whereas the customer names do
            // contain commas, quotes and a line break.
            out << row.join(QChar(0x1f));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // The upload form of one order from the stored rows, written here on its own: every row an object with
    // its columns in table order, integers as integers, reals always with a fraction or exponent, texts as
    // JSON strings, NULL as null; {"transaction":{...},"items":[...],"payments":[...]}.
    std::string payload(qint64 id)
    {
        // Gives the matching rows of one table as JSON objects joined by commas, without the
        // surrounding brackets, or an empty string when there are none. There is no filter on the
        // not-deleted flags, so deleted rows are part of the payload too.
        const auto objects = [this, id](const char *table, const char *key) {
            std::string out;
            // Table and column names cannot be bound and are joined into the text; only the id is
            // a parameter.
            sqlite3_stmt *stmt = prepare(
                (std::string("SELECT * FROM ") + table + " WHERE " + key + " = ? ORDER BY rowid").c_str());
            sqlite3_bind_int64(stmt, 1, id);
            bool first = true;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // The comma goes in front of every object but the first, so none is left over at
                // the end.
                out += first ? "{" : ",{";
                first = false;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    if (i > 0)
                        out += ',';
                    out += '"';
                    out += sqlite3_column_name(stmt, i);
                    out += "\":";
                    switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(stmt, i)); break;
                    case SQLITE_FLOAT: {
                        char buf[64];
                        // Without a precision, to_chars writes the shortest digits that read back
                        // as the same double, and the fixed format rules out an exponent. A whole
                        // amount comes out without a point and gets one below: 18000.0 gives
                        // "18000" and then "18000.0", while 11250.45 stays as it is.
                        const auto end = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(stmt, i),
                                                       std::chars_format::fixed)
                                             .ptr;
                        std::string text(buf, end);
                        if (text.find('.') == std::string::npos)
                            text += ".0";
                        out += text;
                        break;
                    }
                    case SQLITE_NULL: out += "null"; break;
                    default:
                        // The JSON library does the escaping, so a quote or line break in a name
                        // becomes \" or \n. Other characters stay UTF-8, and invalid bytes are
                        // replaced where the default handling would throw.
                        out += Json(std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))))
                                   .dump(-1, ' ', false, Json::error_handler_t::replace);
                    }
                }
                out += '}';
            }
            sqlite3_finalize(stmt);
            return out;
        };
        // The key is the primary key, so there is at most one object and it needs no array around
        // it. The id must exist; otherwise the text after "transaction": would be missing.
        std::string transaction = objects("cafe_transaction", "transaction_ID");
        return R"({"transaction":)" + transaction + R"(,"items":[)" +
               objects("cafe_transaction_menu_order", "transaction_menu_order_transaction_ID") +
               R"(],"payments":[)" +
               objects("cafe_transaction_payment", "transaction_payment_transaction_ID") + "]}";
    }

private:
    sqlite3 *m_db = nullptr;
};

// A small deterministic generator, so that a failure shows the same file again.
class Dice
{
public:
    // Returns a number from 0 to n - 1; n must be above zero. Each call moves the state on, so
    // adding, dropping or reordering a call while the year is written changes every order after
    // it.
    int below(int n)
    {
        // The multiplication is meant to wrap around at 64 bits, which is well defined for
        // unsigned numbers. The low bits of such a generator repeat quickly, so the result is
        // taken from the top 31, which also fit an int.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }

private:
    quint64 m_state = 20250501;
};

// A variant id as the order lines store it, and its price.
struct Menu {
    qint64 variant;
    double price;
};
// The first five match variants in the products written below. Variant 4 belongs to none of them,
// so some lines point at something the catalogue does not know, and its price of 12500.5 brings
// fractions into the totals. The dice call that picks an entry has the length 6 written out.
const Menu kMenu[] = {{11, 18000}, {14, 22000}, {123, 22000}, {2, 5000}, {3, 15000}, {4, 12500.5}};
// Names chosen to strain quoting and encoding: quotes, a comma, a line break, accents, an emoji
// and a text that looks like a formula. The length, 8, is repeated where a name is drawn.
const char *const kCustomers[] = {"Guest",         "Bu Ani", "Pak \"Budi\"",
                                  "meja 3, teras", "Ayu ☕",  "=HYPERLINK(\"x\")",
                                  "baris\nbaru",   "Élodie"};

// Writes a year of a café's orders (1 May 2025 to 30 April 2026, 12 to 20 a day) in the first schema.
// Most are finished and paid (split payments among them), some held, some voided or deleted, most already
// uploaded; a few rows carry what older tills stored: no code, integral reals, a NULL total.
qint64 writeFirstSchemaYear(const QString &path)
{
    Raw db(path);
    // A single transaction for the whole year; otherwise each of the many thousand inserts would
    // be committed to disk on its own.
    db.exec("BEGIN");
    for (const char *statement : kFirstSchema)
        db.exec(statement);
    // Columns left out here, such as the printer and logo, stay NULL or take the first schema's
    // defaults, and must still do so after the migration.
    db.exec("INSERT INTO store_profile (id, store_name, store_address, store_phone, receipt_header, "
            "receipt_footer, paper_size, recovery_pin) VALUES (1, 'Kedai Lama', 'Jl. Mawar 4', '0812', "
            "'Selamat datang', 'Terima kasih', 58, 'x')");
    db.exec(
        "INSERT INTO local_users (username, password, name, role, date_created) VALUES ('admin', "
        "'$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA', 'Administrator', 'admin', '2025-05-01T07:00:00')");
    db.exec("INSERT INTO categories VALUES ('cat1', 'Minuman'), ('cat2', 'Makanan')");
    // Prices are written as whole JSON numbers, whereas a product saved by today's code gets
    // 18000.0. If opening the file rewrote the products, the later row comparison would show it.
    db.exec(R"(INSERT INTO products VALUES ('p-latte', 'Caffe Latte', 'cat1', )"
            R"('[{"id":"11","name":"Reguler","price":18000,"code":"LAT-REG"},)"
            R"({"id":"14","name":"Large","price":22000,"code":"LAT-LRG"}]'), )"
            R"(('p-crs', 'Croissant', 'cat2', '[{"id":"123","name":"Porsi","price":22000,"code":"CRS"}]'), )"
            R"(('p-teh', 'Es Teh', 'cat1', '[{"id":"2","name":"Reguler","price":5000,"code":"ETM"}]'), )"
            R"(('p-roti', 'Roti Bakar', 'cat2', '[{"id":"3","name":"Porsi","price":15000,"code":"RB"}]'))");
    db.exec("INSERT INTO discounts VALUES ('1', 'Member', 10), ('2', 'Staff', 5)");
    db.exec("INSERT INTO payment_types VALUES ('1', 'Cash', 1), ('2', 'QRIS Mandiri', 1), ('3', 'EDC', 1), "
            "('4', 'Voucher', 0)");
    db.exec("INSERT INTO order_statuses VALUES ('1', 'Baru'), ('2', 'Ditahan'), ('4', 'Selesai'), "
            "('5', 'Dibatalkan')");
    // Marks the file as already set up, as a till in use would have it, so that the open does not
    // start from a new file.
    db.exec("PRAGMA user_version = 1");

    // The id is not among the columns: in an empty AUTOINCREMENT table SQLite hands out 1, 2, 3
    // and so on, which the counter below follows in step. Lines and payments rely on that match to
    // refer to their order.
    sqlite3_stmt *order = db.prepare(
        "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, transaction_admin_ID, "
        "transaction_admin_name, transaction_DATE_CREATED, transaction_DATE_MODIFIED, "
        "transaction_NOT_DELETED, "
        "transaction_VOID_FLAG, transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, "
        "transaction_NOTE, transaction_CODE, transaction_status_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)");
    sqlite3_stmt *line =
        db.prepare("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                   "transaction_menu_order_pricelist_ID, transaction_menu_order_PRICE, "
                   "transaction_menu_order_DATE_CREATED, "
                   "transaction_menu_order_NOT_DELETED, transaction_menu_order_admin_ID, "
                   "transaction_menu_order_DISCOUNT, "
                   "transaction_menu_order_discount_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *payment = db.prepare(
        "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
        "transaction_payment_transaction_ID, transaction_payment_NOMINAL, transaction_payment_DATE_CREATED, "
        "transaction_payment_NOT_DELETED, is_synced) VALUES (?, ?, ?, ?, ?, ?)");
    Dice dice;
    const QVariant null;
    qint64 id = 0;
    // The end date is excluded, which makes 365 days.
    for (QDate day(2025, 5, 1); day < QDate(2026, 5, 1); day = day.addDays(1)) {
        // 12 plus 0 to 8 gives the 12 to 20 orders of a day.
        const int count = 12 + dice.below(9);
        for (int n = 0; n < count; ++n) {
            ++id;
            // Orders start 40 minutes apart plus up to 599 seconds, so times rise through the day.
            // The last possible one, n = 19, falls 19 * 2400 + 599 = 46199 seconds after seven, at
            // 19:49:59, so the time never wraps past midnight into the wrong day.
            const QString at = QDateTime(day, QTime(7, 0).addSecs(n * 2400 + dice.below(600)))
                                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            const int kind = dice.below(20); // 0: held, 1: voided, 2: deleted, else finished
            // A deleted order keeps the finished status 4 and so gets payments as well; only its
            // not-deleted flag sets it apart.
            const int status = kind == 0 ? 2 : kind == 1 ? 5 : 4;
            const bool member = dice.below(5) == 0;
            double total = 0;
            QList<QVariantList> lines;
            // One to three lines per order, each a single unit, as this schema has no quantity
            // column.
            for (int l = 0, units = 1 + dice.below(3); l < units; ++l) {
                const Menu &m = kMenu[dice.below(6)];
                // Member orders get ten percent off each line: 22000 gives a discount of 2200 and
                // adds 19800 to the total, and 12500.5 gives 1250.05.
                const double discount = member ? m.price * 10 / 100 : 0;
                total += m.price - discount;
                lines << QVariantList{id,        m.variant, m.price,  at,
                                      qint64(1), qint64(1), discount, member ? QVariant(qint64(1)) : null};
            }
            // The remainder is taken before the addition, so the number always has six digits,
            // from 100000 to 999999. Order 1, if not held, gets 100000 + 7919 = 107919 and the
            // code "HI0105107919".
            const QString code = (status == 2 ? QStringLiteral("HOLD") : QStringLiteral("HI")) +
                                 day.toString(QStringLiteral("ddMM")) +
                                 QString::number(100000 + id * 7919 % 900000);
            // Values follow the column list of the prepared statement exactly. Orders from 20
            // April on are left as not uploaded, the last 11 days. Every 997th order has no total
            // and every 1001st no code; with at least 4380 orders both kinds are sure to occur.
            db.run(order, {QString::fromUtf8(kCustomers[dice.below(8)]), at, qint64(1),
                           QStringLiteral("Administrator"), at, at, qint64(kind == 2 ? 0 : 1),
                           qint64(kind == 1 ? 1 : 0), id % 997 == 0 ? null : QVariant(total),
                           member ? QVariant(qint64(1)) : null, qint64(day < QDate(2026, 4, 20) ? 1 : 0),
                           n % 7 == 0 ? QVariant(QStringLiteral("tanpa gula")) : null,
                           id % 1001 == 0 ? null : QVariant(code), qint64(status)});
            for (const QVariantList &l : lines)
                db.run(line, l);
            if (status == 4) {
                // About one paid order in four is split over two payments. The second is what
                // remains after the first, not another half, so an uneven total still adds up:
                // 12500.5 splits into 6250 and 6250.5.
                if (dice.below(4) == 0) {
                    db.run(payment, {qint64(2), id, std::floor(total / 2), at, qint64(1), qint64(1)});
                    db.run(payment, {qint64(1), id, total - std::floor(total / 2), at, qint64(1), qint64(1)});
                } else {
                    // Draws types 1 to 3; type 4 is marked as deleted and never used.
                    db.run(payment, {qint64(1 + dice.below(3)), id, total, at, qint64(1), qint64(1)});
                }
            }
        }
    }
    // Finalized before the Raw object leaves scope, since its destructor cannot close the file
    // with statements still open.
    sqlite3_finalize(order);
    sqlite3_finalize(line);
    sqlite3_finalize(payment);
    db.exec("COMMIT");
    // With no gaps in the numbering, the last id is also the number of orders.
    return id;
}

} // namespace

// A single test, because its steps build on each other: write the old file, record its contents,
// open it with the till, compare, upload what is pending, then pull it back. Each stage checks
// against what was recorded before the till first opened the file.
class TestMigration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aYearOfTheFirstSchemaOpensUnchanged()
    {
        test::SyncEnv sync;
        test::TestEnv &env = sync.env;
        // The clock stands at the morning after the last order, so the outcome does not depend on
        // the day the test runs.
        test::FixedClock clock{test::localTime(2026, 5, 1, 7, 0)};
        test::ClockGuard guard{clock};
        const QString path = env.databasePath();
        // SQLite creates a missing file but not a missing folder, and the fixture is written
        // before the service has had any chance to make one.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const qint64 orders = writeFirstSchemaYear(path);
        QVERIFY(orders > 365 * 12);

        // What the file holds before today's code opens it, and the payloads its rows give.
        QMap<QString, QStringList> before;
        QList<qint64> sample, pending;
        std::map<qint64, std::string> payloads;
        {
            // The block closes this connection before the till opens the file.
            Raw raw(path);
            for (const QString &table : kTables)
                before[table] =
                    raw.rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
            // The migration adds indexes to some of these tables, and an index carries its table's
            // name in tbl_name. Limiting the query to tables keeps those expected additions out of
            // the comparison.
            before[QStringLiteral("schema")] = raw.rows(
                QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('") +
                kTables.join(QStringLiteral("','")) + QStringLiteral("') AND type = 'table' ORDER BY name"));
            // Every 97th order is enough for the payload comparison; the special cases are added
            // by hand.
            for (qint64 id = 1; id <= orders; id += 97)
                sample << id;
            sample << 997 << 1001 << orders; // a NULL total, a NULL code, the newest
            // Rows come back with their kind in front, as in "i:4200", so the first two characters
            // are cut off before the number is read.
            for (const QString &id : raw.rows(QStringLiteral("SELECT transaction_ID FROM cafe_transaction "
                                                             "WHERE is_synced = 0")))
                pending << id.mid(2).toLongLong();
            // Computed now, from the untouched rows; later the till could already have changed
            // what they are meant to be compared with.
            for (const qint64 id : sample + pending)
                payloads[id] = raw.payload(id);
            // Shows that the old file really lacks the additions, so finding them further down
            // proves that the open made them.
            QVERIFY(raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'till_shift%' OR "
                                            "name LIKE 'idx_%'"))
                        .isEmpty());
        }

        // Today's code opens it: the till's own tables and the lookup indexes are added.
        test::Db db;
        // This first call is what opens and upgrades the file. The stamp stays at 1, so the
        // version number does not tell whether the additions have been made.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        // A query without a row gives an invalid value, so isValid() means the name exists; on
        // failure the missing name is the message.
        for (const char *name : {"till_shift", "till_shift_order", "cafe_transaction_menu_order_note",
                                 "idx_menu_order_transaction", "idx_transaction_day"})
            QVERIFY2(
                db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {QLatin1String(name)})
                    .isValid(),
                name);

        // Every order reads back through the till as it was stored.
        QList<qint64> all;
        for (qint64 id = 1; id <= orders; ++id)
            all << id;
        // What the till reads of every order: id, code, customer, total, units and payments.
        const auto readBack = [&db, &all] {
            QStringList got;
            for (const OrderEntry &e : db.getOrderContents(all)) {
                // Uses the same prefixes and number format as Raw::rows(), which lets the two
                // lists be compared as plain text, stored kinds included.
                const auto text = [](const QVariant &v) {
                    if (v.isNull())
                        return QStringLiteral("n");
                    return v.typeId() == QMetaType::Double
                               ? QStringLiteral("r:%1").arg(v.toDouble(), 0, 'g', 17)
                           : v.typeId() == QMetaType::LongLong ? QStringLiteral("i:%1").arg(v.toLongLong())
                                                               : QStringLiteral("t:") + v.toString();
                };
                // Each item carries a quantity, so quantities are added up to match the number of
                // stored lines, which are single units.
                qint64 units = 0;
                for (const Row &item : e.items)
                    units += item.value(QStringLiteral("quantity")).toLongLong();
                got << QStringList{text(e.transaction.value(QStringLiteral("transaction_ID"))),
                                   text(e.transaction.value(QStringLiteral("transaction_CODE"))),
                                   text(e.transaction.value(QStringLiteral("transaction_CUSTOMER_NAME"))),
                                   text(e.transaction.value(QStringLiteral("transaction_GRAND_TOTAL"))),
                                   QStringLiteral("i:%1").arg(units),
                                   QStringLiteral("i:%1").arg(e.payments.size())}
                           .join(QChar(0x1f));
            }
            return got;
        };
        const QStringList readAfterMigration = readBack();
        QCOMPARE(readAfterMigration.size(), orders);
        {
            // Reads the file over a second connection, so the till's answer is compared with the
            // stored rows and not with its own view of them. Only undeleted lines are counted. An
            // order with three units and one payment ends in "i:3" and "i:1" on both sides.
            Raw raw(path);
            const QStringList stored = raw.rows(QStringLiteral(
                "SELECT t.transaction_ID, t.transaction_CODE, t.transaction_CUSTOMER_NAME, "
                "t.transaction_GRAND_TOTAL, "
                "(SELECT COUNT(*) FROM cafe_transaction_menu_order WHERE transaction_menu_order_NOT_DELETED "
                "= 1 AND "
                "transaction_menu_order_transaction_ID = t.transaction_ID), (SELECT COUNT(*) FROM "
                "cafe_transaction_payment WHERE transaction_payment_transaction_ID = t.transaction_ID) "
                "FROM cafe_transaction t ORDER BY t.transaction_ID"));
            QCOMPARE(readAfterMigration, stored);
        }

        // The upload payloads are what they were.
        for (const qint64 id : sample)
            QCOMPARE(OrderStore().uploadPayload(id), payloads.at(id));

        // The till writes its own tables on the migrated file (a shift opened), and the ten tables are as
        // they were, rows and definitions.
        ShiftService shifts;
        // Gives the till something to write, so that the comparison below covers its ordinary work
        // and not just the open.
        shifts.open(100000, QStringLiteral("Ayu"));
        // Closed so that the file is complete on disk and free when the plain connection reads it.
        DatabaseService::closeConnection();
        {
            Raw raw(path);
            for (const QString &table : kTables)
                QCOMPARE(
                    raw.rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid")),
                    before.value(table));
            // Rows alone would not reveal an added column default or a rewritten definition, so
            // the CREATE statements are compared too.
            QCOMPARE(
                raw.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('") +
                         kTables.join(QStringLiteral("','")) +
                         QStringLiteral("') AND type = 'table' ORDER BY name")),
                before.value(QStringLiteral("schema")));
        }

        // The orders not yet uploaded go to the store server as they would have gone before: each request's
        // transaction_data is byte for byte the payload of the stored rows.
        QVERIFY(pending.size() > 50);
        test::run(DatabaseService().syncOrdersToServer());
        const QList<QByteArray> sent = sync.server.savedTransactions();
        QCOMPARE(sent.size(), pending.size());
        QList<qint64> sentIds;
        for (const QByteArray &body : sent) {
            // The body is parsed only to learn which order it is; the comparison below uses the
            // bytes as sent, so a change in spacing, key order or number format counts as a
            // difference.
            const qint64 id = Json::parse(body.toStdString())["transaction"]["transaction_ID"].get<qint64>();
            sentIds << id;
            QCOMPARE(body.toStdString(), payloads.at(id));
        }
        // The order of sending is left open. Sorted, the ids must equal the pending list exactly,
        // which also rules out an order sent twice or left out.
        std::sort(sentIds.begin(), sentIds.end());
        QCOMPARE(sentIds, pending);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0")).toInt(),
            0);

        // A later pull of the day's transactions takes back the copies the server now holds: every order
        // reads as before, none is added and none is left to upload again.
        test::run(DatabaseService().syncTransactionsFromServer());
        // A failure during the pull shows up in the log, so the log is searched for it, and the
        // whole of it is printed if one is found.
        QVERIFY2(sync.log().filter(QStringLiteral("failed")).isEmpty(),
                 qPrintable(sync.log().join(QLatin1Char('\n'))));
        // Compares with the reading taken right after the migration, so neither the upload nor the
        // pull may have altered an order, doubled its lines or added a payment.
        QCOMPARE(readBack(), readAfterMigration);
        // A pulled copy must not reset the uploaded flag, or the same orders would be sent again
        // next time.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0")).toInt(),
            0);
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "test_migration.moc"
