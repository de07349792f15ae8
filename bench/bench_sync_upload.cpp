// Upload of 1,000 pending transactions to the fake store server, against a bare loop that sends the same
// 1,000 requests one after the other with the same network access manager.

#include "fake_store_server.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "services/database_service.h"
#include "services/sync/order_upload.h"
#include "services/sync/store_client.h"
#include "bench_util.h"
#include "utils/json_util.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>

using namespace selvane;

namespace {

constexpr int kTransactions = 1000;
constexpr int kRuns = 5;

// Writes orders with is_synced 0, each with three lines and one payment, all in one transaction.
// The amounts agree: 3 lines of 18000 make the 54000 of header and payment.
void addPendingTransactions(DatabaseService &db, int count)
{
    Transaction tx;
    QSqlQuery header(db.database()), line(db.database()), payment(db.database());
    header.prepare(QStringLiteral(
        "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, transaction_admin_ID, "
        "transaction_admin_name, transaction_DATE_CREATED, transaction_DATE_MODIFIED, "
        "transaction_NOT_DELETED, "
        "transaction_VOID_FLAG, transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, "
        "transaction_NOTE, transaction_CODE, transaction_status_ID) VALUES (?, ?, 1, 'Administrator', ?, ?, "
        "1, 0, ?, 0, 0, ?, ?, 4)"));
    line.prepare(
        QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                       "transaction_menu_order_pricelist_ID, "
                       "transaction_menu_order_PRICE, transaction_menu_order_DATE_CREATED, "
                       "transaction_menu_order_NOT_DELETED, "
                       "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                       "transaction_menu_order_discount_ID) "
                       "VALUES (?, ?, ?, ?, 1, 1, 0, 0)"));
    payment.prepare(
        QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_payment_type_ID, "
                       "transaction_payment_transaction_ID, "
                       "transaction_payment_NOMINAL, transaction_payment_DATE_CREATED, "
                       "transaction_payment_NOT_DELETED, is_synced) "
                       "VALUES (1, ?, ?, ?, 1, 0)"));
    for (int i = 0; i < count; ++i) {
        // Orders lie one second apart from 08:00:00, so no two share a date: i = 125 gives
        // 08:02:05 and i = 999 gives 08:16:39. The hour stays valid up to 57600 orders.
        const QString date = QStringLiteral("2025-03-07T%1:%2:%3.000")
                                 .arg(8 + i / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        header.addBindValue(QStringLiteral("Pelanggan %1").arg(i));
        header.addBindValue(date);
        header.addBindValue(date);
        header.addBindValue(date);
        header.addBindValue(54000.0);
        // Every fifth order has a note with spaces and a plus sign, both of which have a special
        // meaning in form encoding and must be escaped; the others store NULL.
        header.addBindValue(i % 5 == 0 ? QVariant(QStringLiteral("tanpa gula + es")) : QVariant());
        // Adding 100000 keeps the codes unique and equally long: HI0703100000 for the first order,
        // HI0703100999 for the thousandth.
        header.addBindValue(QStringLiteral("HI0703%1").arg(100000 + i));
        header.exec();
        // The lines and the payment need this id, and it must be read before their inserts replace
        // the connection's last insert id.
        const qint64 id = header.lastInsertId().toLongLong();
        for (int l = 0; l < 3; ++l) {
            line.addBindValue(id);
            line.addBindValue(1 + l);
            line.addBindValue(18000.0);
            line.addBindValue(date);
            line.exec();
        }
        payment.addBindValue(id);
        payment.addBindValue(54000.0);
        payment.addBindValue(date);
        payment.exec();
    }
    tx.commit();
}

// Sends one request at a time, waiting for each reply before the next post. Both parameters are
// taken by value, so the coroutine owns them while it is suspended and does not depend on the
// caller's temporaries.
QCoro::Task<> bareLoop(QString url, QList<QByteArray> bodies)
{
    QNetworkAccessManager &manager = StoreClient::network();
    for (const QByteArray &body : bodies) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = manager.post(request, body);
        co_await reply;
        // A request that got no HTTP answer has no status attribute, which reads as 0 and stops
        // the benchmark too.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            qFatal("bare loop: request refused");
        reply->readAll();
        // The caller of post() owns the reply. Deletion is left to the event loop because the
        // coroutine may have been resumed from one of the reply's own signals.
        reply->deleteLater();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::World world;
    fake::FakeStoreServer server;
    if (!server.listen())
        qFatal("fake store server cannot listen");
    qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());

    DatabaseService db;
    addPendingTransactions(db, kTransactions);
    QList<QByteArray> bodies;
    // Relies on the ids running from 1 without gaps, as they do in a new database filled by the
    // single call above. Encoding happens here, outside the timing, so the bare loop carries no
    // database or JSON work.
    for (qint64 id = 1; id <= kTransactions; ++id)
        bodies << StoreClient::encodeForm(
            {{QStringLiteral("post"), QStringLiteral("save_transaction")},
             {QStringLiteral("transaction_data"), json::dumpCompactText(db.transactionPayload(id))}});

    // "--only bare" or "--only upload" runs one side alone (for a profiler; under
    // `valgrind --tool=callgrind --instr-atstart=no` only the side's own work is counted).
    const QStringList args = app.arguments();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString side = only >= 0 ? args.value(only + 1) : QString();
    // "--mark-delay MS" stretches the wait of accepted orders for their mark, for a run many times slower
    // than real time (callgrind): the marks then come in the batches of a real run, not one per few orders.
    const qsizetype delayAt = args.indexOf(QStringLiteral("--mark-delay"));
    // Set before the first upload. A missing or unreadable number counts as 0 ms.
    if (delayAt >= 0)
        OrderUpload::setMarkDelay(std::chrono::milliseconds(args.value(delayAt + 1).toInt()));
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    // An unreadable number gives 0 runs; the medians of the empty lists then print as 0.
    const int runs = runsAt >= 0 ? args.value(runsAt + 1).toInt() : kRuns;
    std::vector<double> bare, upload;
    for (int run = 0; run < runs; ++run) {
        {
            // One Quiet covers both sides, so they run under the same conditions. Its block ends
            // before the check below.
            bench::Quiet quiet;
            if (side != u"upload")
                bare.push_back(bench::timeMs([&] {
                    bench::counted(
                        [&] { bench::run(bareLoop(server.baseUrl() + QStringLiteral("/api/"), bodies)); });
                }));
            // The previous run left the orders marked as synced; without this reset the second
            // upload would find nothing to send. It stands outside both timings.
            sql::run(QStringLiteral("UPDATE cafe_transaction SET is_synced = 0"));
            if (side != u"bare")
                upload.push_back(bench::timeMs(
                    [&] { bench::counted([] { bench::run(DatabaseService().syncOrdersToServer()); }); }));
        }
        // Nothing was uploaded in this case, so the count below would be 0 and end the program.
        if (side == u"bare")
            continue;
        // An upload counts only if all orders were accepted; a partial one would be timed as too
        // fast.
        const int synced =
            sql::scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction WHERE is_synced = 1")).toInt();
        if (synced != kTransactions)
            qFatal("upload: %d of %d transactions accepted", synced, kTransactions);
        server.clearRequests();
    }
    // With only one side run, the other list is empty and its median is 0, so the ratio prints as
    // 0.00.
    bench::printFigure("upload of 1000 pending transactions (target <= 1.15)", bench::median(upload),
                       "bare loop of 1000 requests", bench::median(bare));
    return 0;
}
