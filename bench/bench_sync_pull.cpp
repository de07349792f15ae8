// Pull-merge of a day of server transactions into a database holding a year of a busy café's data, against
// plain inserts of the same rows; and the same day doubled, to see that the merge grows linearly.

#include "fake_store_server.h"
#include "sales_data_generator.h"
#include "server_day.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "services/database_service.h"
#include "bench_util.h"
#include "utils/json_util.h"

#include <QDate>
#include <QSqlQuery>

using namespace selvane;

namespace {

// An odd count, so that bench::median has a true middle: of five sorted times it takes index 2.
constexpr int kRuns = 5;

// The baseline: the same rows with plain prepared inserts in one transaction (values prepared beforehand).
struct PlainRows {
    // The three lists run in parallel: index i is the same transaction in each. The transaction id
    // is left out of lines and payments because it is known only once insertPlain has inserted the
    // header.
    QList<QVariantList> headers;
    QList<QList<QVariantList>> lines;
    QList<QVariantList> payments;
};

// Reads the JSON before the clock starts, so that the baseline times binding and inserting and no
// parsing. Name, date, code and item ids come from the record; prices, totals and flags are fixed
// numbers, not the record's own amounts.
PlainRows plainRows(const QList<Json> &records)
{
    PlainRows rows;
    for (const Json &r : records) {
        const Json &h = r.at("transaction");
        const QString when = DatabaseService::normalizeDate(json::toQString(h.at("transaction_DATE")));
        // Values bind by position, so their order must match the column list in insertPlain; one
        // value too many or too few shifts the rest into the wrong columns. The empty QVariant
        // stores NULL as the note.
        rows.headers.append({json::toQString(h.at("transaction_CUSTOMER_NAME")), when, 2, when, when, 1, 0,
                             72000.0, 0, 1, QVariant(), json::toQString(h.at("transaction_CODE")), 4});
        QList<QVariantList> lines;
        for (const Json &l : r.at("items"))
            lines.append(
                {json::toQString(l.at("transaction_menu_order_pricelist_ID")), 18000.0, when, 1, 2, 0.0, 0});
        rows.lines.append(lines);
        rows.payments.append({1, 72000.0, when, 1});
    }
    return rows;
}

void insertPlain(DatabaseService &db, const PlainRows &rows)
{
    Transaction tx;
    QSqlQuery header(db.database()), line(db.database()), payment(db.database());
    header.prepare(QStringLiteral(
        "INSERT INTO cafe_transaction (transaction_CUSTOMER_NAME, transaction_DATE, transaction_admin_ID, "
        "transaction_DATE_CREATED, transaction_DATE_MODIFIED, transaction_NOT_DELETED, "
        "transaction_VOID_FLAG, "
        "transaction_GRAND_TOTAL, transaction_discount_percentage_ID, is_synced, transaction_NOTE, "
        "transaction_CODE, "
        "transaction_status_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    line.prepare(
        QStringLiteral("INSERT INTO cafe_transaction_menu_order (transaction_menu_order_transaction_ID, "
                       "transaction_menu_order_pricelist_ID, "
                       "transaction_menu_order_PRICE, transaction_menu_order_DATE_CREATED, "
                       "transaction_menu_order_NOT_DELETED, "
                       "transaction_menu_order_admin_ID, transaction_menu_order_DISCOUNT, "
                       "transaction_menu_order_discount_ID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    payment.prepare(
        QStringLiteral("INSERT INTO cafe_transaction_payment (transaction_payment_transaction_ID, "
                       "transaction_payment_payment_type_ID, "
                       "transaction_payment_NOMINAL, transaction_payment_DATE_CREATED, "
                       "transaction_payment_NOT_DELETED, is_synced) "
                       "VALUES (?, ?, ?, ?, ?, 1)"));
    // The three queries are prepared once and reused: after exec() the next addBindValue starts
    // again at the first placeholder.
    for (qsizetype i = 0; i < rows.headers.size(); ++i) {
        for (const QVariant &v : rows.headers[i])
            header.addBindValue(v);
        header.exec();
        // Read before the lines go in: SQLite keeps one last insert id per connection, and the
        // line and payment inserts overwrite it.
        const qint64 id = header.lastInsertId().toLongLong();
        for (const QVariantList &l : rows.lines[i]) {
            line.addBindValue(id);
            for (const QVariant &v : l)
                line.addBindValue(v);
            line.exec();
        }
        payment.addBindValue(id);
        for (const QVariant &v : rows.payments[i])
            payment.addBindValue(v);
        payment.exec();
    }
    tx.commit();
}

// Puts the database back to the year alone.
void dropDay(qint64 lastYearId)
{
    // The id alone tells the day from the year, so this holds as long as the added transactions
    // get ids above lastYearId. Lines and payments are found by the transaction they belong to,
    // not by their own ids.
    Transaction tx;
    sql::run(QStringLiteral(
                 "DELETE FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID > ?"),
             {lastYearId});
    sql::run(
        QStringLiteral("DELETE FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID > ?"),
        {lastYearId});
    sql::run(QStringLiteral("DELETE FROM cafe_transaction WHERE transaction_ID > ?"), {lastYearId});
    tx.commit();
}

struct Figures {
    // Median milliseconds: the merge of new rows, the merge of the same rows once more, and the
    // plain inserts. A zero means not measured; printFigure then shows a ratio of 0 instead of
    // dividing by it.
    double merge = 0, again = 0, plain = 0;
};

// Alternates the plain inserts and the merge within each run, so that a slow spell of the machine
// touches both sides. Each starts from the year alone, and the clean-up between them stays outside
// the timing.
Figures measure(DatabaseService &db, const QList<Json> &records, qint64 lastYearId)
{
    const PlainRows rows = plainRows(records);
    std::vector<double> merge, again, plain;
    for (int run = 0; run < kRuns; ++run) {
        dropDay(lastYearId);
        plain.push_back(bench::timeMs([&] { insertPlain(db, rows); }));
        dropDay(lastYearId);
        // The count comes back out of the timed call, because a merge that skipped records would
        // look fast and make the figure worthless.
        int stored = 0;
        merge.push_back(bench::timeMs([&] { stored = db.mergeTransactions(records); }));
        if (stored != records.size())
            qFatal("merge stored %d of %d", stored, int(records.size()));
        // The same day pulled again: every header is found by its code and updated in place.
        again.push_back(bench::timeMs([&] { db.mergeTransactions(records); }));
    }
    // Leaves the year alone again, since the next measurement and the loopback pull use the same
    // database.
    dropDay(lastYearId);
    return {bench::median(merge), bench::median(again), bench::median(plain)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the database is opened, because it points the data and settings directories at
    // temporary ones.
    bench::World world;
    const QDate today = QDate::currentDate();
    DatabaseService db;
    db.database(); // the tables, then a year of a busy café written beside the open connection
    bench::generateSalesYear(DatabaseService::databasePath(), today);
    // Taken after the year is written and before a day is added: it is the border that dropDay
    // deletes above.
    const qint64 lastYearId =
        sql::scalar(QStringLiteral("SELECT MAX(transaction_ID) FROM cafe_transaction")).toLongLong();
    std::printf("year of data: %d orders, %d line rows, %d payments\n",
                sql::scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction")).toInt(),
                sql::scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_menu_order")).toInt(),
                sql::scalar(QStringLiteral("SELECT COUNT(*) FROM cafe_transaction_payment")).toInt());

    const QList<Json> day = bench::serverDay(today, 2000);
    const QList<Json> twoDays = bench::serverDay(today, 4000);

    // "--only plain" or "--only pull" runs one side alone (for a profiler; under
    // `valgrind --tool=callgrind --instr-atstart=no` only the side's own work is counted), "--only none"
    // neither.
    const QStringList args = app.arguments();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    // A missing value after "--only" gives an empty string, which means the full run. Any word
    // other than "plain" and "none" leads to the pull alone.
    const QString side = only >= 0 ? args.value(only + 1) : QString();
    if (side == u"plain") {
        const PlainRows rows = plainRows(day);
        for (int run = 0; run < kRuns; ++run) {
            // Needed before each insert, or the rows of the earlier runs would pile up and later
            // runs would work on a larger database.
            dropDay(lastYearId);
            bench::counted([&] { insertPlain(db, rows); });
        }
        return 0;
    }

    Figures one, two;
    if (side.isEmpty()) {
        one = measure(db, day, lastYearId);
        two = measure(db, twoDays, lastYearId);
        bench::printFigure("merge of 2000 new server transactions (target <= 3)", one.merge,
                           "plain inserts, same rows", one.plain);
        bench::printFigure("same 2000 pulled again (updated in place)", one.again, "plain inserts, same rows",
                           one.plain);
        bench::printFigure("merge of 4000 new server transactions", two.merge, "plain inserts, same rows",
                           two.plain);
        // Both sides here are merges: 40 ms for 2000 and 80 ms for 4000 would give 2.00, while
        // quadratic growth would tend towards 4.
        bench::printFigure("4000 against 2000: merge (linear: about 2)", two.merge, "merge of 2000",
                           one.merge);
    }

    // The whole pull over loopback: request, reading 2000 records and the merge.
    fake::FakeStoreServer server;
    if (!server.listen())
        qFatal("fake store server cannot listen");
    qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());
    // Packs the same 2000 records into one JSON array, so that the pull stores what the direct
    // merge stored and the two figures can be compared.
    Json body = Json::array();
    for (const Json &r : day)
        body.push_back(r);
    server.setTransactionsTodayJson(QByteArray::fromStdString(json::dumpCompact(body)));
    // Stops after all the preparation, so a profile of this run shows what the set-up alone costs.
    if (side == u"none")
        return 0;
    std::vector<double> pulls;
    for (int run = 0; run < kRuns; ++run) {
        dropDay(lastYearId);
        // Silences standard output only inside the loop body; the figure below is printed after
        // the last Quiet has restored it.
        bench::Quiet quiet;
        pulls.push_back(bench::timeMs(
            [&] { bench::counted([] { bench::run(DatabaseService().syncTransactionsFromServer()); }); }));
    }
    // When the pull runs alone, one.plain is still 0, so the baseline and the ratio print as 0.
    bench::printFigure("whole pull of 2000 over loopback (request, read, merge)", bench::median(pulls),
                       "plain inserts, same rows", one.plain);
    return 0;
}
