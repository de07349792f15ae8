// Answers that a broken server or anyone on the café's network can send: nested far deeper than any real
// one (100,000 levels, a fraction of a normal menu's size), or cut off when the server closes the
// connection halfway through. Each is an unreadable answer like any other: the till keeps running, logs
// it, and keeps its data.

#include "services/auth_service.h"
#include "services/sync/store_client.h"
#include "support/sync_fixture.h"
#include "utils/error.h"

using namespace selvane;

namespace {

// badAnswerChangesNothing dumps these tables before and after each bad answer and compares the
// two. A write to a table that isn't listed goes unnoticed there, so a table that a reader starts
// writing to has to be added.
const QStringList kAllTables = {QStringLiteral("store_profile"),
                                QStringLiteral("local_users"),
                                QStringLiteral("categories"),
                                QStringLiteral("products"),
                                QStringLiteral("discounts"),
                                QStringLiteral("payment_types"),
                                QStringLiteral("order_statuses"),
                                QStringLiteral("cafe_transaction"),
                                QStringLiteral("cafe_transaction_menu_order"),
                                QStringLiteral("cafe_transaction_payment")};

constexpr int kDeep = 100000;

// Repeats the opening text, then the inner value, then the closing text as often. With the default
// inner value "1" the depth is levels times the brackets in `open`: "[" twice gives [[1]]. The
// size is reserved up front: 100,000 levels of "[" and "]" make 200,001 bytes.
QByteArray nested(const char *open, const char *close, int levels, const QByteArray &inner = "1")
{
    QByteArray text;
    text.reserve(qsizetype((qstrlen(open) + qstrlen(close)) * size_t(levels)) + inner.size());
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

QByteArray deepArrays(int levels = kDeep) { return nested("[", "]", levels); }
QByteArray deepObjects(int levels = kDeep) { return nested("{\"a\":", "}", levels); }

// One value for each way the till reads a server answer. runReader turns it into the call and
// validAnswer into a matching body, so a new value needs a case in both and a row in the cases
// table.
enum class Reader { Statuses, PaymentTypes, Discounts, Menu, Transactions, SignIn, Upload };

// A store with something in every table, so that any change an answer makes shows.
void fillStore(test::SyncEnv &env)
{
    env.db.saveOrderStatuses(
        {{{QStringLiteral("id"), QStringLiteral("4")}, {QStringLiteral("name"), QStringLiteral("Selesai")}}});
    env.db.savePaymentTypes({{{QStringLiteral("id"), QStringLiteral("1")},
                              {QStringLiteral("name"), QStringLiteral("Cash")},
                              {QStringLiteral("payment_type_NOT_DELETED"), 1}}});
    env.db.saveDiscounts({{QStringLiteral("5"), QStringLiteral("Lokal"), 7.5}});
    // 23000 is the sum of the two lines below, 18000 and 5000, and one payment covers it. This
    // order must not count as waiting for upload: the upload case expects exactly one order to
    // reach the server, the one it adds itself.
    const qint64 id = test::addTransaction(env.db, test::TxRow(QStringLiteral("HI0703123456"), 23000, 4, {},
                                                               QStringLiteral("Budi"),
                                                               QStringLiteral("2025-03-07T10:00:00.000"), 1));
    test::addLine(env.db, id, 1, 18000);
    test::addLine(env.db, id, 2, 5000);
    test::addPayment(env.db, id, 1, 23000);
}

// The reader is taken by value and the service is a local, so both live in the coroutine's frame
// and outlast each suspension while the answer is awaited.
QCoro::Task<> runReader(Reader reader)
{
    DatabaseService db;
    switch (reader) {
    case Reader::Statuses: co_await db.syncStatusesFromServer(); break;
    case Reader::PaymentTypes: co_await db.syncPaymentTypesFromServer(); break;
    case Reader::Discounts: co_await db.syncDiscountsFromServer(); break;
    case Reader::Menu: co_await db.syncMenuFromServer(); break;
    case Reader::Transactions: co_await db.syncTransactionsFromServer(); break;
    case Reader::Upload: co_await db.syncOrdersToServer(); break;
    case Reader::SignIn: {
        const std::optional<UserModel> user =
            co_await AuthService().authenticate(QStringLiteral("sari"), QStringLiteral("rahasia"));
        // An empty result is the expected outcome. QtTest's checking macros leave with a plain
        // return, which a coroutine does not allow, so a wrong sign-in is reported by throwing.
        if (user)
            throw Error(QStringLiteral("signed in on a deep answer"));
        break;
    }
    }
}

// A whole answer of the kind the reader expects, which the store would take if it arrived in full.
QByteArray validAnswer(Reader reader)
{
    // The ids and codes differ from the rows fillStore puts in (status 9 and 10 against 4, payment
    // type 8 against 1, discount 6 against 5), so an answer taken by mistake shows up as a new row
    // in the table dump.
    switch (reader) {
    case Reader::Statuses:
        return R"([{"status_ID":"9","status_NAME":"Baru dari server"},{"status_ID":"10","status_NAME":"Lain"}])";
    case Reader::PaymentTypes:
        return R"([{"payment_type_ID":"8","payment_type_NAME":"Voucher","payment_type_NOT_DELETED":"1"}])";
    case Reader::Discounts:
        return R"([{"discount_percentage_ID":"6","discount_percentage_NAME":"Promo","discount_percentage_PERCENT":"15"}])";
    case Reader::Menu:
        return R"({"Minuman":{"0":{"menu_ID":"9","menu_NAME":"Teh Tarik","menu_pricelist_ID":"90","menu_pricelist_PRICE":"12000","variant_NAME":"Reguler"}}})";
    case Reader::Transactions:
        return R"([{"transaction":{"transaction_ID":"77","transaction_CODE":"HI0703777777","transaction_GRAND_TOTAL":"9000"},"items":[],"payments":[]}])";
    case Reader::SignIn:
        return R"({"status":"success","data":{"admin_id":"41","admin_name":"Sari","admin_username":"sari"}})";
    case Reader::Upload: return R"({"status":"success"})";
    }
    // Every reader returns inside the switch. This covers a value outside the enum, where running
    // off the end would be undefined behaviour.
    return {};
}

} // namespace

// The data columns and QFETCH need both types known to the meta-type system. The macro specializes
// a Qt template, so it has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(selvane::fake::Response)

class TestBadAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit is 64 open brackets, arrays and objects counted together: 64 passes and 65 is
    // refused. The rows marked true must also be valid JSON, since depthScan expects both parsers
    // to read them.
    void depthScan_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("within");
        QTest::newRow("64 arrays") << deepArrays(64) << true;
        QTest::newRow("65 arrays") << deepArrays(65) << false;
        QTest::newRow("64 objects") << deepObjects(64) << true;
        QTest::newRow("65 objects") << deepObjects(65) << false;
        // Each of the 32 rounds opens an object and an array, which makes 64, and the inner [1] is
        // the 65th. Counting the two kinds apart would give 32 and 33 and let it through.
        QTest::newRow("mixed 65") << nested("{\"a\":[", "]}", 32, "[1]") << false;
        // The outer array plus 63 levels is 64 at the deepest point. A count that never came down
        // at a closing bracket would reach 127.
        QTest::newRow("siblings do not add up")
            << QByteArray("[" + deepArrays(63) + "," + deepArrays(63) + "]") << true;
        QTest::newRow("brackets inside strings") << QByteArray("[\"" + QByteArray(200, '[') + "\"]") << true;
        // The string begins with an escaped quote. Taking that quote for the end of the string
        // would count the 200 braces after it as real levels.
        QTest::newRow("escaped quote keeps the string open")
            << QByteArray("[\"\\\"" + QByteArray(200, '{') + "\"]") << true;
        // Here the backslash is itself escaped, so the next quote does end the string and the 64
        // arrays lie inside the outer one, 65 in all. Misreading the quote as escaped would hide
        // them in the string.
        QTest::newRow("escaped backslash closes the string")
            << QByteArray("[\"\\\\\"," + deepArrays(64) + "]") << false;
        // If closers could push the count below zero, 100 of them would bring it to -100 and the
        // 65 arrays only back to -35, well under the limit.
        QTest::newRow("stray closers do not buy depth")
            << QByteArray(QByteArray(100, ']') + deepArrays(65)) << false;
        QTest::newRow("deep, 100000") << deepArrays() << false;
    }
    void depthScan()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, within);
        QCOMPARE(json::withinDepth(std::string_view(text.constData(), size_t(text.size()))), within);
        // Both readers refuse what the scan refuses, and read what it lets through.
        bool parsed = true;
        try {
            json::parse(text);
        } catch (const Error &e) {
            parsed = false;
            if (within)
                QFAIL(qPrintable(e.message()));
            // The message must be the one about depth even for the row that starts with stray
            // closers and is not JSON at all, so the depth check has to come before the parse.
            QCOMPARE(e.message(), json::tooDeepMessage());
        }
        QCOMPARE(parsed, within);
        // StoreClient reports the same refusal as a ResponseFormatError. Text that is too deep but
        // gets parsed fails on the check after the call; text within the limit that gets refused
        // fails in the handler.
        try {
            StoreClient::parseJson(QString::fromUtf8(text));
            QVERIFY(within);
        } catch (const ResponseFormatError &e) {
            QVERIFY(!within);
            QCOMPARE(e.message(), json::tooDeepMessage());
        }
    }

    // Seven readers with three bad answers each, plus two more shapes for the transactions, make
    // 23 rows.
    void badAnswerChangesNothing_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("post");
        QTest::addColumn<fake::Response>("answer");
        QTest::addColumn<QString>("logPrefix");
        QTest::addColumn<QString>("reason");
        const QString tooDeep = json::tooDeepMessage();
        const QString unreachable = QStringLiteral("Server unreachable: ");
        const QByteArray api = "/api/";
        // An empty `post` means the answer is set for the GET path. Otherwise `post` names the
        // action it is set for, and `path` serves only to look up the requests, as sign-in and
        // upload share /api/.
        struct Case {
            const char *name;
            Reader reader;
            QByteArray path;
            QByteArray post;
            QString prefix;
        };
        const Case cases[] = {
            {"statuses",
             Reader::Statuses,
             "/api_get/getStatus",
             {},
             QStringLiteral("Status sync API failed, checking local data: ")},
            {"payment types",
             Reader::PaymentTypes,
             "/api_get/getPaymentType",
             {},
             QStringLiteral("Payment types sync API failed, checking local data: ")},
            {"discounts",
             Reader::Discounts,
             "/api_get/getDiscount",
             {},
             QStringLiteral("Discount sync API failed, checking local data: ")},
            {"menu",
             Reader::Menu,
             "/api_get/getMenu",
             {},
             QStringLiteral("Menu sync API failed, checking local data: ")},
            {"transactions",
             Reader::Transactions,
             "/api_get/getTransactionToday",
             {},
             QStringLiteral("Failed to sync transactions from server: ")},
            {"sign-in", Reader::SignIn, api, "login", QStringLiteral("Login Exception: ")},
            {"upload answer", Reader::Upload, api, "save_transaction",
             QStringLiteral("JSON Parsing Error for Transaction ")},
        };
        for (const Case &c : cases) {
            QTest::addRow("%s, deep arrays", c.name)
                << c.reader << c.path << c.post << fake::Response::json(deepArrays()) << c.prefix << tooDeep;
            QTest::addRow("%s, deep objects", c.name)
                << c.reader << c.path << c.post << fake::Response::json(deepObjects()) << c.prefix << tooDeep;
            // A whole, valid answer of that reader would change the store; only its first half arrives.
            fake::Response cut = fake::Response::json(validAnswer(c.reader));
            cut.drop = fake::Response::Drop::MidBody;
            // An upload logs a broken connection under another prefix than an answer it can't
            // parse; the other readers use one prefix for both. The trailing space keeps this
            // prefix from matching the "Failed to sync transactions from server" line.
            const QString prefix =
                c.reader == Reader::Upload ? QStringLiteral("Failed to sync transaction ") : c.prefix;
            QTest::addRow("%s, closed mid-answer", c.name)
                << c.reader << c.path << c.post << cut << prefix << unreachable;
        }
        // The shapes the day's transactions are read from, each with the depth one level further in.
        const QByteArray today = "/api_get/getTransactionToday";
        const QString pullFailed = QStringLiteral("Failed to sync transactions from server: ");
        // The object around the data member adds one level, so the depth is 100,001. In the next
        // row an array and a record stand around the items, which makes 100,002.
        QTest::newRow("transactions, deep data member")
            << Reader::Transactions << today << QByteArray()
            << fake::Response::json("{\"data\":" + deepArrays() + "}") << pullFailed << tooDeep;
        QTest::newRow("transactions, deep inside a record")
            << Reader::Transactions << today << QByteArray()
            << fake::Response::json("[{\"transaction\":{\"transaction_CODE\":\"HI0703999999\"},\"items\":" +
                                    deepObjects() + "}]")
            << pullFailed << tooDeep;
    }
    void badAnswerChangesNothing()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, post);
        QFETCH(fake::Response, answer);
        QFETCH(QString, logPrefix);
        QFETCH(QString, reason);

        test::SyncEnv env;
        fillStore(env);
        // With no order waiting, the upload would have nothing to send and would never meet the
        // bad answer. It is added before the dump, so the comparison also shows that the order is
        // still pending and unaltered.
        if (reader == Reader::Upload) {
            const qint64 pending = test::addTransaction(env.db, test::TxRow(QStringLiteral("HI0703654321")));
            test::addLine(env.db, pending, 1, 25000);
        }
        const QStringList before = test::dumpTables(env.db, kAllTables);
        // The signed-in user is asked of AuthService, not read from the tables, so the dump alone
        // would not show a sign-in.
        const auto signedInBefore = AuthService::currentUser();
        if (post.isEmpty())
            env.server.setResponse(path, answer);
        else
            env.server.setPostResponse(post, answer);
        // Lines logged while the store was being filled must not enter the count of exactly one
        // report below.
        env.clearLog();

        test::run(runReader(reader));

        // Without this check a reader that sent no request would pass the comparison below, having
        // changed nothing.
        QVERIFY2(!env.server.requests(path).isEmpty(), "the answer was never asked for");
        QCOMPARE(test::dumpTables(env.db, kAllTables), before);
        QStringList reported;
        for (const QString &line : env.log()) {
            if (line.startsWith(logPrefix))
                reported << line;
        }
        // No line means the failure was swallowed, two that it was reported twice. The check also
        // has to come before first(), which needs a list that isn't empty.
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.first().contains(reason), qPrintable(reported.first().left(300)));
        if (reader == Reader::SignIn)
            QCOMPARE(AuthService::currentUser().has_value(), signedInBefore.has_value());

        // The sale left pending goes out once the server answers properly again.
        if (reader == Reader::Upload) {
            // The prepared answer stays in force until it is cleared, and the second run would
            // meet it again.
            env.server.clearResponses();
            test::run(runReader(reader));
            // One saved transaction and no row left with is_synced = 0 show that the failed
            // attempt neither lost the order nor marked it as sent.
            QCOMPARE(env.server.savedTransactions().size(), 1);
            QCOMPARE(
                env.db.scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 0"))
                    .toInt(),
                0);
        }
    }
};

QTEST_GUILESS_MAIN(TestBadAnswers)
#include "test_bad_answers.moc"
