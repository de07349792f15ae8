// The pull of the day's transactions and its merge.

#include "services/cart_service.h"
#include "support/saved_orders.h"
#include "support/sync_fixture.h"
#include "utils/dates.h"
#include "utils/error.h"

using namespace selvane;

namespace {
// The header, line and payment tables are dumped together, so a test that expects nothing to
// change also notices a partial write.
const QStringList kTables = {QStringLiteral("cafe_transaction"),
                             QStringLiteral("cafe_transaction_menu_order"),
                             QStringLiteral("cafe_transaction_payment")};

// A template with one line and one payment, so storing n records must add n rows to each of the
// three tables. The amount appears as text, integer and real to exercise all three forms.
const char *const kRecord =
    R"({"transaction":{"transaction_ID":70,"transaction_CODE":"%1","transaction_DATE":"2025-03-07 10:00:00",
    "transaction_GRAND_TOTAL":"25000","transaction_CUSTOMER_NAME":"%2"},
  "items":[{"transaction_menu_order_pricelist_ID":"1","transaction_menu_order_PRICE":25000}],
  "payments":[{"transaction_payment_payment_type_ID":1,"transaction_payment_NOMINAL":25000.0}]})";

// Records differ in code and customer name, so that no two of them match by date, total and name.
QByteArray record(const char *code)
{
    // Passing both values in one arg() call replaces %1 and %2 in a single pass, so nothing inside
    // the first value can be taken for a placeholder.
    return QString::fromLatin1(kRecord)
        .arg(QLatin1String(code), QStringLiteral("Sari ") + QLatin1String(code))
        .toUtf8();
}

// Runs the complete sync: local changes are uploaded first, then the day's transactions are
// fetched and merged. Errors from the fetch or the merge end up in the log, while an error from
// the upload is thrown through to the test.
void pull() { test::run(DatabaseService().syncTransactionsFromServer()); }

// The table name is pasted into the SQL, because a name cannot be bound as a parameter. Pass only
// fixed names.
int count(test::Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Expected whenever an answer was read but nothing in it was stored, whether it was empty, of an
// unknown shape or had every record skipped.
const QString kNone =
    QStringLiteral("Sync completed, but no valid transactions were found in the API response.");
const QString kSkipped = QStringLiteral("Skipping record: Missing transaction header");
QString imported(int n) { return QStringLiteral("Successfully imported %1 transactions from API.").arg(n); }
} // namespace

// Tests that touch the database work on a SyncEnv of their own and on answers given to its fake
// server; those that store a "now" or build one also fix the clock. Expected rows are written as
// "type:value" per column, so a value stored under the wrong type fails even if it prints the
// same.
class TestSyncPull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodyShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("transactions");
        QTest::addColumn<QStringList>("log");
        const QByteArray a = record("SV1"), b = record("SV2");
        QTest::newRow("array") << ('[' + a + ',' + b + ']') << 2 << QStringList{imported(2)};
        // An array under "data" wins over "transactions", so one record is imported and not two.
        QTest::newRow("data array") << ("{\"data\":[" + a + "],\"transactions\":[" + a + ',' + b + "]}") << 1
                                    << QStringList{imported(1)};
        QTest::newRow("empty data array") << QByteArray(R"({"data":[]})") << 0 << QStringList{kNone};
        // Here "data" is an object, so it is passed over and the array under "transactions" is
        // used.
        QTest::newRow("transactions array")
            << ("{\"data\":{},\"transactions\":[" + a + ',' + b + "]}") << 2 << QStringList{imported(2)};
        QTest::newRow("one record") << a << 1 << QStringList{imported(1)};
        // With none of the known members present, each value of the object is taken as a record,
        // and the keys play no part.
        QTest::newRow("object of records")
            << ("{\"x\":" + a + ",\"y\":" + b + "}") << 2 << QStringList{imported(2)};
        // The "transaction" key makes this object a single record even though its header is null.
        // It is skipped with a message, and the empty result is then reported as well.
        QTest::newRow("null header") << QByteArray(R"({"transaction":null,"items":[]})") << 0
                                     << QStringList{kSkipped, kNone};
        // Of the five unusable elements only one leaves a log line; the others are dropped
        // silently. The good record between them is still imported, so one bad element does not
        // stop the rest.
        QTest::newRow("malformed records skipped")
            << ("[5,\"x\",{\"items\":[]}," + a + ",{\"transaction\":7},{\"transaction\":{}}]") << 1
            << QStringList{kSkipped, imported(1)};
        QTest::newRow("a string") << QByteArray(R"("nothing")") << 0 << QStringList{kNone};
        QTest::newRow("null") << QByteArray("null") << 0 << QStringList{kNone};
    }
    void bodyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, transactions);
        QFETCH(QStringList, log);
        test::SyncEnv env;
        env.server.setTransactionsTodayJson(body);
        pull();
        QCOMPARE(env.log(), log);
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction")), transactions);
        // Lines and payments are compared with the transaction count because every record built
        // here has exactly one of each.
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction_menu_order")), transactions);
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction_payment")), transactions);
    }

    void storedValuesFollowTheRules()
    {
        test::SyncEnv env;
        // The local time 12:30:15.250 plus 731 microseconds. The first line below has no creation
        // date and takes this moment, so the clock must stand still for the value to be
        // predictable.
        test::FixedClock clock(
            dates::fromLocalDateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 30, 15, 250)), 731));
        // The guard has to stay in scope for the whole test, as it puts the fixed clock in place
        // of the real one.
        test::ClockGuard guard(clock);
        // "items" is an object here, so its values are the lines. The entries 5 and 3 are not
        // objects and are dropped. For a line's discount the percentage id goes first: the first
        // line has 4 and 9 and stores 4, the second has only 9 and stores that.
        env.server.setTransactionsTodayJson(R"([{"transaction":{
            "transaction_ID":1,"transaction_CODE":"SV1","transaction_DATE":"2025-03-07 10:00:00",
            "transaction_DATE_CREATED":"2025-03-07T03:00:00.5Z","transaction_DATE_MODIFIED":"kemarin",
            "transaction_admin_ID":"3","transaction_NOT_DELETE":"0","transaction_GRAND_TOTAL":"27.500",
            "transaction_discount_percentage_ID":2,"transaction_NOTE":"A+B","transaction_admin_name":"ignored",
            "is_synced":0,"unknown":1},
          "items":{"first":{"transaction_menu_order_pricelist_ID":"5","transaction_menu_order_PRICE":"12000",
                            "transaction_menu_order_discount_percentage_ID":4,"transaction_menu_order_discount_ID":9},
                   "second":{"transaction_menu_order_pricelist_ID":6,"transaction_menu_order_PRICE":15500.5,
                             "transaction_menu_order_DATE_CREATED":"2025-03-07T10:00","transaction_menu_order_NOT_DELETED":0,
                             "transaction_menu_order_admin_ID":3,"transaction_menu_order_DISCOUNT":500,
                             "transaction_menu_order_discount_ID":9},
                   "junk":5},
          "payments":[{"transaction_payment_payment_type_ID":"2","transaction_payment_NOMINAL":"27500",
                       "transaction_payment_DATE_CREATED":"2025-03-07T10:00:00.123456+07:00"}, 3]}])");
        pull();
        QCOMPARE(env.log(), QStringList{imported(1)});
        // The grand total is "27.500" read as a decimal number; status and void flag take 4 and 0; the
        // not-deleted flag comes from transaction_NOT_DELETE; the admin name is never filled by a pull.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction")),
                 QStringList{QStringLiteral(
                     "qlonglong:1|NULL|QString:2025-03-07T10:00:00.000|qlonglong:3|NULL|"
                     "QString:2025-03-07T03:00:00.500Z|QString:kemarin|qlonglong:0|qlonglong:0|"
                     "double:27.5|qlonglong:2|qlonglong:1|QString:A+B|QString:SV1|qlonglong:4")});
        // The first line's date comes from the fixed clock. The second one's "2025-03-07T10:00" is
        // widened to seconds and milliseconds, and its explicit 0, 3 and 500 replace the defaults
        // 1, NULL and 0 seen in the first.
        QCOMPARE(
            test::dumpTable(env.db, QStringLiteral("cafe_transaction_menu_order")),
            (QStringList{
                QStringLiteral("qlonglong:1|qlonglong:1|qlonglong:5|double:12000|QString:") +
                    dates::isoLocal(clock.now()) + QStringLiteral("|qlonglong:1|NULL|double:0|qlonglong:4"),
                QStringLiteral(
                    "qlonglong:2|qlonglong:1|qlonglong:6|double:15500.5|QString:2025-03-07T10:00:00.000|"
                    "qlonglong:0|qlonglong:3|double:500|qlonglong:9")}));
        // The payment's date carries an offset, so it is moved to UTC: 10:00 at +07:00 is 03:00Z.
        // Its microseconds survive because they are not zero.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction_payment")),
                 QStringList{QStringLiteral(
                     "qlonglong:1|qlonglong:2|qlonglong:1|double:27500|QString:2025-03-07T03:00:00.123456Z|"
                     "qlonglong:1|qlonglong:1")});
    }

    // Every kind of JSON value in every kind of column, stored as it comes, and the same answer again
    // finds the order by its (array) code and stores it unchanged.
    void valuesOfEveryKindAreStored()
    {
        test::SyncEnv env;
        // Nine microseconds past noon, which is why "now" below ends in .000009.
        test::FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0)), 9));
        test::ClockGuard guard(clock);
        // The large numbers sit on the edges of 64 bits. 18446744073709551615 is the largest
        // unsigned value and the number above it fits no 64-bit integer; both exceed the signed
        // range. -9223372036854775808 is the smallest signed value and stays an integer, while
        // 9223372036854775808 is one too large and becomes a real.
        env.server.setTransactionsTodayJson(QByteArray(R"([{"transaction":{
            "transaction_CUSTOMER_NAME":{"a":[1,true]},"transaction_DATE":20250307,"transaction_admin_ID":true,
            "transaction_DATE_CREATED":"","transaction_DATE_MODIFIED":1.5,
            "transaction_GRAND_TOTAL":18446744073709551616,
            "transaction_discount_percentage_ID":18446744073709551615,
            "transaction_NOTE":"Kopi \u2615 \u0000 susu","transaction_CODE":["SV",1],
            "transaction_status_ID":-3,"transaction_VOID_FLAG":"1"},
          "items":[{"transaction_menu_order_pricelist_ID":-9223372036854775808,"transaction_menu_order_PRICE":12.25,
                    "transaction_menu_order_DATE_CREATED":5,"transaction_menu_order_NOT_DELETED":false,
                    "transaction_menu_order_admin_ID":9223372036854775808,"transaction_menu_order_DISCOUNT":"",
                    "transaction_menu_order_discount_ID":{"x":null}},
                   {"transaction_menu_order_discount_percentage_ID":"4","transaction_menu_order_NOT_DELETED":null,
                    "transaction_menu_order_PRICE":-0.0}],
          "payments":[{"transaction_payment_payment_type_ID":0,"transaction_payment_NOMINAL":1E3,
                       "transaction_payment_DATE_CREATED":"2025-03-07T10:00:00+07:00",
                       "transaction_payment_NOT_DELETED":[]}]}])"));
        pull();
        QCOMPARE(env.log(), QStringList{imported(1)});
        const QStringList header = test::dumpTable(env.db, QStringLiteral("cafe_transaction"));
        // Objects and arrays as their JSON text, true as 1, an integer above the signed range (and a real
        // as large) as a real, a number in a text column as its digits, an empty creation date as now.
        const QString now = QStringLiteral("2025-03-07T12:00:00.000009");
        // The note has a zero character in its middle. QStringLiteral takes its length from the
        // literal and not from the first zero, so the text after it takes part in the comparison.
        QCOMPARE(header, QStringList{QStringLiteral("qlonglong:1|QString:{\"a\":[1,true]}|QString:20250307|"
                                                    "qlonglong:1|NULL|QString:") +
                                     now +
                                     QStringLiteral("|QString:1.5|qlonglong:1|qlonglong:1|"
                                                    "double:18446744073709552000|double:18446744073709552000|"
                                                    "qlonglong:1|QString:Kopi \u2615 \0 susu|"
                                                    "QString:[\"SV\",1]|qlonglong:-3")});
        // A null not-deleted flag counts as absent and takes the default 1, while false is a value
        // and is stored as 0. Likewise an empty discount text is stored as empty text, but a
        // missing discount becomes 0.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction_menu_order")),
                 (QStringList{QStringLiteral("qlonglong:1|qlonglong:1|qlonglong:-9223372036854775808|"
                                             "double:12.25|QString:5|qlonglong:0|double:9223372036854776000|"
                                             "QString:|QString:{\"x\":null}"),
                              QStringLiteral("qlonglong:2|qlonglong:1|NULL|double:0|QString:") + now +
                                  QStringLiteral("|qlonglong:1|NULL|double:0|qlonglong:4")}));
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction_payment")),
                 QStringList{QStringLiteral("qlonglong:1|qlonglong:0|qlonglong:1|double:1000|"
                                            "QString:2025-03-07T03:00:00.000Z|QString:[]|qlonglong:1")});
        // The array code was stored as the text ["SV",1], and the same text must find the order
        // again. If it did not, there would be a second header and four lines in place of two.
        pull();
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction")), header);
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction_menu_order")), 2);
    }

    // Without a zone the result stays local and has no suffix; with Z or an offset it is converted
    // to UTC and ends in Z. The fraction has three digits, or six when there are microseconds to
    // keep. Text that is not a valid date is returned unchanged.
    void normalizeDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date alone") << "2025-03-07"
                                    << "2025-03-07T00:00:00.000";
        QTest::newRow("space, to the second") << "2025-03-07 14:05:09"
                                              << "2025-03-07T14:05:09.000";
        QTest::newRow("T, to the minute") << "2025-03-07T14:05"
                                          << "2025-03-07T14:05:00.000";
        QTest::newRow("milliseconds") << "2025-03-07T14:05:09.25"
                                      << "2025-03-07T14:05:09.250";
        QTest::newRow("microseconds kept") << "2025-03-07T14:05:09.250731"
                                           << "2025-03-07T14:05:09.250731";
        // The seventh digit is cut off and not rounded: .2507319 becomes .250731, not .250732.
        QTest::newRow("beyond microseconds") << "2025-03-07T14:05:09.2507319"
                                             << "2025-03-07T14:05:09.250731";
        QTest::newRow("UTC") << "2025-03-07T14:05:09Z"
                             << "2025-03-07T14:05:09.000Z";
        QTest::newRow("offset, day before in UTC") << "2025-03-07T05:00:00.000001+07:00"
                                                   << "2025-03-06T22:00:00.000001Z";
        // Going to UTC adds the 5:30 here, so 20:30 on the last day of December becomes 02:00 on
        // the first day of January, and the year changes too.
        QTest::newRow("negative offset") << "2025-12-31 20:30:00-05:30"
                                         << "2026-01-01T02:00:00.000Z";
        QTest::newRow("not a date") << "kemarin"
                                    << "kemarin";
        QTest::newRow("no such day") << "2025-02-30"
                                     << "2025-02-30";
        // Some readers take hour 24 as midnight of the next day; here it is invalid and the text
        // is kept.
        QTest::newRow("hour 24") << "2025-03-07T24:00:00"
                                 << "2025-03-07T24:00:00";
        QTest::newRow("trailing text") << "2025-03-07T10:00:00 WIB"
                                       << "2025-03-07T10:00:00 WIB";
        QTest::newRow("fraction without digits") << "2025-03-07T10:00:00."
                                                 << "2025-03-07T10:00:00.";
    }
    void normalizeDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DatabaseService::normalizeDate(text), expected);
    }
    void emptyDateIsNow()
    {
        // An empty text is the one input whose result depends on the clock, so this case is kept
        // out of the table above and fixes the time itself.
        test::FixedClock clock(dates::fromLocalDateTime(QDateTime(QDate(2025, 3, 7), QTime(8, 0)), 5));
        test::ClockGuard guard(clock);
        QCOMPARE(DatabaseService::normalizeDate(QString()), QStringLiteral("2025-03-07T08:00:00.000005"));
    }

    void twoHeadersGetTheirOwnLines()
    {
        test::SyncEnv env;
        // Two headers share one set of lines, so the pairing member decides. The number 7 and the
        // text "7" match header 7, and 8 and "8" match each other across types. The real 7.0
        // matches neither header, and the line without the member belongs to none, so the lines
        // priced 3 and 4 are not stored.
        env.server.setTransactionsTodayJson(R"({"transaction":[
              {"transaction_ID":7,"transaction_CODE":"SV7"}, "not a header", {"transaction_ID":"8","transaction_CODE":"SV8"}],
            "items":[{"transaction_menu_order_transaction_ID":7,"transaction_menu_order_PRICE":1},
                     {"transaction_menu_order_transaction_ID":"8","transaction_menu_order_PRICE":2},
                     {"transaction_menu_order_transaction_ID":7.0,"transaction_menu_order_PRICE":3},
                     {"transaction_menu_order_PRICE":4},
                     {"transaction_menu_order_transaction_ID":"7","transaction_menu_order_PRICE":5}],
            "payments":{"p":{"transaction_payment_transaction_ID":8,"transaction_payment_NOMINAL":9}}})");
        pull();
        QCOMPARE(env.log(), QStringList{imported(2)});
        // Finds the lines by the transaction's code through a join, so the test need not know
        // which local ids the two transactions received.
        const auto prices = [&](const char *code) {
            QStringList out;
            for (const QVariantMap &r :
                 env.db.select(QStringLiteral("SELECT transaction_menu_order_PRICE AS p FROM "
                                              "cafe_transaction_menu_order JOIN cafe_transaction "
                                              "ON transaction_ID = transaction_menu_order_transaction_ID "
                                              "WHERE transaction_CODE = ?"),
                               {QLatin1String(code)}))
                out << r.value(QStringLiteral("p")).toString();
            return out;
        };
        QCOMPARE(prices("SV7"), (QStringList{QStringLiteral("1"), QStringLiteral("5")}));
        QCOMPARE(prices("SV8"), QStringList{QStringLiteral("2")});
        // The payments come as an object and are paired in the same way; the single payment names
        // 8 and must hang on that header alone.
        QCOMPARE(env.db
                     .scalar(QStringLiteral(
                         "SELECT transaction_CODE FROM cafe_transaction JOIN cafe_transaction_payment "
                         "ON transaction_ID = transaction_payment_transaction_ID"))
                     .toString(),
                 QStringLiteral("SV8"));

        // With one header every line belongs to it, whatever its pairing member says.
        env.clearLog();
        // The members 1 and "x" do not match header 7 and the third line has none, yet all three
        // lines have to be stored.
        env.server.setTransactionsTodayJson(R"({"transaction":{"transaction_ID":7,"transaction_CODE":"SV9"},
            "items":[{"transaction_menu_order_transaction_ID":1},{"transaction_menu_order_transaction_ID":"x"},{}]})");
        pull();
        QCOMPARE(prices("SV9").size(), 3);
    }

    void sameAnswerTwiceUpdatesInPlace()
    {
        test::SyncEnv env;
        // The two records with a total of 5000 differ only in their creation date, 09:00 and
        // 09:30, and must remain two transactions through both pulls. Six records are sent in
        // total, and only four of them carry a line.
        env.server.setTransactionsTodayJson(
            "[" + record("SV1") + "," +
            record("SV2")
            // Without a code, and without a date: recognised again by what the first pull stored.
            +
            R"(,{"transaction":{"transaction_GRAND_TOTAL":5000,"transaction_DATE_CREATED":"2025-03-07T09:00:00"},"items":[{}]})" +
            R"(,{"transaction":{"transaction_GRAND_TOTAL":5000,"transaction_DATE_CREATED":"2025-03-07T09:30:00"},"items":[{}]})"
            // Without a code, with no field at all but the customer name.
            + R"(,{"transaction":{"transaction_CUSTOMER_NAME":"Tamu"}})"
            // Without a code, with date, total and name: found by them.
            +
            R"(,{"transaction":{"transaction_DATE":"2025-03-07 11:00:00","transaction_GRAND_TOTAL":"7000","transaction_CUSTOMER_NAME":"Rina"}})" +
            "]");
        pull();
        QCOMPARE(env.log(), QStringList{imported(6)});
        const QStringList firstRows = test::dumpTable(env.db, QStringLiteral("cafe_transaction"));
        const int lines = count(env.db, QStringLiteral("cafe_transaction_menu_order"));
        // The highest line id of the first pull is the mark for the second: if even the lowest id
        // lies above it afterwards, every old line was deleted and written anew.
        const qint64 maxLineId =
            env.db
                .scalar(
                    QStringLiteral("SELECT MAX(transaction_menu_order_ID) FROM cafe_transaction_menu_order"))
                .toLongLong();

        // Cleared so that the message of the second pull is compared alone. It again counts 6,
        // because updated transactions count as imported just like new ones.
        env.clearLog();
        pull();
        QCOMPARE(env.log(), QStringList{imported(6)});
        // The dump includes the local ids, so this demands that each record found its own row
        // again, not merely that the number of rows is the same.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction")), firstRows);
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction_menu_order")), lines);
        // The lines were replaced, not kept.
        QVERIFY(env.db
                    .scalar(QStringLiteral(
                        "SELECT MIN(transaction_menu_order_ID) FROM cafe_transaction_menu_order"))
                    .toLongLong() > maxLineId);
    }

    void matchedTransactionTakesTheServerCopy()
    {
        test::SyncEnv env;
        // The trailing 1 marks the order as already uploaded. An order without it, as in
        // unsentChangeIsNotOverwritten, is sent to the server first and is protected from the
        // merge while that fails.
        const qint64 coded = test::addTransaction(env.db, {QStringLiteral("HI01"), 25000, 4,
                                                           QStringLiteral("catatan"), QStringLiteral("Budi"),
                                                           QStringLiteral("2025-03-07T10:00:00.000"), 1});
        test::addLine(env.db, coded, 1, 25000);
        test::addLine(env.db, coded, 1, 25000);
        const qint64 uncoded = test::addTransaction(env.db, {QStringLiteral("HI02"),
                                                             18000,
                                                             4,
                                                             {},
                                                             QStringLiteral("Sari"),
                                                             QStringLiteral("2025-03-07T11:00:00.000"),
                                                             1});
        // The first record is found by its code although its date and total differ. The second has
        // no code and is found by date, total and name, which works only because "2025-03-07
        // 11:00:00" is brought to the stored form and the text "18000" equals the stored number.
        env.server.setTransactionsTodayJson(R"([
            {"transaction":{"transaction_CODE":"HI01","transaction_GRAND_TOTAL":"30000","transaction_status_ID":"5",
                            "transaction_VOID_FLAG":1,"transaction_DATE":"2030-01-01"},
             "items":[{"transaction_menu_order_PRICE":30000}]},
            {"transaction":{"transaction_DATE":"2025-03-07 11:00:00","transaction_GRAND_TOTAL":"18000",
                            "transaction_CUSTOMER_NAME":"Sari","transaction_NOTE":"dari server"}}])");
        pull();
        QCOMPARE(env.log(), QStringList{imported(2)});
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction")), 2);
        // Name, note and modified date follow the header (NULL where it lacks them); the date, creation date
        // and admin stay; the code stays when the header has none.
        QCOMPARE(
            test::dumpTable(env.db, QStringLiteral("cafe_transaction")),
            (QStringList{
                QStringLiteral(
                    "qlonglong:%1|NULL|QString:2025-03-07T10:00:00.000|qlonglong:1|QString:Administrator|"
                    "QString:2025-03-07T10:00:00.000|NULL|qlonglong:1|qlonglong:1|double:30000|"
                    "qlonglong:0|qlonglong:1|NULL|QString:HI01|qlonglong:5")
                    .arg(coded),
                QStringLiteral("qlonglong:%1|QString:Sari|QString:2025-03-07T11:00:00.000|qlonglong:1|"
                               "QString:Administrator|"
                               "QString:2025-03-07T11:00:00.000|NULL|qlonglong:1|qlonglong:0|double:18000|"
                               "qlonglong:0|qlonglong:1|QString:dari server|QString:HI02|qlonglong:4")
                    .arg(uncoded)}));
        // The two local lines of the first order gave way to the server's single one, and the
        // second order had none on either side, so one line is left in the table.
        QCOMPARE(test::dumpTable(env.db, QStringLiteral("cafe_transaction_menu_order")).size(), 1);
    }

    // The pull writes a matched order's lines afresh from the server's copy; the notes of its lines stay,
    // each as long as the server's copy still sells the same variant at the line's place.
    void pulledOrderKeepsItsLineNotes()
    {
        test::SyncEnv env;
        QList<ProductRef> products;
        for (const ProductModel &p : env.db.getProducts())
            products << std::make_shared<const ProductModel>(p);
        // These are references into the list, so products must not be changed while they are in
        // use.
        const ProductRef &kopi = products.at(0), &teh = products.at(1);
        CartService cart;
        // Two units with a note and one without it are the same variant but must show as separate
        // groups, of 2 and 1, which is how the test sees that notes stay with their own lines.
        cart.addToCart(kopi, 18000, kopi->variants.first().code, nullptr, QStringLiteral("kurang gula"));
        cart.addToCart(kopi, 18000, kopi->variants.first().code, nullptr, QStringLiteral("kurang gula"));
        cart.addToCart(kopi, 18000, kopi->variants.first().code);
        cart.addToCart(teh, 5000, teh->variants.first().code, nullptr, QStringLiteral("es sedikit"));
        test::saveOrder(env.db, QStringLiteral("HOLD0703000001"), cart, QStringLiteral("Sari"), {},
                        std::nullopt, QStringLiteral("2"));
        const qint64 id = *env.db.getLastTransactionId();
        // Reads the order from the database on each call, so the result reflects the latest pull.
        // Each entry is "name|quantity|note", and equal lines are already gathered into one
        // quantity.
        const auto groups = [&env, id] {
            QStringList out;
            const std::optional<OrderEntry> entry = env.db.getTransactionDetails(id);
            for (const Row &item : entry->items)
                out << item.value(QStringLiteral("product_name")).toString() + u'|' +
                           item.value(QStringLiteral("quantity")).toString() + u'|' +
                           item.value(QStringLiteral("note")).toString();
            return out;
        };
        const QString lastLine =
            QStringLiteral("SELECT MAX(transaction_menu_order_ID) FROM cafe_transaction_menu_order");
        // Remembered so that the check after the pull can tell rewritten lines from kept ones.
        // Without it, notes on rows that were never touched would pass as notes carried over.
        const qint64 before = env.db.scalar(lastLine).toLongLong();

        // Uploaded, then taken back from the server as the day's transaction.
        pull();
        // Only the last entry is compared, because the upload of the new order comes first and may
        // log lines of its own.
        QCOMPARE(env.log().last(), imported(1));
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction")), 1);
        QVERIFY(env.db
                    .scalar(QStringLiteral("SELECT MIN(transaction_menu_order_ID) FROM "
                                           "cafe_transaction_menu_order"))
                    .toLongLong() > before);
        QCOMPARE(groups(), (QStringList{QStringLiteral("Kopi Susu Aren|2|kurang gula"),
                                        QStringLiteral("Kopi Susu Aren|1|"),
                                        QStringLiteral("Es Teh Manis|1|es sedikit")}));

        // The server's copy now sells bread first: that note was not written for bread.
        env.server.setTransactionsTodayJson(
            R"([{"transaction":{"transaction_CODE":"HOLD0703000001","transaction_status_ID":2,
                 "transaction_GRAND_TOTAL":56000,"transaction_CUSTOMER_NAME":"Sari"},
                 "items":[{"transaction_menu_order_pricelist_ID":3,"transaction_menu_order_PRICE":15000},
                          {"transaction_menu_order_pricelist_ID":1,"transaction_menu_order_PRICE":18000},
                          {"transaction_menu_order_pricelist_ID":1,"transaction_menu_order_PRICE":18000},
                          {"transaction_menu_order_pricelist_ID":2,"transaction_menu_order_PRICE":5000}]}])");
        pull();
        QCOMPARE(env.log().last(), imported(1));
        // Notes are matched by place and variant. Place 1 changed from coffee to bread and loses
        // its note; place 2 is still coffee and keeps it; place 3 had none; place 4 is still tea
        // and keeps its own. Only one coffee now has the note, so the former group of 2 splits
        // into two groups of 1.
        QCOMPARE(
            groups(),
            (QStringList{QStringLiteral("Roti Bakar|1|"), QStringLiteral("Kopi Susu Aren|1|kurang gula"),
                         QStringLiteral("Kopi Susu Aren|1|"), QStringLiteral("Es Teh Manis|1|es sedikit")}));
    }

    // A local change that has not reached the server is not overwritten by the server's older copy.
    void unsentChangeIsNotOverwritten()
    {
        test::SyncEnv env;
        // The order is not marked as uploaded. Its status 5 is the local change that the server's
        // older 4 must not undo.
        const qint64 id = test::addTransaction(env.db, {QStringLiteral("HI01"), 25000, 5});
        test::addLine(env.db, id, 1, 25000);
        // Makes the upload fail while the fetch still works. Only this combination brings an
        // unsent order together with a server copy of it.
        env.server.setPostResponse("save_transaction", fake::Response::json("down", 503));
        env.server.setTransactionsTodayJson(
            R"([{"transaction":{"transaction_CODE":"HI01","transaction_GRAND_TOTAL":25000,
            "transaction_status_ID":4},"items":[{"transaction_menu_order_PRICE":1},{"transaction_menu_order_PRICE":2}]}])");
        const QStringList before = test::dumpTables(env.db, kTables);
        pull();
        QCOMPARE(test::dumpTables(env.db, kTables), before);
        // The first three log entries come from the upload attempt before its error and are left
        // out. The one record is skipped, so the pull also reports that it found nothing to store.
        QCOMPARE(
            env.log().mid(3),
            (QStringList{QStringLiteral("Server Error 503 for Transaction 1"),
                         QStringLiteral("Raw response body: down"),
                         QStringLiteral("Skipping transaction 1: its local change has not been uploaded yet"),
                         kNone}));
        // The upload goes first, then the day's transactions are asked for.
        QCOMPARE(env.server.requests().size(), 2);
        // The order of requests matters: if the fetch went first, its answer could not yet contain
        // the local changes sent by the same sync.
        QCOMPARE(env.server.requests().at(0).path, QByteArray("/api/"));
        QCOMPARE(env.server.requests().at(1).path, QByteArray("/api_get/getTransactionToday"));

        // Once the change has gone out, the server's copy is taken.
        env.server.clearResponses();
        env.clearLog();
        pull();
        QCOMPARE(env.log().last(), imported(1));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT transaction_status_ID FROM cafe_transaction")).toInt(),
                 4);
        QCOMPARE(count(env.db, QStringLiteral("cafe_transaction_menu_order")), 2);
    }

    // Status 0 stands for a server that refuses connections and -1 for one that accepts the
    // request but never answers. The other values are sent as real HTTP statuses.
    void failuresStoreNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("log");
        // With status 200 this body would be logged as a day without valid transactions. The empty
        // log shows that the status is checked before the body is looked at.
        QTest::newRow("non-200 is silent") << 500 << QByteArray("[]") << QStringList();
        QTest::newRow("redirect is silent") << 302 << QByteArray() << QStringList();
        QTest::newRow("server down") << 0 << QByteArray()
                                     << QStringList{QStringLiteral(
                                            "Failed to sync transactions from server: Exception: Server "
                                            "unreachable: Connection refused")};
        // A dashboard load against a server that never answers ends with the request deadline.
        QTest::newRow("server never answers")
            << -1 << QByteArray()
            << QStringList{QStringLiteral("Failed to sync transactions from server: Exception: Server "
                                          "unreachable: no answer within 500 ms")};
        QTest::newRow("not JSON")
            << 200 << QByteArray("<html>")
            << QStringList{QStringLiteral(
                   "Failed to sync transactions from server: [json.exception.parse_error.101] parse error at "
                   "line 1, column 1: syntax error while parsing value - invalid literal; last read: '<'")};
        // The byte FF occurs nowhere in valid UTF-8, so decoding fails before parsing and the
        // message is not one of the JSON parser's.
        QTest::newRow("bad charset")
            << 200 << QByteArray("[\"\xff\"]")
            << QStringList{QStringLiteral(
                   "Failed to sync transactions from server: The response body is not valid UTF-8")};
        // The second record's payment breaks the store; the first record is rolled back with it.
        QTest::newRow("storing fails")
            << 200
            << ("[" + record("SV1") +
                R"(,{"transaction":{"transaction_CODE":"SV2"},)"
                R"("payments":[{"transaction_payment_NOMINAL":666}]}])")
            << QStringList{QStringLiteral("Failed to sync transactions from server: Exception: payment "
                                          "refused Unable to fetch row")};
    }
    void failuresStoreNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, log);
        test::SyncEnv env;
        // A transaction with the code SV1 already exists, with another total and a line of its
        // own. In the row where storing fails, the first record therefore updates an existing
        // order, and the rollback has to bring back its old values and its replaced line, not just
        // remove new rows.
        test::addLine(
            env.db,
            test::addTransaction(
                env.db, {QStringLiteral("SV1"), 1, 4, {}, {}, QStringLiteral("2025-03-01T00:00:00.000"), 1}),
            1, 1);
        // Refuses one particular amount, which makes the database fail in the middle of the merge.
        // Payments with other amounts pass, so the record ahead of it is stored normally first.
        env.db.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON cafe_transaction_payment "
            "WHEN NEW.transaction_payment_NOMINAL = 666 BEGIN SELECT RAISE(ABORT, 'payment refused'); END"));
        const QStringList before = test::dumpTables(env.db, kTables);
        // Gives the 500 ms quoted in the row for the silent server; it must stay alive until
        // pull() has returned.
        const test::RequestDeadline deadline(std::chrono::milliseconds(500));
        if (status == 0) {
            env.useDeadServer();
        } else if (status == -1) {
            fake::Response hung;
            hung.neverAnswer = true;
            env.server.setResponse("/api_get/getTransactionToday", hung);
        } else {
            fake::Response answer = fake::Response::json(body, status);
            // The target is a path the fake server knows. A redirect that was followed would bring
            // back some other answer, and the log would then hardly stay empty.
            if (status == 302)
                answer.extraHeaders = {{"Location", "/api_get/getMenu"}};
            env.server.setResponse("/api_get/getTransactionToday", answer);
        }
        pull();
        QCOMPARE(env.log(), log);
        // Compared after every kind of failure, including those before the merge, so no path may
        // leave a trace in any of the three tables.
        QCOMPARE(test::dumpTables(env.db, kTables), before);
    }

    void uploadErrorReachesTheCaller()
    {
        test::SyncEnv env;
        // With the table gone under its old name, the upload cannot even read which orders are
        // waiting. This error is thrown to the caller, unlike a failed fetch or merge, which is
        // only logged.
        env.db.exec(QStringLiteral("ALTER TABLE cafe_transaction RENAME TO moved"));
        QVERIFY_THROWS_EXCEPTION(Error, pull());
        // The sync stops at the upload, so the day's transactions are never asked for.
        QVERIFY(env.server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncPull)
#include "test_sync_pull.moc"
