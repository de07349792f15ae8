/*
 * Builds the SQL text for the till's tables and indexes, and puts starting rows into tables that
 * are still empty. The functions that return statements run nothing themselves; only
 * seedDefaults() and its helper isEmpty() touch a database. The tables have to exist before the
 * index statements run and before seedDefaults() counts their rows. Table and column names of the
 * order data come from order_tables, which the report queries use as well, so both sides stay on
 * the same spelling.
 */
#include "services/database/schema.h"

#include "models/store_profile_model.h"
#include "services/database/order_tables.h"
#include "services/database/sql.h"
#include "utils/app_config.h"
#include "utils/dates.h"
#include "utils/error.h"
#include "utils/password_hash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace selvane::schema {

namespace {
namespace ot = order_tables;

// COUNT(*) gives a row even for an empty table, so a missing row means the read failed and is
// thrown rather than taken as empty, which would seed over existing data. The table name is pasted
// into the statement, because SQL cannot bind a name; pass only fixed names.
bool isEmpty(const QSqlDatabase &db, const char *table)
{
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    if (!q.next())
        throw Error(q.lastError().text());
    return q.value(0).toLongLong() == 0;
}

// A column default in CREATE TABLE cannot be a bound parameter, so the value has to be written as
// an SQL literal. Doubling each quote keeps it inside the literal: it's becomes 'it''s'. The
// replacement works on a copy, as replace() changes the string it is called on.
QString sqlText(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// "name TYPE" pairs joined into a CREATE TABLE statement.
QString createTable(QLatin1String table, const QList<std::pair<QLatin1String, const char *>> &columns)
{
    // The pairs (a, TEXT) and (b, REAL) end as "(a TEXT, b REAL)", in list order. IF NOT EXISTS
    // leaves a table that is already there untouched, so a column added to a list reaches new
    // databases only; an existing one needs its own ALTER TABLE.
    QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += columns.at(i).first + u' ' + QLatin1String(columns.at(i).second);
    }
    return text + u')';
}

// The ten tables; `pinDefault` is the SQL text of the recovery PIN's default.
QStringList tableStatements(const QString &pinDefault)
{
    // The order, line and payment tables use AUTOINCREMENT, so SQLite does not give the id of a
    // deleted row to a new one. That matters because other tables, such as the line notes and the
    // shift records, point to an order by its number without a foreign key that would clear them.
    // The catalogue tables, from categories to order_statuses, keep their ids as text, so
    // comparing one with an integer id in the order tables takes a cast.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS store_profile ("
                       "id INTEGER PRIMARY KEY, store_name TEXT, store_address TEXT, store_phone TEXT, "
                       "receipt_header TEXT, receipt_footer TEXT, selected_printer_mac TEXT, "
                       "selected_printer_name TEXT, paper_size INTEGER DEFAULT 58, "
                       "theme_preset TEXT DEFAULT 'coffee', logo_path TEXT, recovery_pin TEXT DEFAULT ") +
            pinDefault + QStringLiteral(")"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS local_users ("
            "id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE, password TEXT, name TEXT, "
            "role TEXT DEFAULT 'admin', date_created TEXT)"),
        createTable(ot::order::table, {{ot::order::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                       {ot::order::customerName, "TEXT"},
                                       {ot::order::date, "TEXT"},
                                       {ot::order::adminId, "INTEGER"},
                                       {ot::order::adminName, "TEXT"},
                                       {ot::order::dateCreated, "TEXT"},
                                       {ot::order::dateModified, "TEXT"},
                                       {ot::order::notDeleted, "INTEGER DEFAULT 1"},
                                       {ot::order::voidFlag, "INTEGER DEFAULT 0"},
                                       {ot::order::grandTotal, "REAL"},
                                       {ot::order::discountId, "INTEGER"},
                                       {ot::order::synced, "INTEGER DEFAULT 0"},
                                       {ot::order::note, "TEXT"},
                                       {ot::order::code, "TEXT"},
                                       {ot::order::statusId, "INTEGER"}}),
        createTable(ot::line::table, {{ot::line::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                      {ot::line::orderId, "INTEGER"},
                                      {ot::line::pricelistId, "INTEGER"},
                                      {ot::line::price, "REAL"},
                                      {ot::line::dateCreated, "TEXT"},
                                      {ot::line::notDeleted, "INTEGER DEFAULT 1"},
                                      {ot::line::adminId, "INTEGER"},
                                      {ot::line::discount, "REAL DEFAULT 0"},
                                      {ot::line::discountId, "INTEGER"}}),
        createTable(ot::payment::table, {{ot::payment::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                         {ot::payment::typeId, "INTEGER"},
                                         {ot::payment::orderId, "INTEGER"},
                                         {ot::payment::nominal, "REAL"},
                                         {ot::payment::dateCreated, "TEXT"},
                                         {ot::payment::notDeleted, "INTEGER DEFAULT 1"},
                                         {ot::payment::synced, "INTEGER DEFAULT 0"}}),
        QStringLiteral("CREATE TABLE IF NOT EXISTS categories (id TEXT PRIMARY KEY, label TEXT)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, name TEXT, categoryId TEXT, "
            "variants_json TEXT)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS discounts (id TEXT PRIMARY KEY, name TEXT, percentage REAL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS payment_types (id TEXT PRIMARY KEY, name TEXT, "
                       "payment_type_NOT_DELETED INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS order_statuses (id TEXT PRIMARY KEY, name TEXT)"),
    };
}

} // namespace

// The default is fixed at the moment store_profile is created. On a database that already has the
// table the statement does nothing, so a changed initial PIN does not alter the default there.
QStringList createTableStatements()
{
    // The PIN default is the hash form of the configured initial PIN: never the PIN itself.
    return tableStatements(sqlText(AppConfig::initialRecoveryPinHash()));
}

// Covers the tables of createTableStatements() plus the till's local ones, indexes on the latter
// included. The counter printer and tender tables are in neither list; each has a function of its
// own.
QStringList shapeStatements()
{
    // The PIN default shapes no column: an empty text serves, and no hash is made.
    return tableStatements(QStringLiteral("''")) + createLocalTableStatements();
}

QString createCounterPrinterTableStatement()
{
    // The key column has no AUTOINCREMENT because the table holds one row under a fixed id, which
    // the writer has to supply.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS counter_printer (id INTEGER PRIMARY KEY, kind TEXT, "
                          "host TEXT, port INTEGER, device TEXT, cutter INTEGER, drawer TEXT, "
                          "pulse_ms INTEGER, code_page TEXT)");
}

QString createTenderTableStatement()
{
    namespace t = ot::tender;
    // The key is the order together with a position, so one order can hold several tenders, but a
    // second row for the same order and position is refused. Type and amount may be NULL; the two
    // key columns may not.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + t::table + QStringLiteral(" (") + t::orderId +
           QStringLiteral(" INTEGER NOT NULL, ") + t::position + QStringLiteral(" INTEGER NOT NULL, ") +
           t::typeId + QStringLiteral(" INTEGER, ") + t::amount + QStringLiteral(" REAL, PRIMARY KEY (") +
           t::orderId + QStringLiteral(", ") + t::position + QStringLiteral("))");
}

QStringList createLocalTableStatements()
{
    namespace n = ot::lineNote;
    // Order matters: an index can only be created after its table, so till_shift and
    // till_shift_order come before the indexes on them. The open-shift index holds only rows whose
    // closed_at is NULL, and for each of them the indexed expression is 1, so a second open shift
    // collides with the first. Indexing closed_at itself would not do this, since SQLite treats
    // NULLs in a unique index as different. For the same reason z_number can be UNIQUE and still
    // be NULL in many rows.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + n::table + QStringLiteral(" (") + n::orderId +
            QStringLiteral(" INTEGER NOT NULL, ") + n::position + QStringLiteral(" INTEGER NOT NULL, ") +
            n::pricelistId + QStringLiteral(" INTEGER, ") + n::text + QStringLiteral(" TEXT, PRIMARY KEY (") +
            n::orderId + QStringLiteral(", ") + n::position + QStringLiteral("))"),
        // The till's shifts: a closed one keeps its Z number and the report frozen when it closed.
        QStringLiteral("CREATE TABLE IF NOT EXISTS till_shift (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "till_number TEXT, opened_at TEXT NOT NULL, opened_by TEXT, "
                       "opening_cash REAL NOT NULL DEFAULT 0, closed_at TEXT, closed_by TEXT, "
                       "counted_cash REAL, z_number INTEGER UNIQUE, z_report TEXT)"),
        // At most one shift open at a time.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_till_shift_open ON till_shift "
                       "(closed_at IS NULL) WHERE closed_at IS NULL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS till_shift_order (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "shift_id INTEGER NOT NULL REFERENCES till_shift (id), transaction_id INTEGER NOT "
                       "NULL, event TEXT NOT NULL, at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_till_shift_order_shift ON till_shift_order "
                       "(shift_id, event)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + ot::keptPaymentType::table + QStringLiteral(" (") +
            ot::keptPaymentType::typeId + QStringLiteral(" INTEGER PRIMARY KEY, ") +
            ot::keptPaymentType::name + QStringLiteral(" TEXT)"),
        // An order's own records, as every open looks for orders stored without theirs.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_till_shift_order_transaction ON till_shift_order "
                       "(transaction_id, event)")};
}

QStringList createIndexStatements()
{
    QStringList statements;

    // ---- sales: lines and payments by their order, orders by code, and the day filters of the reports.
    // The expression indexes are written exactly as the report queries write their date filters, which is
    // what lets SQLite use them. ----
    const auto index = [](const char *name, QLatin1String table, const QString &expression) -> QString {
        // The expression goes in as written, so it can be a bare column or a call such as
        // date(column). An index that already exists under the name is kept even if its definition
        // here has changed; a new definition needs a new name or a DROP INDEX first.
        return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(name) + QStringLiteral(" ON ") +
               table + QStringLiteral(" (") + expression + u')';
    };
    const auto day = [](QLatin1String column) -> QString { return QStringLiteral("date(") + column + u')'; };
    // The order date is indexed twice because the two serve different queries: the date(...) form
    // answers filters on a calendar day, the bare column answers sorting and comparison on the
    // full stored text. In the last entry + binds tighter than <<, so the WHERE text is added to
    // that statement alone. SQLite uses such a partial index only for queries whose own condition
    // implies the synced column is 0.
    statements << index("idx_menu_order_transaction", ot::line::table, ot::line::orderId)
               << index("idx_payment_transaction", ot::payment::table, ot::payment::orderId)
               << index("idx_transaction_code", ot::order::table, ot::order::code)
               << index("idx_transaction_day", ot::order::table, day(ot::order::date))
               << index("idx_menu_order_day", ot::line::table, day(ot::line::dateCreated))
               << index("idx_transaction_date", ot::order::table, ot::order::date)
               // The orders not uploaded yet, found without reading years of uploaded ones.
               << index("idx_transaction_pending", ot::order::table, ot::order::synced) +
                      QStringLiteral(" WHERE ") + ot::order::synced + QStringLiteral(" = 0");

    return statements;
}

// Each table is tested on its own, and a single row is enough to count as filled, so existing data
// is left alone while a table that has been emptied is seeded again on the next call. No
// transaction is opened here; whether the rows of one table land together is up to the caller.
void seedDefaults(const QSqlDatabase &db)
{
    if (isEmpty(db, "local_users")) {
        sql::run(db,
                 QStringLiteral("INSERT INTO local_users (username, password, name, role, date_created) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {QStringLiteral("admin"), PasswordHash::hash(AppConfig::initialAdminPassword()),
                  QStringLiteral("Administrator"), QStringLiteral("admin"), dates::nowIso()});
    }
    if (isEmpty(db, "store_profile")) {
        // The PIN hash is written explicitly, so the row does not depend on the default the table
        // was created with. Columns left out take their defaults: the theme becomes coffee, while
        // the logo and the selected printer stay NULL.
        sql::run(db,
                 QStringLiteral("INSERT INTO store_profile (id, store_name, store_address, store_phone, "
                                "receipt_header, receipt_footer, paper_size, recovery_pin) "
                                "VALUES (?, ?, ?, ?, ?, ?, 58, ?)"),
                 {StoreProfileModel::kRowId, QStringLiteral("Selvane Store"),
                  QStringLiteral("Jl. Raya No. 123"), QStringLiteral("08123456789"),
                  QStringLiteral("Terima Kasih"), QStringLiteral("Barang yang dibeli tidak dapat ditukar"),
                  AppConfig::initialRecoveryPinHash()});
    }
    if (isEmpty(db, "categories")) {
        // The products seeded below name these ids in categoryId. No foreign key ties them
        // together, so a changed id has to be changed in both places by hand.
        const QString statement = QStringLiteral("INSERT INTO categories (id, label) VALUES (?, ?)");
        sql::run(db, statement, {QStringLiteral("cat1"), QStringLiteral("Minuman")});
        sql::run(db, statement, {QStringLiteral("cat2"), QStringLiteral("Makanan")});
        sql::run(db, statement, {QStringLiteral("cat3"), QStringLiteral("Snack")});
    }
    if (isEmpty(db, "products")) {
        // The variant ids 1 to 4 are distinct across all products, because sales lines are matched
        // to a product by variant id alone. They are quoted and follow the colon without a space,
        // the form the reports search for: a line with pricelist id 1 looks for "id":"1", so an
        // unquoted 1 or an added space would leave the product out of the sales figures.
        const QString statement =
            QStringLiteral("INSERT INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)");
        sql::run(db, statement,
                 {QStringLiteral("prod1"), QStringLiteral("Kopi Susu Aren"), QStringLiteral("cat1"),
                  QStringLiteral(R"([{"id":"1","name":"Reguler","price":18000,"code":"KSA-REG"}])")});
        sql::run(db, statement,
                 {QStringLiteral("prod2"), QStringLiteral("Es Teh Manis"), QStringLiteral("cat1"),
                  QStringLiteral(R"([{"id":"2","name":"Reguler","price":5000,"code":"ETM-REG"}])")});
        sql::run(db, statement,
                 {QStringLiteral("prod3"), QStringLiteral("Roti Bakar"), QStringLiteral("cat2"),
                  QStringLiteral(R"([{"id":"3","name":"Porsi","price":15000,"code":"RB-PORSI"}])")});
        sql::run(db, statement,
                 {QStringLiteral("prod4"), QStringLiteral("Kentang Goreng"), QStringLiteral("cat3"),
                  QStringLiteral(R"([{"id":"4","name":"Porsi","price":12000,"code":"KG-PORSI"}])")});
    }
}

} // namespace selvane::schema
