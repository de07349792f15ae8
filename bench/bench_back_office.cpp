// The back office on real widgets, offscreen: opening the order history until its first cards are drawn,
// until every order is read, and the longest turn of the event loop meanwhile, on a year and on three years
// of a busy café; the history's "Export CSV" of every order of three years and its longest turn; one search
// keystroke's refilter and redraw; a dashboard load with the fake store server on loopback answering a day
// of 2,000 transactions; and, on three years, the backup that follows a Z (and the day's first sign-in): the
// longest event-loop turn while it runs and its time beside SQLite's own backup of the same file. Each
// figure is a median next to a baseline measured in the same run.

#include "bench_util.h"
#include "fake_store_server.h"
#include "sales_data_generator.h"
#include "server_day.h"

#include "screens/dashboard/dashboard_content.h"
#include "screens/history/csv_export.h"
#include "screens/history/order_card.h"
#include "screens/history/order_history_content.h"
#include "services/database/backups.h"
#include "services/database/sql.h"
#include "services/database/transaction.h"
#include "services/database_service.h"
#include "utils/json_util.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLineEdit>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace selvane;

namespace {

volatile qint64 g_sink = 0;

// The baseline of an opening: every live order's header columns read with one plain SQLite statement.
double plainHeaderRead(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT transaction_ID, transaction_CODE, transaction_CUSTOMER_NAME, transaction_DATE, "
        "transaction_status_ID, is_synced, transaction_GRAND_TOTAL FROM cafe_transaction "
        "WHERE transaction_NOT_DELETED = 1 ORDER BY transaction_DATE DESC",
        -1, &stmt, nullptr);
    const double ms = bench::timeMs([&] {
        qint64 acc = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            acc += sqlite3_column_int64(stmt, 0) + sqlite3_column_bytes(stmt, 1) +
                   sqlite3_column_bytes(stmt, 2) + sqlite3_column_bytes(stmt, 3) +
                   sqlite3_column_int64(stmt, 4) + sqlite3_column_int64(stmt, 5) +
                   qint64(sqlite3_column_double(stmt, 6));
        }
        g_sink = g_sink + acc;
    });
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms;
}

// A section in a window of the shell's size.
struct Frame {
    explicit Frame(QWidget *content)
    {
        window.resize(1280, 720);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        if (content)
            column->addWidget(content);
    }
    QWidget window;
};

// Notes when the first order card is painted.
class FirstCardPaint : public QObject
{
public:
    explicit FirstCardPaint(const QElapsedTimer &clock) : m_clock(clock) {}
    double at = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (at < 0 && event->type() == QEvent::Paint && qobject_cast<OrderCard *>(watched))
            at = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

struct Opening {
    double firstCards = 0;  // from creating the section to its first card painted
    double searchable = 0;  // to every order's header read (the search covers them all)
    double longestTurn = 0; // the longest the event loop was held at once meanwhile
};

// Opens the section and turns the event loop by hand, one pass at a time, until every order is read and a
// card is painted: each pass (and the construction before the first) is one turn a keystroke may wait for.
// `counted`: the opening alone is counted under callgrind.
Opening openHistory(std::unique_ptr<Frame> *keep = nullptr, bool counted = false)
{
    auto frame = std::make_unique<Frame>(nullptr);
    Opening o;
    const auto open = [&] {
        bench::Quiet quiet;
        QElapsedTimer clock;
        FirstCardPaint paints(clock);
        qApp->installEventFilter(&paints);
        clock.start();
        auto *history = new OrderHistoryContent;
        frame->window.layout()->addWidget(history);
        bool loaded = false;
        QObject::connect(history, &OrderHistoryContent::ordersLoaded, [&loaded] { loaded = true; });
        frame->window.show();
        o.longestTurn = double(clock.nsecsElapsed()) / 1e6;
        while (!loaded || paints.at < 0) {
            QElapsedTimer turn;
            turn.start();
            if (loaded)
                frame->window.repaint();
            else
                QCoreApplication::processEvents();
            o.longestTurn = std::max(o.longestTurn, double(turn.nsecsElapsed()) / 1e6);
        }
        o.searchable = double(clock.nsecsElapsed()) / 1e6;
        o.firstCards = paints.at;
        qApp->removeEventFilter(&paints);
        if (history->shownCards().isEmpty())
            qFatal("no cards were drawn");
    };
    if (counted)
        bench::counted(open);
    else
        open();
    if (keep)
        *keep = std::move(frame);
    return o;
}

Opening openings(int runs)
{
    openHistory(); // warm caches and statements alike
    std::vector<double> first, all, turns;
    for (int i = 0; i < runs; ++i) {
        const Opening o = openHistory();
        first.push_back(o.firstCards);
        all.push_back(o.searchable);
        turns.push_back(o.longestTurn);
    }
    return {bench::median(first), bench::median(all), bench::median(turns)};
}

void printOpening(const char *years, const Opening &o, double plain)
{
    const std::string y(years);
    bench::printFigure(("history open to first cards, " + y + " (target < 150)").c_str(), o.firstCards,
                       "plain read of the headers", plain);
    bench::printFigure(("history open until every order is searchable, " + y + " (target 1.5x)").c_str(),
                       o.searchable, "plain read of the headers", plain);
    bench::printFigure(("longest event-loop turn meanwhile, " + y + " (target < 50)").c_str(), o.longestTurn,
                       "plain read of the headers", plain);
}

double medianPlainRead(const QString &path, int runs)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i)
        v.push_back(plainHeaderRead(path));
    return bench::median(v);
}

// The baseline of an export: the same rows the CSV is made of (every live order's header, its live lines
// and all its payments), read with plain SQLite statements.
double plainExportRead(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const char *reads[] = {
        "SELECT * FROM cafe_transaction WHERE transaction_NOT_DELETED = 1",
        "SELECT m.transaction_menu_order_transaction_ID, m.transaction_menu_order_pricelist_ID, "
        "m.transaction_menu_order_PRICE, m.transaction_menu_order_DISCOUNT, "
        "m.transaction_menu_order_discount_ID FROM cafe_transaction_menu_order m JOIN cafe_transaction t ON "
        "t.transaction_ID = m.transaction_menu_order_transaction_ID WHERE t.transaction_NOT_DELETED = 1 AND "
        "m.transaction_menu_order_NOT_DELETED = 1",
        "SELECT p.* FROM cafe_transaction_payment p JOIN cafe_transaction t ON t.transaction_ID = "
        "p.transaction_payment_transaction_ID WHERE t.transaction_NOT_DELETED = 1"};
    const double ms = bench::timeMs([&] {
        qint64 acc = 0;
        for (const char *text : reads) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, text, -1, &stmt, nullptr);
            const int columns = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    acc += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                       : sqlite3_column_int64(stmt, c);
            }
            sqlite3_finalize(stmt);
        }
        g_sink = g_sink + acc;
    });
    sqlite3_close(db);
    return ms;
}

struct Export {
    double total = 0;       // from the file chosen to the file written
    double longestTurn = 0; // the longest the event loop was held at once meanwhile
};

// "Export CSV" of every live order, newest first, into `target`, turning the event loop by hand.
Export exportHistory(QWidget *parent, const QList<qint64> &ids, const QString &target)
{
    HistoryCsvExport::setFileChooser(
        [target](QWidget *, QString) -> QCoro::Task<QString> { co_return target; });
    Export e;
    bench::Quiet quiet;
    bool done = false;
    QElapsedTimer clock, turn;
    clock.start();
    turn.start();
    // Runs up to its first wait at once: that is the first turn.
    QCoro::Task<> task = [](QWidget *p, QList<qint64> all, bool *finished) -> QCoro::Task<> {
        co_await HistoryCsvExport::run(p, std::move(all));
        *finished = true;
    }(parent, ids, &done);
    e.longestTurn = double(turn.nsecsElapsed()) / 1e6;
    while (!done) {
        turn.restart();
        QCoreApplication::processEvents();
        e.longestTurn = std::max(e.longestTurn, double(turn.nsecsElapsed()) / 1e6);
    }
    e.total = double(clock.nsecsElapsed()) / 1e6;
    if (QFileInfo(target).size() == 0)
        qFatal("the export wrote nothing");
    return e;
}

void printExport(const char *years, const QString &path, int runs)
{
    QList<qint64> ids;
    for (const QVariantMap &row : sql::rows(QStringLiteral(
             "SELECT transaction_ID AS id FROM cafe_transaction WHERE transaction_NOT_DELETED = 1 "
             "ORDER BY transaction_DATE DESC, transaction_ID DESC")))
        ids << row.value(QStringLiteral("id")).toLongLong();
    QTemporaryDir out;
    Frame frame(nullptr);
    frame.window.show();
    const QString target = QDir(out.path()).filePath(QStringLiteral("orders.csv"));
    exportHistory(&frame.window, ids, target); // warm caches and statements alike
    std::vector<double> totals, turns, plain;
    for (int i = 0; i < runs; ++i) {
        const Export e = exportHistory(&frame.window, ids, target);
        totals.push_back(e.total);
        turns.push_back(e.longestTurn);
        plain.push_back(plainExportRead(path));
    }
    const std::string y(years);
    const double baseline = bench::median(plain);
    std::printf("history export: %lld orders, %.1f MB\n", qint64(ids.size()),
                double(QFileInfo(target).size()) / 1e6);
    bench::printFigure(("history CSV export, " + y + " (target 2x)").c_str(), bench::median(totals),
                       "plain read of the same rows", baseline);
    bench::printFigure(("longest event-loop turn meanwhile, " + y + " (target < 50)").c_str(),
                       bench::median(turns), "plain read of the same rows", baseline);
}

// The baseline of a backup: SQLite's own online backup of the file, all pages in one step, to a new file.
double plainBackup(const QString &path, const QString &target)
{
    QFile::remove(target);
    sqlite3 *source = nullptr;
    sqlite3 *copy = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(target.toUtf8().constData(), &copy);
    const double ms = bench::timeMs([&] {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    });
    sqlite3_close(copy);
    sqlite3_close(source);
    QFile::remove(target);
    return ms;
}

struct BackupRun {
    double ms = 0;
    double longestTurn = 0;
};

// The backup after a Z as the till runs it, with the event loop turned by hand meanwhile: each pass of
// processEvents is one turn a tap on the screen may wait for (the pauses between passes are not turns).
BackupRun backupAfterZ()
{
    BackupRun run;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    auto task = [](bool *finished) -> QCoro::Task<> {
        co_await Backups::backupNowAsync();
        *finished = true;
    }(&done);
    run.longestTurn = double(clock.nsecsElapsed()) / 1e6;
    while (!done) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        run.longestTurn = std::max(run.longestTurn, double(turn.nsecsElapsed()) / 1e6);
        QThread::usleep(500);
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    return run;
}

void printBackups(const QString &path, int runs)
{
    DatabaseService().database();
    const QString target = path + QStringLiteral(".bench-copy");
    std::vector<double> plain, copies, afterZ, turns;
    {
        bench::Quiet quiet;
        for (int i = 0; i <= runs; ++i) {
            const double base = plainBackup(path, target);
            const double copy = bench::timeMs([&] { Backups::copyDatabase(path, target); });
            QFile::remove(target);
            const BackupRun z = backupAfterZ();
            if (i > 0) { // the first run warms the caches
                plain.push_back(base);
                copies.push_back(copy);
                afterZ.push_back(z.ms);
                turns.push_back(z.longestTurn);
            }
        }
    }
    bench::printFigure("backup copy, 3 years (target <= 1.5x)", bench::median(copies),
                       "SQLite's backup, one step", bench::median(plain));
    bench::printFigure("backup after a Z, copy and its check, 3 years", bench::median(afterZ),
                       "SQLite's backup, one step", bench::median(plain));
    bench::printFigure("longest event-loop turn during it, 3 years (target < 50)", bench::median(turns),
                       "the backup after a Z", bench::median(afterZ));
}

// Puts the database back to the generated orders alone.
void dropDay(qint64 lastId)
{
    Transaction tx;
    sql::run(QStringLiteral(
                 "DELETE FROM cafe_transaction_menu_order WHERE transaction_menu_order_transaction_ID > ?"),
             {lastId});
    sql::run(
        QStringLiteral("DELETE FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID > ?"),
        {lastId});
    sql::run(QStringLiteral("DELETE FROM cafe_transaction WHERE transaction_ID > ?"), {lastId});
    tx.commit();
}

QString freshStore(const QString &dir, const QDate &today, int years)
{
    DatabaseService::closeConnection();
    qputenv("XDG_DATA_HOME", QDir(dir).filePath(QStringLiteral("data")).toUtf8());
    DatabaseService().database(); // the tables, then the orders written beside the open connection
    const QString path = DatabaseService::databasePath();
    DatabaseService::closeConnection();
    const bench::SalesDataCounts counts = bench::generateSalesYear(path, today, 20250503, years);
    std::printf("%d year(s) of data: %lld orders, %lld line rows, %lld payments\n", years, counts.orders,
                counts.lineRows, counts.payments);
    std::fflush(stdout);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::World world;
    QTemporaryDir oneYear, threeYears;
    const QDate today = QDate::currentDate();
    constexpr int kRuns = 7;
    // "--only 3years" measures the three years' openings alone, "--only backup" the three years' backups
    // alone; "--only count" makes three years and opens
    // the history once more after a warm opening, that last opening alone counted (run it under
    // `valgrind --tool=callgrind --instr-atstart=no`); "--only export" makes three years and exports them.
    const QStringList args = app.arguments();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString side = only >= 0 ? args.value(only + 1) : QString();
    if (side == u"export") {
        const QString path = freshStore(threeYears.path(), today, 3);
        printExport("3 years", path, 3);
        DatabaseService::closeConnection();
        return 0;
    }
    if (side == u"backup") {
        printBackups(freshStore(threeYears.path(), today, 3), 5);
        DatabaseService::closeConnection();
        return 0;
    }
    if (side == u"3years" || side == u"count") {
        const QString path = freshStore(threeYears.path(), today, 3);
        if (side == u"count") {
            openHistory();
            openHistory(nullptr, true);
        } else {
            printOpening("3 years", openings(kRuns), medianPlainRead(path, kRuns));
        }
        DatabaseService::closeConnection();
        return 0;
    }

    // ---- a year ----
    const QString yearPath = freshStore(oneYear.path(), today, 1);
    const double yearPlain = medianPlainRead(yearPath, kRuns);
    printOpening("1 year", openings(kRuns), yearPlain);

    // One keystroke: the search text grows and shrinks a letter at a time, each change drawn at once.
    {
        std::unique_ptr<Frame> frame;
        openHistory(&frame);
        auto *search = frame->window.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        const QStringList steps{
            QStringLiteral("s"),   QStringLiteral("sa"), QStringLiteral("sar"), QStringLiteral("sari"),
            QStringLiteral("sar"), QStringLiteral("sa"), QStringLiteral("s"),   QString(),
            QStringLiteral("h"),   QStringLiteral("hi"), QStringLiteral("hi1"), QStringLiteral("hi12"),
            QStringLiteral("hi1"), QStringLiteral("hi"), QStringLiteral("h"),   QString()};
        std::vector<double> keys, plain;
        {
            bench::Quiet quiet;
            for (int round = 0; round < 3; ++round) {
                for (const QString &text : steps) {
                    keys.push_back(bench::timeMs([&] {
                        search->setText(text);
                        QCoreApplication::processEvents();
                        frame->window.repaint();
                    }));
                }
            }
        }
        // The baseline: the same texts matched against every order's lower-cased code and name, alone.
        QList<std::pair<QString, QString>> keysOf;
        for (const OrderEntry &e : DatabaseService().getOrderHeaders())
            keysOf.append(
                {e.transaction.value(QStringLiteral("transaction_CODE")).toString().toLower(),
                 e.transaction.value(QStringLiteral("transaction_CUSTOMER_NAME")).toString().toLower()});
        for (int round = 0; round < 3; ++round) {
            for (const QString &text : steps) {
                plain.push_back(bench::timeMs([&] {
                    qint64 n = 0;
                    for (const auto &[code, name] : std::as_const(keysOf))
                        n += code.contains(text) || name.contains(text);
                    g_sink = g_sink + n;
                }));
            }
        }
        bench::printFigure("one search keystroke, refilter and redraw, 1 year (target < 50)",
                           bench::median(keys), "bare match of the texts", bench::median(plain));
    }

    // A dashboard load: local figures, the five synchronisation steps against the server on loopback
    // (a day of 2,000 transactions to merge), the local figures again.
    {
        fake::FakeStoreServer server;
        if (!server.listen())
            qFatal("fake store server cannot listen");
        qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8());
        Json body = Json::array();
        for (const Json &r : bench::serverDay(today, 2000))
            body.push_back(r);
        server.setTransactionsTodayJson(QByteArray::fromStdString(json::dumpCompact(body)));
        const qint64 lastId =
            sql::scalar(QStringLiteral("SELECT MAX(transaction_ID) FROM cafe_transaction")).toLongLong();
        std::vector<double> loads, pulls;
        for (int run = 0; run <= 5; ++run) {
            dropDay(lastId);
            bench::Quiet quiet;
            Frame frame(nullptr);
            const double ms = bench::timeMs([&] {
                auto *dashboard = new DashboardContent;
                bool finished = false;
                QObject::connect(dashboard, &DashboardContent::salesSummaryLoadFinished,
                                 [&finished] { finished = true; });
                frame.window.layout()->addWidget(dashboard);
                frame.window.show();
                while (!finished)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                frame.window.repaint();
            });
            dropDay(lastId);
            const double pull =
                bench::timeMs([&] { bench::run(DatabaseService().syncTransactionsFromServer()); });
            if (run > 0) { // the first run warms the caches
                loads.push_back(ms);
                pulls.push_back(pull);
            }
        }
        dropDay(lastId);
        qunsetenv("SELVANE_SERVER_URL");
        bench::printFigure("dashboard load, 1 year, 2000 pulled (target < 1000)", bench::median(loads),
                           "the transaction pull alone", bench::median(pulls));
    }

    // ---- three years ----
    const QString threePath = freshStore(threeYears.path(), today, 3);
    const double threePlain = medianPlainRead(threePath, kRuns);
    printOpening("3 years", openings(kRuns), threePlain);
    printExport("3 years", threePath, 3);
    printBackups(threePath, 5);
    DatabaseService::closeConnection();
    return 0;
}
