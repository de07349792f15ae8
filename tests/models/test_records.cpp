/*
 * Checks how values become text and how rows and server answers become records: the JSON writer,
 * the price and percent texts, the fromMap, fromJson and fromLocalRow builders, and the error
 * text. Several tests are tables: a slot whose name ends in _data fills the rows, and Qt Test then
 * runs the slot of the same name once for each row, with QFETCH reading the columns by name. The
 * class has no fields, so a test builds what it needs itself. The tests that build a store profile
 * first set up a TestEnv, which stays alive until the test ends.
 */
#include "models/category_model.h"
#include "support/compare.h"
#include "models/discount_model.h"
#include "models/product_model.h"
#include "models/store_profile_model.h"
#include "models/user_model.h"
#include "support/test_env.h"
#include "utils/error.h"
#include "utils/formatters.h"
#include "utils/json_util.h"

#include <QTest>

using namespace selvane;

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A real is written with a decimal point even when it is whole, so 18000 gives "18000.0" and
    // reads back as a real, not as an integer.
    void realWriter_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 18000.0 << "18000.0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -2500.0 << "-2500.0";
        QTest::newRow("no exponent for a large sum") << 1e15 << "1000000000000000.0";
        // In binary, 0.1 + 0.2 is not the double nearest to 0.3. Written as "0.3" it would read
        // back as another number, so all 17 digits have to appear.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        // 15000.0 * 3 is exactly 45000, but 7.0 / 100 is already rounded, and the product carries
        // that error. The writer must keep it; formatPrice hides the same noise and gives "3.150".
        QTest::newRow("float order") << 15000.0 * 3 * (7.0 / 100) << "3150.0000000000005";
        QTest::newRow("small fraction") << 0.0001 << "0.0001";
        // 1e20 is above the largest 64-bit integer, about 1.8e19, so a writer that went through an
        // integer to avoid the exponent would fail here.
        QTest::newRow("largest money without exponent") << 1e20 << "100000000000000000000.0";
        QTest::newRow("many digits") << 123456789.123 << "123456789.123";
    }
    void realWriter()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(json::formatRealText(value), text);
    }

    // The compact writer: member order kept, no white space, reals by the real writer, strings escaped as
    // JSON requires (non-ASCII text as it stands, invalid UTF-8 replaced).
    void compactWriter_data()
    {
        QTest::addColumn<QByteArray>(
            "value"); // built from this JSON text, or a raw string when it starts with '!'
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("members in order") << QByteArray("{\"b\": 1, \"a\": [true, false, null], \"c\": {}}")
                                          << QByteArray("{\"b\":1,\"a\":[true,false,null],\"c\":{}}");
        // The last number is 2^64 - 1, which fits only an unsigned 64-bit integer. Passed through
        // a double it would come out as 18446744073709551616.
        QTest::newRow("integers") << QByteArray("[-7, 0, 18446744073709551615]")
                                  << QByteArray("[-7,0,18446744073709551615]");
        QTest::newRow("reals") << QByteArray("[15000.0, 0.5, 1e15]")
                               << QByteArray("[15000.0,0.5,1000000000000000.0]");
        // Without the C++ escapes the input is {"say \"hi\"": "a\\b\nc\t"}. The key holds quotes
        // too, so member names must be escaped just like values.
        QTest::newRow("quote, backslash and new line")
            << QByteArray("{\"say \\\"hi\\\"\": \"a\\\\b\\nc\\t\"}")
            << QByteArray("{\"say \\\"hi\\\"\":\"a\\\\b\\nc\\t\"}");
        QTest::newRow("control character") << QByteArray("[\"\\u0001\"]") << QByteArray("[\"\\u0001\"]");
        QTest::newRow("non-ASCII as it stands")
            << QByteArray("[\"Caf\xc3\xa9 \xe2\x98\x95\"]") << QByteArray("[\"Caf\xc3\xa9 \xe2\x98\x95\"]");
        QTest::newRow("plain text") << QByteArray("{\"note\":\"tanpa gula + es\"}")
                                    << QByteArray("{\"note\":\"tanpa gula + es\"}");
        // The byte 0xff cannot occur in UTF-8, so this value cannot come from parsed JSON and is
        // given as a raw string. The output holds EF BF BD, the replacement character U+FFFD, in
        // its place.
        QTest::newRow("invalid UTF-8 replaced") << QByteArray("!ab\xff") << QByteArray("\"ab\xef\xbf\xbd\"");
    }
    void compactWriter()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, text);
        // No JSON text can start with '!', so the mark cannot be confused with a row that is to be
        // parsed. mid(1) drops it, and the rest becomes a JSON string byte for byte.
        const Json json = value.startsWith('!') ? Json(value.mid(1).toStdString()) : json::parse(value);
        QCOMPARE(QByteArray::fromStdString(json::dumpCompact(json)), text);
    }

    // Prices use a dot between groups of three digits and a comma before the decimals. At most
    // three decimals are shown, without trailing zeros: 12.5 gives "12,5" and 1234.56789 gives
    // "1.234,568".
    void formatPrice_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("18000") << 18000.0 << "18.000";
        QTest::newRow("12.5") << 12.5 << "12,5";
        QTest::newRow("million") << 1200000.0 << "1.200.000";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("three decimals") << 0.01 << "0,01";
        QTest::newRow("rounded to three") << 1234.56789 << "1.234,568";
        QTest::newRow("negative") << -5000.0 << "-5.000";
        QTest::newRow("hundreds") << 999.0 << "999";
        QTest::newRow("float noise hidden") << 3150.0000000000005 << "3.150";
        QTest::newRow("negative with decimals") << -1234.5 << "-1.234,5";
        // At three decimals this rounds up to 1000000, one digit longer than the whole part it
        // started from. Rounding therefore has to come before the digits are grouped.
        QTest::newRow("rounding carries into the groups") << 999999.9996 << "1.000.000";
        // The sign has to follow the rounded value: -0.0004 is below zero but rounds to 0 and must
        // not show as "-0".
        QTest::newRow("negative that rounds to zero has no sign") << -0.0004 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("large") << 1e15 << "1.000.000.000.000.000";
    }
    void formatPrice()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Formatters::formatPrice(amount), text);
    }

    // Unlike a price, a percentage keeps one decimal when it is whole and uses a dot: 10 gives
    // "10.0".
    void formatPercent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("10") << 10.0 << "10.0";
        QTest::newRow("12.5") << 12.5 << "12.5";
        QTest::newRow("0") << 0.0 << "0.0";
    }
    void formatPercent()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Formatters::formatPercent(value), text);
    }

    // The comparison is on text, so the member order id, name, price, code is part of what is
    // kept, as is the lack of white space. The whole price 18000 comes out as 18000.0, as the real
    // writer does it.
    void variantsJsonIsCompactAndExact()
    {
        ProductModel p;
        p.variants = {{QStringLiteral("1"), QStringLiteral("Reguler"), 18000, QStringLiteral("KSA-REG")},
                      {QStringLiteral("2"), QStringLiteral("Reguler"), 12.5, QStringLiteral("ETM-REG")}};
        QCOMPARE(p.variantsJson(),
                 QStringLiteral(R"([{"id":"1","name":"Reguler","price":18000.0,"code":"KSA-REG"},)"
                                R"({"id":"2","name":"Reguler","price":12.5,"code":"ETM-REG"}])"));
        // A product without variants gives an empty array, not an empty text.
        QCOMPARE(ProductModel().variantsJson(), QStringLiteral("[]"));
    }

    // A null column means no variants. Other values must be a JSON array of objects with a text id
    // and a numeric price; name and code may be missing. Nothing is converted: the id 7 and the
    // price "5000" both fail.
    void productFromRow_data()
    {
        QTest::addColumn<QVariant>("variantsJson");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("defaultPrice");
        // This variant is valid and has a type but holds null, which is how Qt's SQL classes hand
        // over a NULL column. An invalid QVariant would be a different case.
        QTest::newRow("null is empty") << QVariant(QMetaType(QMetaType::QString)) << false << 0 << 0.0;
        QTest::newRow("id and integer price only")
            << QVariant(QStringLiteral(R"([{"id":"7","price":5000}])")) << false << 1 << 5000.0;
        QTest::newRow("seed form") << QVariant(QStringLiteral(
                                          R"([{"id":"1","name":"Reguler","price":18000,"code":"K"}])"))
                                   << false << 1 << 18000.0;
        QTest::newRow("numeric id") << QVariant(QStringLiteral(R"([{"id":7,"price":5000}])")) << true << 0
                                    << 0.0;
        QTest::newRow("not an array") << QVariant(QStringLiteral(R"({"id":"7"})")) << true << 0 << 0.0;
        QTest::newRow("array of non-objects") << QVariant(QStringLiteral("[1,2]")) << true << 0 << 0.0;
        QTest::newRow("not json") << QVariant(QStringLiteral("[{")) << true << 0 << 0.0;
        QTest::newRow("text price") << QVariant(QStringLiteral(R"([{"id":"1","price":"5000"}])")) << true << 0
                                    << 0.0;
    }
    void productFromRow()
    {
        QFETCH(QVariant, variantsJson);
        QFETCH(bool, fails);
        QFETCH(int, count);
        QFETCH(double, defaultPrice);
        const QVariantMap row = {{QStringLiteral("id"), QStringLiteral("p")},
                                 {QStringLiteral("name"), QStringLiteral("Kopi")},
                                 {QStringLiteral("categoryId"), QStringLiteral("cat1")},
                                 {QStringLiteral("variants_json"), variantsJson}};
        // For failing rows the count and the default price are only placeholders, so the test ends
        // before comparing them.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(Error, ProductModel::fromMap(row));
            return;
        }
        const ProductModel p = ProductModel::fromMap(row);
        QCOMPARE(p.variants.size(), count);
        QCOMPARE_EXACT(p.defaultPrice(), defaultPrice);
        // Of the rows that get this far, the id "7" belongs to the one without name and code,
        // which must read as empty texts. The count is checked first because first() must not be
        // called on an empty list.
        if (count == 1 && p.variants.first().id == QLatin1String("7")) {
            QVERIFY(p.variants.first().name.isEmpty());
            QVERIFY(p.variants.first().code.isEmpty());
        }
    }

    // A label has to be text that is present. Null is refused and not read as empty, and the
    // number 7 is refused and not turned into "7".
    void catalogueRowsMustBeText_data()
    {
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<bool>("fails");
        QTest::newRow("text") << QVariant(QStringLiteral("Minuman")) << false;
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << true;
        QTest::newRow("number") << QVariant(7) << true;
    }
    void catalogueRowsMustBeText()
    {
        QFETCH(QVariant, label);
        QFETCH(bool, fails);
        const QVariantMap row = {{QStringLiteral("id"), QStringLiteral("cat1")},
                                 {QStringLiteral("label"), label}};
        if (fails)
            QVERIFY_THROWS_EXCEPTION(Error, CategoryModel::fromMap(row));
        else
            QCOMPARE(CategoryModel::fromMap(row).label, label.toString());
    }

    // A missing id or percentage falls back to empty text or 0, and the integer 10 is accepted as
    // 10.0. An id that is there but is not text still fails, so the defaults cover absence, not
    // wrong types.
    void discountDefaults()
    {
        const DiscountModel d = DiscountModel::fromMap({{QStringLiteral("percentage"), 10}});
        QCOMPARE(d.id, QString());
        QCOMPARE_EXACT(d.percentage, 10.0);
        QCOMPARE_EXACT(DiscountModel::fromMap({}).percentage, 0.0);
        QVERIFY_THROWS_EXCEPTION(Error, DiscountModel::fromMap({{QStringLiteral("id"), 3}}));
    }

    // Only an integer or text holding one sets the paper size; the other rows fall back to 58
    // without an error. That includes the double 80.0, although its value is whole.
    void storeProfileFromMap_data()
    {
        QTest::addColumn<QVariant>("paperSize");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QVariant(80) << qint64(80);
        QTest::newRow("text 80") << QVariant(QStringLiteral("80")) << qint64(80);
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Int)) << qint64(58);
        QTest::newRow("missing") << QVariant() << qint64(58);
        QTest::newRow("garbage") << QVariant(QStringLiteral("wide")) << qint64(58);
        QTest::newRow("real text") << QVariant(80.0) << qint64(58);
    }
    void storeProfileFromMap()
    {
        test::TestEnv env;
        QFETCH(QVariant, paperSize);
        QFETCH(qint64, expected);
        QVariantMap row = {{QStringLiteral("store_name"), QStringLiteral("Kopi Kita")},
                           {QStringLiteral("logo_path"), QStringLiteral("")}};
        // An invalid variant stands for a row without the key, so the missing column is tried
        // apart from the null one.
        if (paperSize.isValid())
            row.insert(QStringLiteral("paper_size"), paperSize);
        const StoreProfileModel p = StoreProfileModel::fromMap(row);
        QCOMPARE(p.paperSize, expected);
        QCOMPARE(p.id, qint64(1));
        QCOMPARE(p.storeName, QStringLiteral("Kopi Kita"));
        QCOMPARE(p.receiptFooter, QStringLiteral("Barang yang dibeli tidak dapat ditukar"));
        QCOMPARE(p.themePreset, QStringLiteral("coffee"));
        // An empty logo stays empty text; a missing printer stays none.
        QVERIFY(p.logoPath.has_value() && p.logoPath->isEmpty());
        QVERIFY(!p.selectedPrinterMac.has_value());
        // The default PIN is the hash form, never the PIN itself.
        QVERIFY(p.recoveryPin.startsWith(QLatin1String("$argon2id$")));
        QVERIFY_EXCLUDES(p.recoveryPin, QLatin1String(test::TestEnv::kRecoveryPin));
    }

    // Only the theme changes in the copy, and the source keeps its own: p still says "coffee"
    // after c says "ocean". The printer and the logo are set beforehand so that a copy that
    // dropped either would differ.
    void storeProfileCopyWithKeepsOtherFields()
    {
        test::TestEnv env;
        StoreProfileModel p = StoreProfileModel::defaults();
        p.selectedPrinterMac = QStringLiteral("AA:BB");
        p.logoPath = QStringLiteral("store");
        const StoreProfileModel c = p.copyWith(QStringLiteral("ocean"));
        QCOMPARE(c.themePreset, QStringLiteral("ocean"));
        QCOMPARE(c.recoveryPin, p.recoveryPin);
        QCOMPARE(c.selectedPrinterMac, p.selectedPrinterMac);
        QCOMPARE(c.logoPath, p.logoPath);
        QCOMPARE(p.themePreset, QStringLiteral("coffee"));
    }

    // The server sends its fields with the prefix admin_ and no role here, so the role becomes
    // "kasir". The id must be text: "9" is taken, the number 9 is refused, and so is an answer
    // without the user name.
    void userFromServerJson()
    {
        const UserModel u = UserModel::fromJson(
            Json::parse(R"({"admin_id":"9","admin_name":"Sari","admin_username":"sari"})"));
        QCOMPARE(u.id, QStringLiteral("9"));
        QCOMPARE(u.name, QStringLiteral("Sari"));
        QCOMPARE(u.role, QStringLiteral("kasir"));
        QVERIFY_THROWS_EXCEPTION(Error, UserModel::fromJson(Json::parse(
                                            R"({"admin_id":9,"admin_name":"S","admin_username":"s"})")));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 UserModel::fromJson(Json::parse(R"({"admin_id":"9","admin_name":"S"})")));
    }

    // A local row is read less strictly than the server's answer: the integer id 3 becomes "3", a
    // null name takes the user name, and a null role becomes "kasir".
    void userFromLocalRow()
    {
        const UserModel u =
            UserModel::fromLocalRow({{QStringLiteral("id"), 3},
                                     {QStringLiteral("username"), QStringLiteral("budi")},
                                     {QStringLiteral("name"), QVariant(QMetaType(QMetaType::QString))},
                                     {QStringLiteral("role"), QVariant(QMetaType(QMetaType::QString))}});
        QCOMPARE(u.id, QStringLiteral("3"));
        QCOMPARE(u.name, QStringLiteral("budi"));
        QCOMPARE(u.role, QStringLiteral("kasir"));
    }

    // The error is made from the bare message and text() puts "Exception: " before it. errorText
    // and what() must give that same text, without a second prefix.
    void errorTextIsPrefixedOnce()
    {
        const Error e(QStringLiteral("Tidak dapat menghapus satu-satunya akun admin"));
        QCOMPARE(e.text(), QStringLiteral("Exception: Tidak dapat menghapus satu-satunya akun admin"));
        QCOMPARE(errorText(e), e.text());
        QCOMPARE(QString::fromUtf8(e.what()), e.text());
    }
};

// The tests need no window, so this main creates a QCoreApplication. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
