#include "services/database/schema.h"

#include "services/password_hash.h"
#include "utils/app_config.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace selvane::schema {

namespace {
void run(QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Error(q.lastError().text());
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw Error(q.lastError().text());
}

bool isEmpty(QSqlDatabase &db, const char *table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) || !q.next())
        throw Error(q.lastError().text());
    return q.value(0).toLongLong() == 0;
}

QString sqlText(const QString &value) { return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
} // namespace

QStringList createTableStatements()
{
    // The PIN default is the hash form of the configured initial PIN: never the PIN itself.
    const QString pinDefault = sqlText(AppConfig::initialRecoveryPinHash());
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS store_profile ("
                       "id INTEGER PRIMARY KEY, store_name TEXT, store_address TEXT, store_phone TEXT, "
                       "receipt_header TEXT, receipt_footer TEXT, selected_printer_mac TEXT, "
                       "selected_printer_name TEXT, paper_size INTEGER DEFAULT 58, "
                       "theme_preset TEXT DEFAULT 'coffee', logo_path TEXT, recovery_pin TEXT DEFAULT ")
            + pinDefault + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS local_users ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE, password TEXT, name TEXT, "
                       "role TEXT DEFAULT 'admin', date_created TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cafe_transaction ("
                       "transaction_ID INTEGER PRIMARY KEY AUTOINCREMENT, transaction_CUSTOMER_NAME TEXT, "
                       "transaction_DATE TEXT, transaction_admin_ID INTEGER, transaction_admin_name TEXT, "
                       "transaction_DATE_CREATED TEXT, transaction_DATE_MODIFIED TEXT, "
                       "transaction_NOT_DELETED INTEGER DEFAULT 1, transaction_VOID_FLAG INTEGER DEFAULT 0, "
                       "transaction_GRAND_TOTAL REAL, transaction_discount_percentage_ID INTEGER, "
                       "is_synced INTEGER DEFAULT 0, transaction_NOTE TEXT, transaction_CODE TEXT, "
                       "transaction_status_ID INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cafe_transaction_menu_order ("
                       "transaction_menu_order_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "transaction_menu_order_transaction_ID INTEGER, transaction_menu_order_pricelist_ID INTEGER, "
                       "transaction_menu_order_PRICE REAL, transaction_menu_order_DATE_CREATED TEXT, "
                       "transaction_menu_order_NOT_DELETED INTEGER DEFAULT 1, "
                       "transaction_menu_order_admin_ID INTEGER, transaction_menu_order_DISCOUNT REAL DEFAULT 0, "
                       "transaction_menu_order_discount_ID INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cafe_transaction_payment ("
                       "transaction_payment_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "transaction_payment_payment_type_ID INTEGER, transaction_payment_transaction_ID INTEGER, "
                       "transaction_payment_NOMINAL REAL, transaction_payment_DATE_CREATED TEXT, "
                       "transaction_payment_NOT_DELETED INTEGER DEFAULT 1, is_synced INTEGER DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS categories (id TEXT PRIMARY KEY, label TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, name TEXT, categoryId TEXT, "
                       "variants_json TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS discounts (id TEXT PRIMARY KEY, name TEXT, percentage REAL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS payment_types (id TEXT PRIMARY KEY, name TEXT, "
                       "payment_type_NOT_DELETED INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS order_statuses (id TEXT PRIMARY KEY, name TEXT)"),
    };
}

QStringList createIndexStatements()
{
    QStringList statements;

    // ---- sales: lines and payments by their order, orders by code, and the day filters of the reports.
    // The expression indexes are written exactly as the report queries write their date filters, which is
    // what lets SQLite use them. ----
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_menu_order_transaction "
                                 "ON cafe_transaction_menu_order (transaction_menu_order_transaction_ID)")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payment_transaction "
                                 "ON cafe_transaction_payment (transaction_payment_transaction_ID)")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_transaction_code ON cafe_transaction (transaction_CODE)")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_transaction_day "
                                 "ON cafe_transaction (date(transaction_DATE))")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_menu_order_day "
                                 "ON cafe_transaction_menu_order (date(transaction_menu_order_DATE_CREATED))")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS idx_transaction_date ON cafe_transaction (transaction_DATE)");

    return statements;
}

void seedDefaults(QSqlDatabase &db)
{
    if (isEmpty(db, "local_users")) {
        run(db,
            QStringLiteral("INSERT INTO local_users (username, password, name, role, date_created) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("admin"), PasswordHash::hash(AppConfig::initialAdminPassword()),
             QStringLiteral("Administrator"), QStringLiteral("admin"), dates::nowIso()});
    }
    if (isEmpty(db, "store_profile")) {
        run(db,
            QStringLiteral("INSERT INTO store_profile (id, store_name, store_address, store_phone, receipt_header, "
                           "receipt_footer, paper_size, recovery_pin) VALUES (1, ?, ?, ?, ?, ?, 58, ?)"),
            {QStringLiteral("Selvane Store"), QStringLiteral("Jl. Raya No. 123"), QStringLiteral("08123456789"),
             QStringLiteral("Terima Kasih"), QStringLiteral("Barang yang dibeli tidak dapat ditukar"),
             AppConfig::initialRecoveryPinHash()});
    }
    if (isEmpty(db, "categories")) {
        const QString sql = QStringLiteral("INSERT INTO categories (id, label) VALUES (?, ?)");
        run(db, sql, {QStringLiteral("cat1"), QStringLiteral("Minuman")});
        run(db, sql, {QStringLiteral("cat2"), QStringLiteral("Makanan")});
        run(db, sql, {QStringLiteral("cat3"), QStringLiteral("Snack")});
    }
    if (isEmpty(db, "products")) {
        const QString sql =
            QStringLiteral("INSERT INTO products (id, name, categoryId, variants_json) VALUES (?, ?, ?, ?)");
        run(db, sql,
            {QStringLiteral("prod1"), QStringLiteral("Kopi Susu Aren"), QStringLiteral("cat1"),
             QStringLiteral(R"([{"id":"1","name":"Reguler","price":18000,"code":"KSA-REG"}])")});
        run(db, sql,
            {QStringLiteral("prod2"), QStringLiteral("Es Teh Manis"), QStringLiteral("cat1"),
             QStringLiteral(R"([{"id":"2","name":"Reguler","price":5000,"code":"ETM-REG"}])")});
        run(db, sql,
            {QStringLiteral("prod3"), QStringLiteral("Roti Bakar"), QStringLiteral("cat2"),
             QStringLiteral(R"([{"id":"3","name":"Porsi","price":15000,"code":"RB-PORSI"}])")});
        run(db, sql,
            {QStringLiteral("prod4"), QStringLiteral("Kentang Goreng"), QStringLiteral("cat3"),
             QStringLiteral(R"([{"id":"4","name":"Porsi","price":12000,"code":"KG-PORSI"}])")});
    }
}

} // namespace selvane::schema
