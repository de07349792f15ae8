// The menu pull.

#include "support/sync_fixture.h"
#include "support/compare.h"

using namespace selvane;

namespace {
// The tests that expect an unchanged menu dump both tables before and after the pull, so a change
// to either one alone is noticed.
const QStringList kTables = {QStringLiteral("categories"), QStringLiteral("products")};

// Flattens each product to "id|name|category id|variants as JSON". Comparing one list thus covers
// the order of products and variants as well as ids, prices and codes.
QStringList productTexts(test::Db &db)
{
    QStringList out;
    for (const ProductModel &p : db.getProducts())
        out << (p.id + u'|' + p.name + u'|' + p.categoryId + u'|' + p.variantsJson());
    return out;
}

QStringList categoryTexts(test::Db &db)
{
    QStringList out;
    for (const CategoryModel &c : db.getCategories())
        out << (c.id + u'|' + c.label);
    return out;
}
} // namespace

// Each test starts from the local menu that SyncEnv provides, lets syncMenuFromServer run to its
// end and judges it by the tables and the log. Failures of the pull show up as log lines here, not
// as exceptions.
class TestSyncMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverMenuReplacesLocalMenu()
    {
        test::SyncEnv env;
        // Items "c" (no entries) and "e" (not an object) are dropped, as is the entry "x". Item
        // "b" has no menu_ID, so its key becomes the id, and its category comes from entry "0". A
        // variant's id is the pricelist id, 40 for the first item, and not variant_ID 9. Item "f"
        // names no category and so adds none.
        env.server.setMenuJson(R"({
            "a": {"menu_ID": 11, "menu_NAME": "Kue Lapis",
                  "0": {"category_ID": 3, "category_NAME": "Kue", "menu_pricelist_ID": 40, "menu_pricelist_PRICE": "8.500",
                        "variant_ID": "9", "variant_NAME": "Potong", "variant_CODE": "KL-P"}},
            "b": {"menu_NAME": "Teh",
                  "0": {"category_ID": "7", "category_NAME": "Minum", "menu_pricelist_PRICE": 15000},
                  "x": "not an entry",
                  "1": {"menu_pricelist_ID": "71", "menu_pricelist_PRICE": 15000.0, "variant_NAME": null},
                  "2": {"menu_pricelist_ID": "72", "menu_pricelist_PRICE": 15.5, "variant_CODE": 5},
                  "3": {"menu_pricelist_ID": "73", "menu_pricelist_PRICE": "1,000"},
                  "4": {"menu_pricelist_ID": "74"}},
            "c": {"menu_ID": "12", "menu_NAME": "Tanpa varian"},
            "d": {"menu_ID": "13", "menu_NAME": null,
                  "0": {"category_ID": 3, "category_NAME": "Kue Basah", "menu_pricelist_ID": "80", "menu_pricelist_PRICE": "12.000"}},
            "e": "skipped",
            "f": {"menu_ID": "14", "menu_NAME": "Tanpa kategori", "0": {"menu_pricelist_ID": "90", "menu_pricelist_PRICE": "0"}}
        })");
        test::run(DatabaseService().syncMenuFromServer());

        // Category 3 keeps its first place and takes its last name.
        QCOMPARE(categoryTexts(env.db),
                 (QStringList{QStringLiteral("3|Kue Basah"), QStringLiteral("7|Minum")}));
        // Products keep the order of the answer. "8.500" is stored as 8500 because dots in text
        // group thousands, "1,000" and a missing price become 0, the numeric code 5 becomes the
        // text "5", and a null or absent name becomes "Unknown" for a product or "Default" for a
        // variant.
        QCOMPARE(
            productTexts(env.db),
            (QStringList{
                QStringLiteral(
                    R"(11|Kue Lapis|3|[{"id":"40","name":"Potong","price":8500.0,"code":"KL-P"}])"),
                QStringLiteral(R"(b|Teh|7|[{"id":"","name":"Default","price":15000.0,"code":""},)"
                               R"({"id":"71","name":"Default","price":15000.0,"code":""},)"
                               R"({"id":"72","name":"Default","price":15.5,"code":"5"},)"
                               R"({"id":"73","name":"Default","price":0.0,"code":""},)"
                               R"({"id":"74","name":"Default","price":0.0,"code":""}])"),
                QStringLiteral(R"(13|Unknown|3|[{"id":"80","name":"Default","price":12000.0,"code":""}])"),
                QStringLiteral(
                    R"(14|Tanpa kategori||[{"id":"90","name":"Default","price":0.0,"code":""}])")}));
        QCOMPARE(env.log(), QStringList{QStringLiteral("Menu sync completed successfully")});
    }

    // The kind of JSON value decides. Text loses its dots before it is read, so "1.250.000" gives
    // 1250000, and text that still is no number, such as "15,000", gives 0. A JSON number is taken
    // as it stands, so 15.5 stays 15.5; null and booleans give 0.
    void priceRule_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<double>("expected");
        QTest::newRow("text with thousands dots") << QByteArray("\"15.000\"") << 15000.0;
        QTest::newRow("text, several dots") << QByteArray("\"1.250.000\"") << 1250000.0;
        QTest::newRow("text with a comma") << QByteArray("\"15,000\"") << 0.0;
        QTest::newRow("text, not a number") << QByteArray("\"gratis\"") << 0.0;
        QTest::newRow("whole JSON number") << QByteArray("15000") << 15000.0;
        QTest::newRow("JSON real, whole") << QByteArray("15000.0") << 15000.0;
        QTest::newRow("JSON real") << QByteArray("15.5") << 15.5;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("boolean") << QByteArray("true") << 0.0;
    }
    void priceRule()
    {
        QFETCH(QByteArray, price);
        QFETCH(double, expected);
        // QCOMPARE accepts doubles that are merely close, so the exact form is used to pin the
        // value.
        QCOMPARE_EXACT(DatabaseService::menuPrice(json::parse(price)), expected);
    }

    void malformedMenuStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("menu");
        QTest::addColumn<QString>("error");
        QTest::newRow("menu_NAME a number")
            << QByteArray(
                   R"({"1":{"menu_NAME":5,"0":{"menu_pricelist_ID":"1","menu_pricelist_PRICE":"1.000"}}})")
            << QStringLiteral("Menu sync failed: menu_NAME of menu item 1 is not a JSON string");
        QTest::newRow("category_NAME a number")
            << QByteArray(
                   R"({"1":{"menu_NAME":"A","0":{"category_ID":"1","category_NAME":2,"menu_pricelist_PRICE":"1"}}})")
            << QStringLiteral("Menu sync failed: category_NAME of menu item 1 is not a JSON string");
        // The text "5" and the number 5 become the same product id. The second insert fails when
        // the first item is already in, so this row shows that the whole replacement is rolled
        // back.
        QTest::newRow("duplicate item ids")
            << QByteArray(R"({"1":{"menu_ID":"5","menu_NAME":"A","0":{"menu_pricelist_PRICE":"1"}},)"
                          R"("2":{"menu_ID":5,"menu_NAME":"B","0":{"menu_pricelist_PRICE":"1"}}})")
            << QStringLiteral(
                   "Menu sync failed: Exception: UNIQUE constraint failed: products.id Unable to fetch row");
    }
    void malformedMenuStoresNothing()
    {
        QFETCH(QByteArray, menu);
        QFETCH(QString, error);
        test::SyncEnv env;
        const QStringList before = test::dumpTables(env.db, kTables);
        env.server.setMenuJson(menu);
        test::run(DatabaseService().syncMenuFromServer());
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        // The error is the only entry. A malformed menu neither falls back to local data nor
        // reports completion, unlike the failed pulls tested next.
        QCOMPARE(env.log(), QStringList{error});
    }

    // Status 0 stands for a server that refuses connections; the other values are sent as real
    // HTTP statuses.
    void failedPullKeepsLocalMenu_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server down") << 0 << QByteArray()
                                     << QStringLiteral("Exception: Server unreachable: Connection refused");
        // The body "{}" would be an acceptable menu object, so the status alone makes this row
        // fail.
        QTest::newRow("status 404") << 404 << QByteArray("{}")
                                    << QStringLiteral("Exception: Failed to load menu from server");
        QTest::newRow("array") << 200 << QByteArray("[]")
                               << QStringLiteral("The menu answer is neither a JSON object nor null");
        // C3 announces a second byte, but a quote follows it, so decoding fails before any JSON is
        // parsed.
        QTest::newRow("bad utf-8") << 200 << QByteArray("{\"\xc3\"}")
                                   << QStringLiteral("The response body is not valid UTF-8");
    }
    void failedPullKeepsLocalMenu()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        test::SyncEnv env;
        // A category that exists only locally: losing it would show that the failed pull had
        // replaced the menu. While categories are present the built-in menu stays out too.
        env.db.insertCategory({QStringLiteral("cat9"), QStringLiteral("Edit lokal")});
        const QStringList before = test::dumpTables(env.db, kTables);
        if (status == 0)
            env.useDeadServer();
        else
            env.server.setResponse("/api_get/getMenu", fake::Response::json(body, status));
        test::run(DatabaseService().syncMenuFromServer());
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        // Falling back to local data counts as a finished sync, so the completion message follows
        // the failure.
        QCOMPARE(env.log(),
                 (QStringList{QStringLiteral("Menu sync API failed, checking local data: ") + reason,
                              QStringLiteral("Menu sync completed successfully")}));
    }

    void nullAnswerChangesNothing()
    {
        test::SyncEnv env;
        const QStringList before = test::dumpTables(env.db, kTables);
        // Null is a valid answer meaning no change: unlike an array it logs no failure, and unlike
        // an object without usable items it empties nothing.
        env.server.setMenuJson("null");
        test::run(DatabaseService().syncMenuFromServer());
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        QCOMPARE(env.log(), QStringList{QStringLiteral("Menu sync completed successfully")});
    }

    void noUsableItemsEmptiesBothTables()
    {
        test::SyncEnv env;
        // The answer is a proper object, but one item has no entries and the other is a number.
        // The local menu is still replaced, here by nothing.
        env.server.setMenuJson(R"({"1":{"menu_NAME":"Tanpa entri"},"2":7})");
        test::run(DatabaseService().syncMenuFromServer());
        QVERIFY(env.db.getCategories().isEmpty());
        QVERIFY(env.db.getProducts().isEmpty());
        QCOMPARE(env.log(), QStringList{QStringLiteral("Menu sync completed successfully")});
    }

    void builtInMenuWhenServerDownAndNoCategories()
    {
        test::SyncEnv env;
        // The fallback looks at the categories alone. The product inserted next shows that
        // leftover products do not hold back the built-in menu, and its absence from the names
        // below shows that they are replaced.
        env.db.exec(QStringLiteral("DELETE FROM categories"));
        env.db.insertProduct({QStringLiteral("p1"), QStringLiteral("Lokal"), QStringLiteral("x"), {}});
        env.useDeadServer();
        test::run(DatabaseService().syncMenuFromServer());

        QCOMPARE(categoryTexts(env.db),
                 (QStringList{QStringLiteral("1|Coffee"), QStringLiteral("2|Non-Coffee")}));
        const QList<ProductModel> products = env.db.getProducts();
        QCOMPARE(products.size(), 10);
        qsizetype variants = 0;
        QStringList names;
        for (const ProductModel &p : products) {
            variants += p.variants.size();
            names << p.name;
        }
        QCOMPARE(variants, 24);
        QCOMPARE(names, (QStringList{QStringLiteral("Cappuccino"), QStringLiteral("Espresso"),
                                     QStringLiteral("Cafe Latte"), QStringLiteral("Mocha"),
                                     QStringLiteral("Americano"), QStringLiteral("Matcha Latte"),
                                     QStringLiteral("Lemon Tea"), QStringLiteral("Chocolate Milk"),
                                     QStringLiteral("Croissant"), QStringLiteral("Blueberry Muffin")}));
        // The variant ids run 15, 14, 13, so this also pins that variants keep their given order
        // and are not sorted by id.
        QCOMPARE(productTexts(env.db).at(4),
                 QStringLiteral(R"(5|Americano|1|[{"id":"15","name":"Hot","price":12000.0,"code":"H"},)"
                                R"({"id":"14","name":"Cold/Reguler","price":12000.0,"code":"C/R"},)"
                                R"({"id":"13","name":"Cold/Large","price":15000.0,"code":"C/L"}])"));
        QCOMPARE(productTexts(env.db).at(9),
                 QStringLiteral(
                     R"(10|Blueberry Muffin|2|[{"id":"26","name":"Snack","price":16000.0,"code":"SNC"}])"));
        QCOMPARE(env.log(),
                 (QStringList{QStringLiteral("Menu sync API failed, checking local data: Exception: Server "
                                             "unreachable: Connection refused"),
                              QStringLiteral("Menu sync completed successfully")}));
    }
};

QTEST_GUILESS_MAIN(TestSyncMenu)
#include "test_sync_menu.moc"
