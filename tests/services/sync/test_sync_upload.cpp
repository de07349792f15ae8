// The upload of pending transactions.

#include "services/cart_service.h"
#include "services/database/order_store.h"
#include "support/saved_orders.h"
#include "services/fire_and_forget.h"
#include "support/sync_fixture.h"
#include "utils/dates.h"
#include "utils/error.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace selvane;

namespace {
const QString kSeparator = QString(49, u'-');
const QByteArray kSuccess = R"({"status":"success"})";

QStringList codesReceived(const fake::FakeStoreServer &server)
{
    QStringList codes;
    for (const fake::Request &r : server.postRequests("save_transaction")) {
        const Json data = json::parse(r.formValue(QStringLiteral("transaction_data")).toUtf8());
        codes << json::scalarText(data.at("transaction").at("transaction_CODE"));
    }
    return codes;
}

// The three lines logged for every transaction once an answer arrived.
QStringList header(qint64 id, const QString &payloadText)
{
    return {QStringLiteral("--- Syncing Transaction %1 to Server ---").arg(id),
            QStringLiteral("Payload: ") + payloadText, kSeparator};
}

// Runs a statement on a connection of its own to the till's file, as another program would.
void execElsewhere(const QString &statement)
{
    const QString name = QStringLiteral("elsewhere");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(DatabaseService::databasePath());
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString payloadLine(test::Db &db, qint64 id)
{
    return json::dumpCompactText(
        Json{{"post", "save_transaction"}, {"transaction_data", db.transactionPayload(id)}});
}
} // namespace

class TestSyncUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingPendingSendsNothing()
    {
        test::SyncEnv env;
        test::addTransaction(env.db, {QStringLiteral("HI0001"),
                                      1000,
                                      4,
                                      {},
                                      QStringLiteral("A"),
                                      QStringLiteral("2025-03-07T10:00:00.000"),
                                      1});
        test::run(DatabaseService().syncOrdersToServer());
        QVERIFY(env.server.requests().isEmpty());
        QVERIFY(env.log().isEmpty());
    }

    void payloadInColumnOrderWithStoredKinds()
    {
        test::SyncEnv env;
        const qint64 id = test::addTransaction(env.db, {QStringLiteral("HI0703123456"), 25000.0, 4,
                                                        QString::fromUtf8("A+B & C=D 100% caf\xC3\xA9")});
        test::addLine(env.db, id, 1, 18000.0);
        test::addLine(env.db, id, 2, 12.5, 0); // a deleted line goes all the same
        test::addPayment(env.db, id, 1, 25000.0);
        const qint64 held =
            test::addTransaction(env.db, {QStringLiteral("HOLD0703000001"), 5000.0, 2, {}, {}});
        test::addLine(env.db, held, 3, 5000.0);
        test::run(DatabaseService().syncOrdersToServer());

        const QList<fake::Request> received = env.server.postRequests("save_transaction");
        QCOMPARE(received.size(), 2);
        // Two fields, in this order.
        QCOMPARE(received[0].form.size(), 2);
        QCOMPARE(received[0].form[0].first, QStringLiteral("post"));
        QCOMPARE(received[0].form[1].first, QStringLiteral("transaction_data"));
        const QString expected = QString::fromUtf8(
            R"({"transaction":{"transaction_ID":1,"transaction_CUSTOMER_NAME":"Budi","transaction_DATE":"2025-03-07T10:00:00.000",)"
            R"("transaction_admin_ID":1,"transaction_admin_name":"Administrator","transaction_DATE_CREATED":"2025-03-07T10:00:00.000",)"
            R"("transaction_DATE_MODIFIED":"2025-03-07T10:00:00.000","transaction_NOT_DELETED":1,"transaction_VOID_FLAG":0,)"
            R"("transaction_GRAND_TOTAL":25000.0,"transaction_discount_percentage_ID":0,"is_synced":0,)"
            "\"transaction_NOTE\":\"A+B & C=D 100% caf\xC3\xA9\","
            R"("transaction_CODE":"HI0703123456","transaction_status_ID":4},)"
            R"("items":[{"transaction_menu_order_ID":1,"transaction_menu_order_transaction_ID":1,"transaction_menu_order_pricelist_ID":1,)"
            R"("transaction_menu_order_PRICE":18000.0,"transaction_menu_order_DATE_CREATED":"2025-03-07T10:00:00.000",)"
            R"("transaction_menu_order_NOT_DELETED":1,"transaction_menu_order_admin_ID":1,"transaction_menu_order_DISCOUNT":0.0,)"
            R"("transaction_menu_order_discount_ID":0},)"
            R"({"transaction_menu_order_ID":2,"transaction_menu_order_transaction_ID":1,"transaction_menu_order_pricelist_ID":2,)"
            R"("transaction_menu_order_PRICE":12.5,"transaction_menu_order_DATE_CREATED":"2025-03-07T10:00:00.000",)"
            R"("transaction_menu_order_NOT_DELETED":0,"transaction_menu_order_admin_ID":1,"transaction_menu_order_DISCOUNT":0.0,)"
            R"("transaction_menu_order_discount_ID":0}],)"
            R"("payments":[{"transaction_payment_ID":1,"transaction_payment_payment_type_ID":1,"transaction_payment_transaction_ID":1,)"
            R"("transaction_payment_NOMINAL":25000.0,"transaction_payment_DATE_CREATED":"2025-03-07T10:00:00.000",)"
            R"("transaction_payment_NOT_DELETED":1,"is_synced":0}]})");
        // The note with "+", "&", "=", "%" and a non-ASCII letter reaches a standard form decoder intact.
        QCOMPARE(received[0].formValue(QStringLiteral("transaction_data")), expected);
        QCOMPARE(received[0].formValue(QStringLiteral("post")), QStringLiteral("save_transaction"));
        // A held order without payments goes with an empty array, its customer name as null.
        const Json heldData = json::parse(received[1].formValue(QStringLiteral("transaction_data")).toUtf8());
        QCOMPARE(json::dumpCompactText(heldData.at("payments")), QStringLiteral("[]"));
        QVERIFY(heldData.at("transaction").at("transaction_CUSTOMER_NAME").is_null());

        QStringList log =
            header(id, QStringLiteral(R"({"post":"save_transaction","transaction_data":)") + expected + u'}');
        log << QStringLiteral("Transaction 1 synced successfully.")
            << QStringLiteral("Raw response body from server: \"") + QString::fromLatin1(kSuccess) + u'"';
        QCOMPARE(env.log().mid(0, 5), log);
        QCOMPARE(env.log().size(), 10);
        QCOMPARE(test::syncedFlag(env.db, id).toInt(), 1);
        QCOMPARE(test::syncedFlag(env.db, held).toInt(), 1);
        // Lines and payments keep their own flag.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT is_synced FROM cafe_transaction_payment")).toInt(), 0);
    }

    // Values the till never writes but another program may leave in the file go out exactly as Qt SQL reads
    // them: text that is not UTF-8 (an overlong zero, a lone surrogate, a cut sequence) with the same
    // replacements, bytes, quotes and control characters, a number where text belongs.
    void storedValuesGoAsQtSqlReadsThem_data()
    {
        QTest::addColumn<QString>("note"); // an SQL expression
        QTest::newRow("text that is not UTF-8") << QStringLiteral("CAST(X'41C080EDA08042FF43E282' AS TEXT)");
        QTest::newRow("bytes") << QStringLiteral("X'00415AC3A9'");
        QTest::newRow("quotes and controls")
            << QStringLiteral("'a\"b\\c' || char(9) || char(1) || 'caf\u00e9'");
        QTest::newRow("a real") << QStringLiteral("2.5");
        QTest::newRow("an integer") << QStringLiteral("-7");
        QTest::newRow("empty") << QStringLiteral("''");
    }

    void storedValuesGoAsQtSqlReadsThem()
    {
        QFETCH(QString, note);
        test::SyncEnv env;
        const qint64 id = test::addTransaction(env.db, {QStringLiteral("HI0703123456")});
        env.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_NOTE = ") + note +
                        QStringLiteral(" WHERE transaction_ID = ?"),
                    {id});
        test::addLine(env.db, id, 1, 18000.0);

        // The header as Qt SQL reads it, written column by column.
        QSqlQuery q =
            env.db.exec(QStringLiteral("SELECT * FROM cafe_transaction WHERE transaction_ID = ?"), {id});
        QVERIFY(q.next());
        std::string header = "{";
        for (int i = 0; i < q.record().count(); ++i) {
            header += (i == 0 ? "\"" : ",\"") + q.record().fieldName(i).toStdString() + "\":";
            json::appendColumnValue(q.value(i), header);
        }
        header += '}';
        const std::string payload = OrderStore().uploadPayload(id);
        QCOMPARE(QByteArray::fromStdString(payload.substr(0, payload.find(R"(,"items":)"))),
                 QByteArray::fromStdString(R"({"transaction":)" + header));

        test::run(DatabaseService().syncOrdersToServer());
        const QList<fake::Request> received = env.server.postRequests("save_transaction");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].formValue(QStringLiteral("transaction_data")), QString::fromStdString(payload));
    }

    // Line notes stay on the till: a held order and a sale with noted lines reach the server byte for byte
    // as the same orders without notes do.
    void lineNotesAreNotSent()
    {
        const auto received = [](bool withNotes) {
            test::SyncEnv env;
            test::FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate(2025, 3, 7), QTime(10, 0))));
            test::ClockGuard guard(clock);
            QList<ProductRef> products;
            for (const ProductModel &p : env.db.getProducts())
                products << std::make_shared<const ProductModel>(p);
            const auto note = [withNotes](const char *text) {
                return withNotes ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
            };
            CartService cart;
            for (int unit = 0; unit < 2; ++unit)
                cart.addToCart(products.at(0), 18000, products.at(0)->variants.first().code, nullptr,
                               note("kurang gula"));
            cart.addToCart(products.at(0), 18000, products.at(0)->variants.first().code);
            cart.addToCart(products.at(1), 5000, products.at(1)->variants.first().code, nullptr,
                           note("es sedikit"));
            test::saveOrder(env.db, QStringLiteral("HOLD0703000001"), cart, QStringLiteral("Sari"), {},
                            QStringLiteral("meja 4"), QStringLiteral("2"));
            test::saveOrder(env.db, QStringLiteral("HI0703000002"), cart, QStringLiteral("Budi"),
                            {Payment{QStringLiteral("Cash"), 50000.0}}, std::nullopt, QStringLiteral("4"));
            if (withNotes)
                [&] {
                    QCOMPARE(env.db
                                 .scalar(QStringLiteral("SELECT COUNT(*) FROM "
                                                        "cafe_transaction_menu_order_note"))
                                 .toInt(),
                             6);
                }();
            test::run(DatabaseService().syncOrdersToServer());
            QByteArrayList bodies;
            for (const fake::Request &r : env.server.postRequests("save_transaction"))
                bodies << r.body;
            return bodies;
        };
        const QByteArrayList plain = received(false);
        QCOMPARE(plain.size(), 2);
        QCOMPARE(received(true), plain);
    }

    void middleRefusedStaysPending()
    {
        test::SyncEnv env;
        const qint64 a = test::addTransaction(env.db, {QStringLiteral("HI01")});
        const qint64 b = test::addTransaction(env.db, {QStringLiteral("HI02")});
        const qint64 c = test::addTransaction(env.db, {QStringLiteral("HI03")});
        env.server.queuePostResponse("save_transaction", fake::Response::json(kSuccess));
        env.server.queuePostResponse("save_transaction",
                                     fake::Response::json(R"({"status":"error","message":"kode ganda"})"));
        env.server.queuePostResponse("save_transaction", fake::Response::json(kSuccess));
        QStringList expected;
        expected << header(a, payloadLine(env.db, a)) << QStringLiteral("Transaction 1 synced successfully.")
                 << QStringLiteral(R"(Raw response body from server: "{"status":"success"}")")
                 << header(b, payloadLine(env.db, b)) << header(c, payloadLine(env.db, c))
                 << QStringLiteral("Transaction 3 synced successfully.")
                 << QStringLiteral(R"(Raw response body from server: "{"status":"success"}")");
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(env.log(), expected);
        QCOMPARE(test::syncedFlag(env.db, a).toInt(), 1);
        QCOMPARE(test::syncedFlag(env.db, b).toInt(), 0);
        QCOMPARE(test::syncedFlag(env.db, c).toInt(), 1);

        // The refused one goes again next time, alone.
        env.server.clearRequests();
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(codesReceived(env.server), QStringList{QStringLiteral("HI02")});
        QCOMPARE(test::syncedFlag(env.db, b).toInt(), 1);
    }

    void answerForms_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QStringList>("tail"); // the lines after the three of every answer
        const QString raw = QStringLiteral("Raw response body from server: \"%1\"");
        QTest::newRow("white space around the object")
            << 200 << QByteArray(" \n{\"status\":\"success\",\"id\":9}\t\n") << true
            << QStringList{QStringLiteral("Transaction 1 synced successfully."),
                           raw.arg(QStringLiteral(" \n{\"status\":\"success\",\"id\":9}\t\n"))};
        QTest::newRow("bare text success")
            << 200 << QByteArray("success") << false
            << QStringList{
                   QStringLiteral(
                       "JSON Parsing Error for Transaction 1: [json.exception.parse_error.101] parse error "
                       "at line 1, "
                       "column 1: syntax error while parsing value - invalid literal; last read: 's'"),
                   raw.arg(QStringLiteral("success"))};
        QTest::newRow("an array")
            << 200 << QByteArray("[\"success\"]") << false
            << QStringList{
                   QStringLiteral("JSON Parsing Error for Transaction 1: The answer is not a JSON object"),
                   raw.arg(QStringLiteral("[\"success\"]"))};
        QTest::newRow("status not success is silent")
            << 200 << QByteArray("{\"status\":\"Success\"}") << false << QStringList();
        QTest::newRow("status 500") << 500 << QByteArray("Internal error") << false
                                    << QStringList{QStringLiteral("Server Error 500 for Transaction 1"),
                                                   QStringLiteral("Raw response body: Internal error")};
        QTest::newRow("not UTF-8")
            << 200 << QByteArray("{\"status\":\"success\xff\"}") << false
            << QStringList{
                   QStringLiteral("Failed to sync transaction 1: The response body is not valid UTF-8")};
        QTest::newRow("redirect") << 302 << QByteArray() << false
                                  << QStringList{QStringLiteral("Server Error 302 for Transaction 1"),
                                                 QStringLiteral("Raw response body: ")};
    }
    void answerForms()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, synced);
        QFETCH(QStringList, tail);
        test::SyncEnv env;
        const qint64 id = test::addTransaction(env.db, {QStringLiteral("HI01")});
        fake::Response answer = fake::Response::json(body, status);
        if (status == 302)
            answer.extraHeaders = {{"Location", "/api/"}};
        env.server.setPostResponse("save_transaction", answer);
        const QString payload = payloadLine(env.db, id);
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(env.log(), header(id, payload) + tail);
        QCOMPARE(test::syncedFlag(env.db, id).toInt(), synced ? 1 : 0);
        QCOMPARE(env.server.requests().size(), 1);
    }

    // A refused connection ends the upload at the first transaction: the others are not tried (each would
    // meet the same refusal), stay pending, and go with the next upload once the server is back.
    void unreachableStopsTheUpload()
    {
        test::SyncEnv env;
        test::addTransaction(env.db, {QStringLiteral("HI01")});
        test::addTransaction(env.db, {QStringLiteral("HI02")});
        env.useDeadServer();
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(env.log(),
                 (QStringList{
                     QStringLiteral(
                         "Failed to sync transaction 1: Exception: Server unreachable: Connection refused"),
                     QStringLiteral("Upload stopped: the store server cannot be reached; 2 pending "
                                    "transactions wait for the next upload.")}));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0"))
                     .toInt(),
                 2);
        QVERIFY(!DatabaseService::isSyncing());

        env.useServer();
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(codesReceived(env.server), (QStringList{QStringLiteral("HI01"), QStringLiteral("HI02")}));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1"))
                     .toInt(),
                 2);
    }

    // A server that accepts the connection and never answers: the upload gives up within one request
    // deadline, not one per pending sale, releases its guard, and the next upload sends each sale once.
    void hungServerStopsTheUploadWithinOneDeadline()
    {
        test::SyncEnv env;
        const test::RequestDeadline deadline(std::chrono::milliseconds(800));
        for (const char *code : {"HI01", "HI02", "HI03"})
            test::addTransaction(env.db, {QString::fromLatin1(code)});
        fake::Response hung;
        hung.neverAnswer = true;
        env.server.setPostResponse("save_transaction", hung);

        QElapsedTimer clock;
        clock.start();
        test::run(DatabaseService().syncOrdersToServer());
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 750 && elapsed < 2200,
                 qPrintable(QString::number(elapsed))); // three would be 2400
        QVERIFY(!DatabaseService::isSyncing());
        QCOMPARE(env.server.requests().size(), 1);
        QCOMPARE(
            env.log(),
            (QStringList{
                QStringLiteral(
                    "Failed to sync transaction 1: Exception: Server unreachable: no answer within 800 ms"),
                QStringLiteral("Upload stopped: the store server cannot be reached; 3 pending "
                               "transactions wait for the next upload.")}));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0"))
                     .toInt(),
                 3);

        env.server.clearResponses();
        env.server.clearRequests();
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(codesReceived(env.server),
                 (QStringList{QStringLiteral("HI01"), QStringLiteral("HI02"), QStringLiteral("HI03")}));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1"))
                     .toInt(),
                 3);
    }

    // Two uploads asked for at the same moment: the second returns at once; each transaction goes once.
    void twoUploadsAtOnceSendEachOnce_data()
    {
        QTest::addColumn<int>("drop");       // how the answer to HI02 fails
        QTest::addColumn<int>("hi02Copies"); // how many copies of HI02 the server received
        QTest::addColumn<bool>("hi02Synced");
        QTest::newRow("no drop") << int(fake::Response::Drop::None) << 1 << true;
        QTest::newRow("dropped mid-body") << int(fake::Response::Drop::MidBody) << 1 << false;
        // Qt's HTTP stack sends a request once more by itself when the connection closes before any byte
        // of the answer; that second copy is answered and accepted. The server keys on the code, so the
        // copy is the same sale.
        QTest::newRow("dropped before any byte") << int(fake::Response::Drop::BeforeAnyByte) << 2 << true;
    }
    void twoUploadsAtOnceSendEachOnce()
    {
        QFETCH(int, drop);
        QFETCH(int, hi02Copies);
        QFETCH(bool, hi02Synced);
        test::SyncEnv env;
        for (const char *code : {"HI01", "HI02", "HI03"})
            test::addTransaction(env.db, {QString::fromLatin1(code)});
        auto droppedOnce = std::make_shared<bool>(false);
        env.server.setHandler([drop, droppedOnce](const fake::Request &r) -> std::optional<fake::Response> {
            fake::Response answer = fake::Response::json(R"({"status":"success"})");
            answer.delayMs = 50;
            if (r.formValue(QStringLiteral("transaction_data")).contains(QStringLiteral("\"HI02\"")) &&
                !*droppedOnce) {
                answer.drop = fake::Response::Drop(drop);
                *droppedOnce = true;
            }
            return answer;
        });

        QCoro::Task<> first = DatabaseService().syncOrdersToServer();
        QVERIFY(DatabaseService::isSyncing());
        QCoro::Task<> second = DatabaseService().syncOrdersToServer();
        QVERIFY(second.isReady()); // returned at once, without waiting for the first
        test::run(std::move(first));
        QVERIFY(!DatabaseService::isSyncing());

        const QStringList codes = codesReceived(env.server);
        QCOMPARE(codes.count(QStringLiteral("HI01")), 1);
        QCOMPARE(codes.count(QStringLiteral("HI02")), hi02Copies);
        QCOMPARE(codes.count(QStringLiteral("HI03")), 1);
        QCOMPARE(test::syncedFlag(env.db, 2).toInt(), hi02Synced ? 1 : 0);
        QCOMPARE(test::syncedFlag(env.db, 1).toInt(), 1);
        QCOMPARE(test::syncedFlag(env.db, 3).toInt(), 1);
        const QStringList failures = env.log().filter(QStringLiteral("Failed to sync transaction"));
        if (hi02Synced)
            QVERIFY(failures.isEmpty());
        else
            QCOMPARE(failures,
                     QStringList{QStringLiteral(
                         "Failed to sync transaction 2: Exception: Server unreachable: Connection closed")});
    }

    // A change made while its upload is on the way, or after its acceptance but before the marks are
    // written, stays pending and goes out with the next upload.
    void changeDuringUploadStaysPending_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("atRequest"); // made when the server receives this request
        const QString voided =
            QStringLiteral("UPDATE cafe_transaction SET transaction_status_ID = 5 WHERE transaction_ID = 1");
        QTest::newRow("voided") << voided << 1;
        QTest::newRow("payment added")
            << QStringLiteral(
                   "INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                   "transaction_payment_transaction_ID, transaction_payment_NOMINAL) VALUES (2, 1, 1000.0)")
            << 1;
        QTest::newRow("line deleted")
            << QStringLiteral("DELETE FROM cafe_transaction_menu_order WHERE transaction_menu_order_ID = 1")
            << 1;
        QTest::newRow("voided after its acceptance") << voided << 2;
        // Through a connection of its own, as another program would write the file.
        QTest::newRow("voided elsewhere") << QStringLiteral("elsewhere:") + voided << 1;
        QTest::newRow("voided elsewhere after its acceptance") << QStringLiteral("elsewhere:") + voided << 2;
    }
    void changeDuringUploadStaysPending()
    {
        QFETCH(QString, change);
        QFETCH(int, atRequest);
        test::SyncEnv env;
        // A frozen clock: the modified date of a change would not tell it apart.
        test::FixedClock clock(TimePoint(std::chrono::microseconds(1741316400000000LL)));
        test::ClockGuard guard(clock);
        const qint64 id = test::addTransaction(env.db, {QStringLiteral("HI01")});
        test::addLine(env.db, id, 1, 25000);
        const qint64 other = test::addTransaction(env.db, {QStringLiteral("HI02")});
        int requests = 0;
        test::Db db;
        env.server.setHandler([&](const fake::Request &) -> std::optional<fake::Response> {
            if (++requests != atRequest)
                return std::nullopt;
            if (change.startsWith(u"elsewhere:"))
                execElsewhere(change.mid(10));
            else
                db.exec(change);
            return std::nullopt;
        });
        const QString firstPayload = payloadLine(env.db, id);
        const QString otherPayload = payloadLine(env.db, other);
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(requests, 2);
        QCOMPARE(test::syncedFlag(env.db, id).toInt(), 0);
        QCOMPARE(test::syncedFlag(env.db, other).toInt(), 1);
        // The server did accept the version it received; the mark is refused when the marks are written.
        const QString raw = QStringLiteral(R"(Raw response body from server: "{"status":"success"}")");
        QCOMPARE(env.log(), header(id, firstPayload)
                                << QStringLiteral("Transaction 1 synced successfully.") << raw
                                << header(other, otherPayload)
                                << QStringLiteral("Transaction 2 synced successfully.") << raw
                                << QStringLiteral("Transaction 1 changed while it was being sent; it stays "
                                                  "pending for the next upload."));

        env.clearLog();
        env.server.clearRequests();
        const QString secondPayload = payloadLine(env.db, id);
        QCOMPARE_NE(secondPayload, firstPayload);
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(test::syncedFlag(env.db, id).toInt(), 1);
        QCOMPARE(codesReceived(env.server), QStringList{QStringLiteral("HI01")});
        QCOMPARE(env.log().at(1), QStringLiteral("Payload: ") + secondPayload);
        QCOMPARE(env.log().at(3), QStringLiteral("Transaction 1 synced successfully."));
        // The server holds the changed version.
        QVERIFY(json::parse(env.server.savedTransactions().first()) ==
                json::parse(secondPayload.toUtf8()).at("transaction_data"));
    }

    // Transactions are read a few dozen at a time, ahead of their requests: a change made to a later one
    // while an earlier one is on its way still reaches the server, at the latest with the next upload.
    void changeToALaterTransactionReachesTheServer()
    {
        test::SyncEnv env;
        const qint64 first = test::addTransaction(env.db, {QStringLiteral("HI01")});
        const qint64 later = test::addTransaction(env.db, {QStringLiteral("HI02")});
        test::Db db;
        bool changed = false;
        env.server.setHandler([&](const fake::Request &) -> std::optional<fake::Response> {
            if (!changed)
                db.exec(QStringLiteral(
                            "UPDATE cafe_transaction SET transaction_status_ID = 5 WHERE transaction_ID = ?"),
                        {later});
            changed = true;
            return std::nullopt;
        });
        test::run(DatabaseService().syncOrdersToServer());
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(test::syncedFlag(env.db, first).toInt(), 1);
        QCOMPARE(test::syncedFlag(env.db, later).toInt(), 1);
        // The last version the server saved of the later transaction is the changed one.
        const Json lastSaved = json::parse(env.server.savedTransactions().last());
        QCOMPARE(lastSaved.at("transaction").at("transaction_CODE").get<std::string>(), std::string("HI02"));
        QCOMPARE(lastSaved.at("transaction").at("transaction_status_ID").get<int>(), 5);
    }

    // Marks are written in batches, but never later than the end of the upload, and a batch is written
    // once its first acceptance is half a second old, while the next request is on its way.
    void marksAreWrittenWhileAnUploadGoesOn()
    {
        test::SyncEnv env;
        for (const char *code : {"HI01", "HI02", "HI03"})
            test::addTransaction(env.db, {QString::fromLatin1(code)});
        fake::Response slow = fake::Response::json(kSuccess);
        slow.delayMs = 1000;
        env.server.setPostResponse("save_transaction", slow);
        QCoro::Task<> upload = DatabaseService().syncOrdersToServer();
        // The first acceptance (about 1 s) is marked half a second later, while the second request waits;
        // the second acceptance (about 2 s) while the third request waits.
        QTRY_COMPARE_WITH_TIMEOUT(env.server.requests().size(), 3, 5000);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1"))
                     .toInt(),
                 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1"))
                .toInt(),
            2, 900);
        QVERIFY(DatabaseService::isSyncing()); // the third answer is still awaited
        test::run(std::move(upload));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1"))
                     .toInt(),
                 3);
    }

    // An accepted transaction is marked within about half a second even while the next request hangs: a
    // server that stalls on the next transaction must not leave an accepted one to be sent again.
    void markWrittenWhileTheNextAnswerIsAwaited()
    {
        test::SyncEnv env;
        const qint64 first = test::addTransaction(env.db, {QStringLiteral("HI01")});
        const qint64 second = test::addTransaction(env.db, {QStringLiteral("HI02")});
        env.server.queuePostResponse("save_transaction", fake::Response::json(kSuccess));
        fake::Response stalled = fake::Response::json(kSuccess);
        stalled.delayMs = 4000;
        env.server.queuePostResponse("save_transaction", stalled);
        QCoro::Task<> upload = DatabaseService().syncOrdersToServer();
        QTRY_COMPARE(env.server.requests().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(test::syncedFlag(env.db, first).toInt(), 1, 2500);
        QVERIFY(DatabaseService::isSyncing()); // the second answer is still awaited
        QCOMPARE(test::syncedFlag(env.db, second).toInt(), 0);
        test::run(std::move(upload));
        QCOMPARE(test::syncedFlag(env.db, second).toInt(), 1);
    }

    void guardReleasedAfterAnError()
    {
        test::SyncEnv env;
        test::addTransaction(env.db, {QStringLiteral("HI01")});
        env.db.exec(QStringLiteral("ALTER TABLE cafe_transaction RENAME TO cafe_transaction_moved"));
        QVERIFY_THROWS_EXCEPTION(Error, test::run(DatabaseService().syncOrdersToServer()));
        QVERIFY(!DatabaseService::isSyncing());
        env.db.exec(QStringLiteral("ALTER TABLE cafe_transaction_moved RENAME TO cafe_transaction"));
        test::run(DatabaseService().syncOrdersToServer());
        QCOMPARE(test::syncedFlag(env.db, 1).toInt(), 1);
    }

    // An upload started without waiting (after holding or voiding an order) logs its error instead of
    // losing it, and still releases the guard.
    void uploadStartedWithoutWaitingLogsItsError()
    {
        test::SyncEnv env;
        test::addTransaction(env.db, {QStringLiteral("HI01")});
        fake::Response slow = fake::Response::json(kSuccess);
        slow.delayMs = 200;
        env.server.setPostResponse("save_transaction", slow);
        fireAndForget(DatabaseService().syncOrdersToServer(), QStringLiteral("Upload"));
        QVERIFY(DatabaseService::isSyncing());
        QTRY_COMPARE(test::syncedFlag(env.db, 1).toInt(), 1);
        QTRY_VERIFY(!DatabaseService::isSyncing());

        env.db.exec(QStringLiteral("ALTER TABLE cafe_transaction RENAME TO moved"));
        fireAndForget(DatabaseService().syncOrdersToServer(), QStringLiteral("Upload"));
        QVERIFY(!DatabaseService::isSyncing());
        QCOMPARE(
            env.log().last(),
            QStringLiteral(
                "Upload failed: Exception: no such table: cafe_transaction Unable to execute statement"));
    }

    void guardHeldWhileAnAnswerIsAwaited()
    {
        test::SyncEnv env;
        test::addTransaction(env.db, {QStringLiteral("HI01")});
        fake::Response slow = fake::Response::json(kSuccess);
        slow.delayMs = 300;
        env.server.setPostResponse("save_transaction", slow);
        QCoro::Task<> first = DatabaseService().syncOrdersToServer();
        test::addTransaction(env.db, {QStringLiteral("HI02")});
        QTRY_COMPARE(env.server.requests().size(), 1); // the first request is on its way
        QVERIFY(DatabaseService::isSyncing());
        test::run(DatabaseService().syncOrdersToServer()); // returns at once, sends nothing
        QCOMPARE(env.server.requests().size(), 1);
        test::run(std::move(first));
        QVERIFY(!DatabaseService::isSyncing());
        QCOMPARE(codesReceived(env.server), QStringList{QStringLiteral("HI01")});
    }
};

QTEST_GUILESS_MAIN(TestSyncUpload)
#include "test_sync_upload.moc"
