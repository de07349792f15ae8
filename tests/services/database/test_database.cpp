/*
 * Exercises the local SQLite store from the outside: creating and seeding the file, seeding
 * emptied tables again, failing when a needed setting is absent, and reading and writing
 * catalogue, reference and profile rows. Each test builds its own TestEnv and then a Db, and the
 * database is opened by the first call on the Db, not by its constructor.
 * DatabaseService::closeConnection() plays the part of a restart, since the next call runs the
 * opening steps again. What the service left on disk, or should find there, is handled through a
 * second named Qt connection or by reading the file itself.
 */
#include "services/database/schema.h"
#include "support/compare.h"
#include "services/database_service.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "utils/error.h"

#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>

using namespace selvane;

namespace {
// SQLite keeps tables of its own, such as sqlite_sequence for AUTOINCREMENT columns; they are
// filtered out, and the sort lets a caller compare the result with one fixed string.
QStringList tableNames(test::Db &db)
{
    QStringList names;
    for (const auto &row : db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                    "name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// A table name cannot be a bound parameter, so it is joined into the statement; pass only names
// written in the tests.
qint64 count(test::Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// Opens a file behind the service's back (plain SQLite through another connection).
QSqlDatabase rawConnection(const QString &path, const QString &name)
{
    // Qt keeps the connection in a global list under this name. Callers hold the returned handle
    // and its queries inside a block of their own, because removeDatabase() may only run once the
    // last of them is destroyed.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    raw.setDatabaseName(path);
    raw.open();
    return raw;
}
} // namespace

// Qt Test runs every private slot as a test, except the one ending in _data, which feeds rows to
// the slot of the same name. The class has no fields, so no state passes from one slot to the next
// through it.
class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFileHasTablesVersionAndSeeds()
    {
        test::TestEnv env;
        test::Db db;
        // Proves that constructing the Db has not touched the disk; the read on the next line is
        // what creates the file.
        QVERIFY(!QFile::exists(env.databasePath()));
        const auto categories = db.getCategories();
        QVERIFY(QFile::exists(env.databasePath()));

        // The ten tables, and the till's own line notes.
        QCOMPARE(
            tableNames(db).join(QLatin1Char(',')),
            QStringLiteral("cafe_transaction,cafe_transaction_menu_order,cafe_transaction_menu_order_note,"
                           "cafe_transaction_payment,categories,discounts,local_users,order_statuses,"
                           "payment_types,products,store_profile,till_payment_type_name,till_shift,"
                           "till_shift_order"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        QCOMPARE(count(db, QStringLiteral("local_users")), 1);
        QCOMPARE(count(db, QStringLiteral("store_profile")), 1);
        // Only the catalogue, the admin user and the profile are seeded; sales and reference
        // tables must start empty.
        for (const char *t :
             {"discounts", "payment_types", "order_statuses", "cafe_transaction",
              "cafe_transaction_menu_order", "cafe_transaction_payment", "cafe_transaction_menu_order_note"})
            QCOMPARE(count(db, QLatin1String(t)), 0);

        // The list was read by the very call that created the file, so seeding has to finish
        // before that first read is answered.
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories.at(0).id, QStringLiteral("cat1"));
        QCOMPARE(categories.at(0).label, QStringLiteral("Minuman"));
        QCOMPARE(categories.at(1).label, QStringLiteral("Makanan"));
        QCOMPARE(categories.at(2).label, QStringLiteral("Snack"));
        const auto products = db.getProducts();
        QCOMPARE(products.size(), 4);
        QCOMPARE(products.at(0).name, QStringLiteral("Kopi Susu Aren"));
        QCOMPARE(products.at(0).variants.first().code, QStringLiteral("KSA-REG"));
        // Plain QCOMPARE allows a small tolerance on doubles, which a price check should not.
        QCOMPARE_EXACT(products.at(3).defaultPrice(), 12000.0);

        const StoreProfileModel profile = db.getStoreProfile();
        QCOMPARE(profile.themePreset, QStringLiteral("coffee"));
        QCOMPARE(profile.paperSize, 58);
        QCOMPARE(profile.storeName, QStringLiteral("Selvane Store"));
        // An empty optional stands for a NULL column, which is different from an empty text.
        QVERIFY(!profile.logoPath.has_value());
        QVERIFY(!profile.selectedPrinterName.has_value());
    }

    void secretsAreNotInTheFile()
    {
        test::TestEnv env;
        // Both values are distinctive enough that finding them in the file could not be chance.
        // They are set before the first call on the Db, because the seed rows are made from them
        // during the open.
        const QByteArray password = "Zq8#long-random-admin-password-4f1c9e7b2a";
        const QByteArray pin = "7305192";
        qputenv("SELVANE_ADMIN_PASSWORD", password);
        qputenv("SELVANE_RECOVERY_PIN", pin);
        test::Db db;
        db.getStoreProfile();
        const QString path = env.databasePath();
        // The connection is closed first so that the shell and the raw read below see a finished
        // file that no one holds open.
        DatabaseService::closeConnection();

#ifndef _WIN32 // the sqlite3 shell (support/linux_tools.h)
        QProcess dump;
        dump.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
        QVERIFY(dump.waitForFinished(20000));
        const QByteArray text = dump.readAllStandardOutput();
        // A whole dump or file is too long to print: these stay plain checks.
        QVERIFY(text.contains("CREATE TABLE"));
        // The two positive checks show that the dump really ran and holds a hash; on empty output
        // the two negative checks after them would pass without proving anything.
        QVERIFY(text.contains("$argon2id$"));
        QVERIFY(!text.contains(password));
        QVERIFY(!text.contains(pin));
#endif
        // The raw bytes are searched as well, since a dump shows only live rows while the file may
        // still hold leftovers in unused space.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.contains(password));
        QVERIFY(!bytes.contains(pin));
    }

    void durableSettingsOnEveryOpen()
    {
        test::TestEnv env;
        test::Db db;
        db.getCategories();
        // Switching a file to WAL needs it to itself, so the service must let go of it first.
        DatabaseService::closeConnection();
        // A file left in WAL mode by another program: the journal mode is a property of the file, so the
        // open must set it again rather than inherit it.
        {
            QSqlDatabase raw = rawConnection(env.databasePath(), QStringLiteral("raw"));
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            // An unfinished statement would keep the connection busy and get in the way of the
            // close.
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        // Unlike the journal mode, this setting belongs to the connection and is not stored in the
        // file, so it has to be read through the service's own connection.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    void failedOpenLeavesNothingAndRetries()
    {
        test::TestEnv env;
        // Unset after TestEnv is built and before the first call, as the setting is read when the
        // file is opened.
        qunsetenv("SELVANE_ADMIN_PASSWORD"); // the admin seed row cannot be made
        test::Db db;
        try {
            db.getCategories();
            QFAIL("the open should fail");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QLatin1String("SELVANE_ADMIN_PASSWORD"));
        }
        // One failed open gives exactly one log line, which names the missing setting but does not
        // leak the recovery PIN.
        QCOMPARE(env.logLines().size(), 1);
        QVERIFY_CONTAINS(env.logLines().first(), QLatin1String("SELVANE_ADMIN_PASSWORD"));
        QVERIFY_EXCLUDES(env.logLines().first(), QLatin1String(test::TestEnv::kRecoveryPin));

        {
            // Opening an absent file gives an empty database, so the zeros below accept both a
            // file that was rolled back and one that was never written.
            QSqlDatabase raw = rawConnection(env.databasePath(), QStringLiteral("raw"));
            QSqlQuery q(raw);
            q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            q.exec(QStringLiteral("PRAGMA user_version"));
            QVERIFY(q.next());
            // The stamp must be undone together with the tables: a file stamped without tables
            // does not get them on the next open, as otherVersionIsRestampedWithoutTables shows.
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));

        // No closeConnection() here: after a failed open the service has to try again by itself on
        // the next call.
        qputenv("SELVANE_ADMIN_PASSWORD", test::TestEnv::kAdminPassword);
        QCOMPARE(db.getCategories().size(), 3);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    void emptiedSeedTablesComeBackOnTheNextStart_data()
    {
        // Each row names a table to empty and the number of seed rows expected after the next
        // open.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::newRow("categories") << "categories" << 3;
        QTest::newRow("products") << "products" << 4;
        QTest::newRow("users") << "local_users" << 1;
        QTest::newRow("profile") << "store_profile" << 1;
    }
    void emptiedSeedTablesComeBackOnTheNextStart()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        test::TestEnv env;
        test::Db db;
        // A fourth category makes a needless reseed visible: when another table is emptied, the
        // count must stay at 3 + 1 = 4. When categories is the emptied table, this row goes too
        // and only the 3 seeds return.
        db.insertCategory({QStringLiteral("cat9"), QStringLiteral("Extra")});
        db.exec(QStringLiteral("DELETE FROM ") + table);
        QCOMPARE(count(db, table), 0);
        DatabaseService::closeConnection();
        QCOMPARE(count(db, table), rows);
        if (table != QLatin1String("categories"))
            QCOMPARE(count(db, QStringLiteral("categories")), 4); // untouched
        if (table == QLatin1String("store_profile")) {
            const auto profile = db.getStoreProfile();
            QCOMPARE(profile.receiptHeader, QStringLiteral("Terima Kasih"));
            // The PIN hash is part of the seeded profile, so the new row must again accept the PIN
            // from the settings.
            QVERIFY(db.verifyRecoveryPin(QLatin1String(test::TestEnv::kRecoveryPin)));
        }
    }

    void reseedWithoutSettingFailsClearly()
    {
        test::TestEnv env;
        test::Db db;
        db.exec(QStringLiteral("DELETE FROM store_profile"));
        // The order matters: the first open needs the PIN for its seeds, and only the reopen, with
        // the profile row gone, should miss it.
        DatabaseService::closeConnection();
        qunsetenv("SELVANE_RECOVERY_PIN");
        try {
            // Reading categories does not need the profile; it fails because seeding is part of
            // every open.
            db.getCategories();
            QFAIL("the open should fail");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QLatin1String("SELVANE_RECOVERY_PIN"));
        }
    }

    void otherVersionIsRestampedWithoutTables()
    {
        test::TestEnv env;
        {
            QSqlDatabase raw = rawConnection(env.databasePath(), QStringLiteral("raw"));
            QSqlQuery q(raw);
            // Any stamp other than 0 marks the file as already set up, although this one has no
            // tables at all.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 3")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        test::Db db;
        // Nothing is migrated: the tables the seeding needs are missing, and the error says so.
        QVERIFY_THROWS_EXCEPTION(Error, db.getCategories());
        {
            QSqlDatabase raw = rawConnection(env.databasePath(), QStringLiteral("raw"));
            QSqlQuery q(raw);
            q.exec(QStringLiteral("PRAGMA user_version"));
            QVERIFY(q.next());
            // The new stamp survives the failed seeding, unlike in
            // failedOpenLeavesNothingAndRetries, where a fresh file stays at 0.
            QCOMPARE(q.value(0).toInt(), 1);
            q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    void catalogueRowOrder()
    {
        test::TestEnv env;
        test::Db db;
        // Inserting an id that exists replaces the row and moves it to the end: cat1, cat2, cat3
        // becomes cat2, cat3, cat1.
        db.insertCategory({QStringLiteral("cat1"), QStringLiteral("Kopi")});
        auto cats = db.getCategories();
        QCOMPARE(cats.last().id, QStringLiteral("cat1"));
        QCOMPARE(cats.last().label, QStringLiteral("Kopi"));
        QCOMPARE(cats.first().id, QStringLiteral("cat2"));

        ProductModel p = db.getProducts().first();
        p.name = QStringLiteral("Kopi Susu Gula Aren");
        // An update, by contrast, keeps the row in its place; the insert of the same product below
        // sends it to the end.
        db.updateProduct(p);
        QCOMPARE(db.getProducts().first().name, QStringLiteral("Kopi Susu Gula Aren"));
        db.insertProduct(p);
        QCOMPARE(db.getProducts().last().id, QStringLiteral("prod1"));
        // Pins the stored JSON text itself: no spaces, a fixed key order, and the price with its
        // fraction even when it is a whole number.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT variants_json FROM products WHERE id = 'prod1'")).toString(),
            QStringLiteral(R"([{"id":"1","name":"Reguler","price":18000.0,"code":"KSA-REG"}])"));

        // Unknown ids are ignored by update and delete alike: nothing is thrown, and the product
        // count of 4 below shows that the update did not insert a row.
        ProductModel ghost;
        ghost.id = QStringLiteral("nope");
        db.updateProduct(ghost);
        db.deleteProduct(QStringLiteral("nope"));
        db.deleteCategory(QStringLiteral("cat2"));
        QCOMPARE(db.getProducts().size(), 4); // products of a deleted category stay
        QCOMPARE(db.getCategories().size(), 2);
    }

    void badCatalogueRowFailsWholeList()
    {
        test::TestEnv env;
        test::Db db;
        // The variant has a number where a text id belongs, and lacks its name and code. One such
        // row makes the whole list throw instead of being skipped.
        db.exec(
            QStringLiteral("INSERT INTO products VALUES ('bad', 'X', 'cat1', '[{\"id\":7,\"price\":1}]')"));
        QVERIFY_THROWS_EXCEPTION(Error, db.getProducts());
        db.exec(QStringLiteral("INSERT INTO categories VALUES ('c', NULL)"));
        QVERIFY_THROWS_EXCEPTION(Error, db.getCategories());
    }

    void referenceData()
    {
        test::TestEnv env;
        test::Db db;
        QVERIFY(db.getPaymentTypes().isEmpty());
        // The last column is the not-deleted flag, so of these two rows only Cash is listed.
        db.exec(QStringLiteral("INSERT INTO payment_types VALUES ('1', 'Cash', 1), ('2', 'Old', 0)"));
        const auto types = db.getPaymentTypes();
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().value(QStringLiteral("name")).toString(), QStringLiteral("Cash"));
        db.exec(QStringLiteral("INSERT INTO discounts VALUES ('3', 'Member', 12.5), ('4', NULL, NULL)"));
        const auto discounts = db.getDiscounts();
        QCOMPARE(discounts.size(), 2);
        QCOMPARE_EXACT(discounts.at(0).percentage, 12.5);
        // A NULL name is tolerated here and read as empty text, while a NULL category label fails
        // its list.
        QCOMPARE(discounts.at(1).name, QString());
        db.exec(QStringLiteral("INSERT INTO order_statuses VALUES ('4', 'Selesai')"));
        QCOMPARE(db.getOrderStatuses().first().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Selesai"));
    }

    void storeProfileRoundTripKeepsNullAndEmptyApart()
    {
        test::TestEnv env;
        test::Db db;
        db.exec(QStringLiteral("DELETE FROM store_profile"));
        // The row was deleted while the connection stayed open, so it is the read itself that puts
        // the default back, not a reopen.
        StoreProfileModel p = db.getStoreProfile(); // writes the default row
        QCOMPARE(count(db, QStringLiteral("store_profile")), 1);
        QCOMPARE(p.storeAddress, QStringLiteral("Jl. Raya No. 123"));
        // An empty literal is a set value and nullopt is none; the first must be stored as '' and
        // the second as NULL.
        p.logoPath = QStringLiteral("");
        p.selectedPrinterMac = std::nullopt;
        p.paperSize = 80;
        db.updateStoreProfile(p);
        QVERIFY(db.scalar(QStringLiteral("SELECT selected_printer_mac FROM store_profile")).isNull());
        QVERIFY(db.scalar(QStringLiteral("SELECT selected_printer_name FROM store_profile")).isNull());
        const QVariant logo = db.scalar(QStringLiteral("SELECT logo_path FROM store_profile"));
        QVERIFY(!logo.isNull());
        // A null QString equals an empty one, so this comparison alone could not tell them apart;
        // the isNull() check above does.
        QCOMPARE(logo.toString(), QString());
        const StoreProfileModel back = db.getStoreProfile();
        QVERIFY(back.logoPath.has_value());
        QCOMPARE(back.paperSize, 80);
        // The hash must come back as it was; hashing it again on update would lock the owner out.
        QCOMPARE(back.recoveryPin, p.recoveryPin);
        db.exec(QStringLiteral("UPDATE store_profile SET paper_size = '80'"));
        QCOMPARE(db.getStoreProfile().paperSize, 80);
        db.exec(QStringLiteral("UPDATE store_profile SET paper_size = NULL"));
        // A NULL paper size falls back to the default of 58.
        QCOMPARE(db.getStoreProfile().paperSize, 58);
    }

    void textFieldsNeverSetAreStoredAsEmptyText()
    {
        test::TestEnv env;
        test::Db db;
        // Default-constructed text fields hold null QStrings, which the SQL layer would bind as NULL.
        db.insertCategory({QStringLiteral("cat9"), QString()});
        ProductModel p;
        p.id = QStringLiteral("prod9");
        p.categoryId = QStringLiteral("cat9");
        db.insertProduct(p);
        QVERIFY(!db.scalar(QStringLiteral("SELECT label FROM categories WHERE id = 'cat9'")).isNull());
        QVERIFY(!db.scalar(QStringLiteral("SELECT name FROM products WHERE id = 'prod9'")).isNull());
        QCOMPARE(db.getCategories().size(), 4); // a NULL label would fail the whole list
        QCOMPARE(db.getProducts().last().name, QString());

        StoreProfileModel profile = db.getStoreProfile();
        profile.receiptFooter = QString();
        db.updateStoreProfile(profile);
        QVERIFY(!db.scalar(QStringLiteral("SELECT receipt_footer FROM store_profile")).isNull());
        QCOMPARE(db.getStoreProfile().receiptFooter, QString()); // not the default footer

        const qint64 id =
            db.addUser(QString(), QStringLiteral("pw"), QStringLiteral("kasir"), QStringLiteral("sari"));
        // The returned id picks out the new row, so the seeded admin cannot satisfy the check in
        // its place.
        QVERIFY(!db.scalar(QStringLiteral("SELECT name FROM local_users WHERE id = ?"), {id}).isNull());
    }

    void databaseErrorCarriesNoBoundValue()
    {
        test::TestEnv env;
        test::Db db;
        try {
            // The value travels as a bound parameter, so the error may quote the statement, table
            // name included, without revealing it.
            db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (?)"),
                    {QStringLiteral("secret-value-42")});
            QFAIL("should fail");
        } catch (const Error &e) {
            QVERIFY_CONTAINS(e.message(), QLatin1String("no_such_table"));
            QVERIFY_EXCLUDES(e.message(), QLatin1String("secret-value-42"));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
