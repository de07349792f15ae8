// Pulls of order statuses, payment types and discounts.

#include "support/sync_fixture.h"
#include "support/compare.h"
#include "utils/error.h"

using namespace selvane;

namespace {
// Runs the pulls of three reference tables against a fake server and checks what ends up in the
// tables and in the log. A test creates a SyncEnv, which holds the database, the server and the
// log, usually seeds the tables through fillReferenceTables, sets the answers, and only then runs
// a pull. Pulls go through a separate database object, while results are read back through env.db,
// so both must see the same data. Tests that must prove nothing changed dump these tables before
// and after the pull and compare the dumps.
const QStringList kTables = {QStringLiteral("order_statuses"), QStringLiteral("payment_types"),
                             QStringLiteral("discounts")};

// Puts one row in each table. The ids 9, 7 and 5 occur neither in the built-in defaults nor in the
// server answers used below, so a dump shows at once whether the old row survived or was replaced.
void fillReferenceTables(test::Db &db)
{
    db.saveOrderStatuses(
        {{{QStringLiteral("id"), QStringLiteral("9")}, {QStringLiteral("name"), QStringLiteral("Lokal")}}});
    db.savePaymentTypes({{{QStringLiteral("id"), QStringLiteral("7")},
                          {QStringLiteral("name"), QStringLiteral("Voucher")},
                          {QStringLiteral("payment_type_NOT_DELETED"), 1}}});
    db.saveDiscounts({{QStringLiteral("5"), QStringLiteral("Lokal"), 7.5}});
}

// Awaits the pulls one after another, which fixes the log order the tests index into: discounts,
// payment types, statuses. An exception from one pull would end the coroutine and skip the rest,
// so log lines from all three also show that a failed download is not thrown.
QCoro::Task<> pullAll()
{
    // Lives in the coroutine's frame, so it stays valid across all three awaits.
    test::Db db;
    co_await db.syncDiscountsFromServer();
    co_await db.syncPaymentTypesFromServer();
    co_await db.syncStatusesFromServer();
}
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Each run builds
// its own SyncEnv, and the tests that do not seed rely on it starting with empty tables.
class TestSyncReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverDownEmptyTablesGetDefaults_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("connection refused") << true;
        QTest::newRow("no base address") << false;
    }
    // With nothing stored and no answer, each pull must write its built-in defaults and still
    // finish normally, whether the server refuses the connection or has no address at all.
    void serverDownEmptyTablesGetDefaults()
    {
        QFETCH(bool, configured);
        test::SyncEnv env;
        configured ? env.useDeadServer() : env.useNoServer();
        test::run(pullAll());

        // A dumped row joins its columns with a bar, each as type name and value. The comparison
        // therefore pins the stored type too: ids are text, the payment flag is an integer and the
        // percentage is a double.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("order_statuses")),
                 (QStringList{QStringLiteral("QString:1|QString:Baru"),
                              QStringLiteral("QString:2|QString:Diproses"),
                              QStringLiteral("QString:3|QString:Sudah siap"),
                              QStringLiteral("QString:4|QString:Selesai"),
                              QStringLiteral("QString:5|QString:Dibatalkan")}));
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("payment_types")),
                 (QStringList{QStringLiteral("QString:1|QString:Cash|qlonglong:1"),
                              QStringLiteral("QString:2|QString:QRIS Mandiri|qlonglong:1"),
                              QStringLiteral("QString:3|QString:EDC|qlonglong:1")}));
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("discounts")),
                 (QStringList{QStringLiteral("QString:1|QString:Happy Hour|double:20"),
                              QStringLiteral("QString:2|QString:Work Hour|double:10")}));

        QStringList lines = env.log();
        // Without an address, each pull logs one extra line, 11 in total. These are collected
        // first and removed afterwards, so the list is not modified while it is being looped over,
        // and the checks below then fit both rows.
        QStringList unreachable;
        if (!configured) {
            // The client's own line before each failure.
            for (const QString &l : lines)
                if (l.startsWith(QStringLiteral("No store server address configured")))
                    unreachable << l;
            QCOMPARE(unreachable.size(), 3);
            for (const QString &l : unreachable)
                lines.removeOne(l);
        }
        // Discounts log two lines, the failure and the completion. Payment types and statuses log
        // three, because they also announce the use of defaults: 2 + 3 + 3 = 8.
        QCOMPARE(lines.size(), 8);
        // Only the start is compared, as the text after the last colon is left open.
        QVERIFY(lines[0].startsWith(QStringLiteral(
            "Discount sync API failed, checking local data: Exception: Server unreachable: ")));
        QCOMPARE(lines[1], QStringLiteral("Discounts sync completed"));
        QVERIFY(lines[2].startsWith(QStringLiteral(
            "Payment types sync API failed, checking local data: Exception: Server unreachable: ")));
        QCOMPARE(lines[3], QStringLiteral("Using default payment types"));
        QCOMPARE(lines[4], QStringLiteral("Payment types sync completed"));
        QVERIFY(lines[5].startsWith(
            QStringLiteral("Status sync API failed, checking local data: Exception: Server unreachable: ")));
        QCOMPARE(lines[6], QStringLiteral("Using default status values"));
        QCOMPARE(lines[7], QStringLiteral("Status sync completed"));
    }

    // Every way of not getting a usable answer leaves filled tables exactly as they were.
    void failedAnswerKeepsFilledTables_data()
    {
        // Zero is no HTTP status here; it tells the test to use a dead server, and the row's body
        // and content type are then ignored.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // the error text after "checking local data: "; empty: any
        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("server down") << 0 << json << QByteArray() << QString();
        // The body is a valid empty array, which with status 200 would empty the discounts table.
        // Only the status can make this row fail.
        QTest::newRow("status 500") << 500 << json << QByteArray("[]")
                                    << QStringLiteral("Exception: Failed to load %1 from server");
        QTest::newRow("redirect") << 302 << json << QByteArray()
                                  << QStringLiteral("Exception: Failed to load %1 from server");
        // The byte 0xFF can never occur in UTF-8, so decoding fails before the JSON matters.
        QTest::newRow("bad utf-8") << 200 << json << QByteArray("[\"\xff\"]")
                                   << QStringLiteral("The response body is not valid UTF-8");
        // 0xE9 lies above 0x7F, the last US-ASCII code. The error names US-ASCII, which shows that
        // the charset in the content type selects the decoder.
        QTest::newRow("bad us-ascii")
            << 200 << QByteArray("application/json; charset=us-ascii") << QByteArray("[\"\xe9\"]")
            << QStringLiteral("The response body is not valid US-ASCII");
        QTest::newRow("not json") << 200 << json << QByteArray("<html>") << QString();
        // This is well-formed JSON, but none of the three pulls accepts an object at the top
        // level.
        QTest::newRow("object") << 200 << json << QByteArray("{\"a\":1}") << QString();
    }
    void failedAnswerKeepsFilledTables()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        test::SyncEnv env;
        fillReferenceTables(env.db);
        const QStringList before = test::dumpTables(env.db, kTables);
        if (status == 0) {
            env.useDeadServer();
        } else {
            fake::Response answer = fake::Response::json(body, status);
            // Replaces the content type with the row's own, so that its charset reaches the
            // client.
            answer.contentType = contentType;
            // The target is a path none of the pulls asks for, so a client that followed it would
            // send more than the three requests counted at the end.
            if (status == 302)
                answer.extraHeaders = {{"Location", "/api_get/getMenu"}};
            for (const char *path : {"/api_get/getStatus", "/api_get/getPaymentType", "/api_get/getDiscount"})
                env.server.setResponse(path, answer);
        }
        test::run(pullAll());
        QCOMPARE(test::dumpTables(env.db, kTables), before);

        const QStringList lines = env.log();
        // One failure line per pull and nothing else: a filled table gets neither defaults nor a
        // completion line.
        QCOMPARE(lines.size(), 3);
        const QStringList prefixes = {QStringLiteral("Discount sync API failed, checking local data: "),
                                      QStringLiteral("Payment types sync API failed, checking local data: "),
                                      QStringLiteral("Status sync API failed, checking local data: ")};
        // Same order as the prefixes and the log. The entry fills %1, so for i = 1 the expected
        // text is "Failed to load payment types from server" after "Exception: ".
        const QStringList what = {QStringLiteral("discounts"), QStringLiteral("payment types"),
                                  QStringLiteral("statuses")};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(lines[i].startsWith(prefixes[i]), qPrintable(lines[i]));
            const QString error = lines[i].mid(prefixes[i].size());
            // arg is called only when the reason has a placeholder, since Qt warns about a missing
            // one. Rows without a reason but with a status only require that the error lacks the
            // "Exception: " prefix; for the dead server the error is not checked here.
            if (!reason.isEmpty())
                QCOMPARE(error, reason.contains(u'%') ? reason.arg(what[i]) : reason);
            else if (status != 0)
                QVERIFY2(!error.startsWith(QStringLiteral("Exception: ")), qPrintable(error));
        }
        // A redirect is answered once, never followed.
        if (status == 302)
            QCOMPARE(env.server.requests().size(), 3);
    }

    // A good answer replaces the whole table, so the seeded rows must be gone. The answers mix
    // strings, numbers, nulls and missing fields to pin how each is converted.
    void successReplacesTables()
    {
        test::SyncEnv env;
        fillReferenceTables(env.db);
        // The number 3 is stored as the text "3", and a missing or null field becomes an empty
        // string rather than causing the row to be rejected.
        env.server.setStatusesJson(
            R"([{"status_ID":3,"status_NAME":"Siap"},{"status_ID":"1"},{"status_NAME":null}])");
        // Only the number 0 and the text "0" are stored as 0. A missing flag, "ya" and "1e300" all
        // end up as 1, so an unclear flag leaves the type on offer.
        env.server.setPaymentTypesJson(
            R"([{"payment_type_ID":1,"payment_type_NAME":"Cash","payment_type_NOT_DELETED":"1"},)"
            R"({"payment_type_ID":"2","payment_type_NAME":"QRIS","payment_type_NOT_DELETED":0},)"
            R"({"payment_type_ID":"3","payment_type_NAME":"EDC","payment_type_NOT_DELETED":"0"},)"
            R"({"payment_type_ID":"4","payment_type_NAME":"Transfer"},)"
            R"({"payment_type_ID":"5","payment_type_NAME":"Kartu","payment_type_NOT_DELETED":"ya"},)"
            R"({"payment_type_ID":"6","payment_type_NAME":"Debit","payment_type_NOT_DELETED":"1e300"}])");
        // The bare 7 is skipped, leaving four rows from five elements. Percentages may be text or
        // number, and both "dua" and a missing value become 0.
        env.server.setDiscountsJson(
            R"([{"discount_percentage_ID":"1","discount_percentage_NAME":"Setengah","discount_percentage_PERCENT":"12.5"},)"
            R"(7,{"discount_percentage_ID":2,"discount_percentage_NAME":"Angka","discount_percentage_PERCENT":20},)"
            R"({"discount_percentage_ID":"3","discount_percentage_NAME":"Rusak","discount_percentage_PERCENT":"dua"},)"
            R"({"discount_percentage_ID":"4"}])");
        test::run(pullAll());

        QCOMPARE(test::dumpTable(env.db, QStringLiteral("order_statuses")),
                 (QStringList{QStringLiteral("QString:3|QString:Siap"), QStringLiteral("QString:1|QString:"),
                              QStringLiteral("QString:|QString:")}));
        // A type the server flags 0 is kept with 0, so the checkout no longer offers it.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("payment_types")),
                 (QStringList{QStringLiteral("QString:1|QString:Cash|qlonglong:1"),
                              QStringLiteral("QString:2|QString:QRIS|qlonglong:0"),
                              QStringLiteral("QString:3|QString:EDC|qlonglong:0"),
                              QStringLiteral("QString:4|QString:Transfer|qlonglong:1"),
                              QStringLiteral("QString:5|QString:Kartu|qlonglong:1"),
                              QStringLiteral("QString:6|QString:Debit|qlonglong:1")}));
        // Six rows are stored, but the two flagged 0 are left out here, which gives 4.
        QCOMPARE(env.db.getPaymentTypes().size(), 4);
        const QList<DiscountModel> discounts = env.db.getDiscounts();
        QCOMPARE(discounts.size(), 4);
        QCOMPARE(discounts[0].id, QStringLiteral("1"));
        // QCOMPARE compares doubles with a tolerance. The values used here have exact binary
        // forms, so an exact comparison is sound.
        QCOMPARE_EXACT(discounts[0].percentage, 12.5);
        QCOMPARE(discounts[1].id, QStringLiteral("2"));
        QCOMPARE_EXACT(discounts[1].percentage, 20.0);
        QCOMPARE_EXACT(discounts[2].percentage, 0.0);
        QCOMPARE(discounts[3].name, QStringLiteral(""));
        QCOMPARE_EXACT(discounts[3].percentage, 0.0);
        QCOMPARE(env.log(), (QStringList{QStringLiteral("Discounts sync completed"),
                                         QStringLiteral("Payment types sync completed"),
                                         QStringLiteral("Status sync completed")}));
    }

    // One element that is not an object rejects the entire answer for statuses and payment types,
    // even though the element before it is valid. Discounts differ: they skip such elements.
    void statusElementNotAnObjectFailsTheWholeAnswer()
    {
        test::SyncEnv env;
        fillReferenceTables(env.db);
        const QStringList before = test::dumpTables(env.db, kTables);
        env.server.setStatusesJson(R"([{"status_ID":"1","status_NAME":"Baru"},"2"])");
        env.server.setPaymentTypesJson(R"([{"payment_type_ID":"1","payment_type_NAME":"Cash"},null])");
        // The temporary service lives until the end of the full expression, so it outlasts the
        // run. Keeping the task in a variable and running it in a later statement would leave it
        // with a destroyed service.
        test::run(DatabaseService().syncStatusesFromServer());
        test::run(DatabaseService().syncPaymentTypesFromServer());
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        QCOMPARE(env.log(),
                 (QStringList{QStringLiteral("Status sync API failed, checking local data: A status in the "
                                             "answer is not a JSON object"),
                              QStringLiteral("Payment types sync API failed, checking local data: A payment "
                                             "type in the answer is not a JSON object")}));
    }

    void discountAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("log");
        const QStringList filled = {QStringLiteral("QString:5|QString:Lokal|double:7.5")};
        QTest::newRow("null changes nothing, logs nothing") << QByteArray("null") << filled << QStringList();
        // All three elements are skipped, yet the answer still counts as a success with zero rows,
        // so the seeded discount is deleted.
        QTest::newRow("no objects empties the table")
            << QByteArray("[1,\"x\",null]") << QStringList()
            << QStringList{QStringLiteral("Discounts sync completed")};
        QTest::newRow("empty array empties the table")
            << QByteArray("[]") << QStringList() << QStringList{QStringLiteral("Discounts sync completed")};
        // A top-level value that is neither array nor null is treated as a failed download: the
        // row stays and the reason is logged.
        QTest::newRow("a string is the wrong shape")
            << QByteArray("\"none\"") << filled
            << QStringList{QStringLiteral("Discount sync API failed, checking local data: The discounts "
                                          "answer is neither a JSON array nor null")};
    }
    void discountAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, log);
        test::SyncEnv env;
        fillReferenceTables(env.db);
        env.server.setDiscountsJson(body);
        test::run(DatabaseService().syncDiscountsFromServer());
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("discounts")), rows);
        QCOMPARE(env.log(), log);
    }

    void duplicateIdsRollBackAndReachTheCaller_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("statuses") << 0;
        QTest::newRow("payment types") << 1;
        QTest::newRow("discounts") << 2;
    }
    // A failure while storing, unlike a failed download, must be thrown to the caller, with the
    // tables restored and nothing logged.
    void duplicateIdsRollBackAndReachTheCaller()
    {
        QFETCH(int, which);
        test::SyncEnv env;
        fillReferenceTables(env.db);
        const QStringList before = test::dumpTables(env.db, kTables);
        // The text "1" and the number 1 become the same stored id, so the second row clashes with
        // the first.
        env.server.setStatusesJson(
            R"([{"status_ID":"1","status_NAME":"A"},{"status_ID":1,"status_NAME":"B"}])");
        env.server.setPaymentTypesJson(R"([{"payment_type_ID":"1"},{"payment_type_ID":"1"}])");
        env.server.setDiscountsJson(R"([{"discount_percentage_ID":"1"},{"discount_percentage_ID":"1"}])");
        test::Db db;
        // Only the chosen branch is evaluated, so one pull starts even though all three answers
        // contain duplicates. The database object is declared before the task and therefore
        // outlives it.
        QCoro::Task<> task = which == 0   ? db.syncStatusesFromServer()
                             : which == 1 ? db.syncPaymentTypesFromServer()
                                          : db.syncDiscountsFromServer();
        try {
            test::run(std::move(task));
            QFAIL("a storing failure must reach the caller");
        } catch (const Error &e) {
            // Checks that the error comes from the uniqueness constraint and not from some earlier
            // step.
            QVERIFY2(e.message().contains(QStringLiteral("UNIQUE")), qPrintable(e.message()));
        }
        // The seeded rows must be back, so both the removal of old rows and the first insert have
        // to be undone.
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        QVERIFY(env.log().isEmpty());
    }

    // The table holds one row, but its flag is 0, so no type is on offer and the fallback writes
    // the defaults. In failedAnswerKeepsFilledTables the same row with flag 1 is enough to prevent
    // that.
    void allTypesWithdrawnCountsAsEmptyOnFallback()
    {
        test::SyncEnv env;
        env.db.savePaymentTypes({{{QStringLiteral("id"), QStringLiteral("7")},
                                  {QStringLiteral("name"), QStringLiteral("Voucher")},
                                  {QStringLiteral("payment_type_NOT_DELETED"), 0}}});
        env.useDeadServer();
        test::run(DatabaseService().syncPaymentTypesFromServer());
        QCOMPARE(env.db.getPaymentTypes().size(), 3);
        // Skips the first line, the download failure, whose wording is checked in the tests above.
        QCOMPARE(env.log().mid(1), (QStringList{QStringLiteral("Using default payment types"),
                                                QStringLiteral("Payment types sync completed")}));
    }
};

// Runs the tests with a core application and no GUI. The moc include below is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncReference)
#include "test_sync_reference.moc"
