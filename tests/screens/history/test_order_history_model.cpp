// The order history's list model and its filter proxy on a real store: paged header reads that walk the
// orders in the list's order whatever the page size, fetch-more until every order is read, and both models
// checked by QAbstractItemModelTester through reloads, pages and filter changes.

#include "history_fixture.h"
#include "screens/history/order_history_model.h"
#include "screens/history/order_history_proxy.h"

#include <QAbstractItemModelTester>

using namespace selvane;
using namespace selvane::test;

class TestOrderHistoryModel : public QObject
{
    Q_OBJECT

    // 40 orders: dates that repeat (four orders a minute), four without a date, one dated by a number
    // (numbers sort below every text), deleted ones, statuses held, finished, void and none.
    static QList<qint64> seed(HistoryWorld &w)
    {
        const QList<QVariant> statuses{4, 2, 5, QVariant(QMetaType::fromType<qint64>())};
        for (int i = 0; i < 40; ++i) {
            const qint64 id =
                w.save(QStringLiteral("HI%1").arg(i, 4, 10, QLatin1Char('0')), w.oneCoffee(),
                       QStringLiteral("4"), {}, i % 5 == 0 ? QStringLiteral("Ömer") : QString());
            QVariant date = QStringLiteral("2026-03-01T08:%1:00").arg(i / 4, 2, 10, QLatin1Char('0'));
            if (i % 9 == 3)
                date = QVariant(QMetaType::fromType<QString>());
            if (i == 20)
                date = qint64(20260301);
            w.pos.db.exec(QStringLiteral("UPDATE cafe_transaction SET transaction_DATE = ?, "
                                         "transaction_status_ID = ?, transaction_NOT_DELETED = ? "
                                         "WHERE transaction_ID = ?"),
                          {date, statuses.at(i % statuses.size()), i % 11 == 7 ? 0 : 1, id});
        }
        // The list's order, asked of SQLite itself.
        QList<qint64> ids;
        for (const QVariantMap &r : w.pos.db.select(QStringLiteral(
                 "SELECT transaction_ID FROM cafe_transaction WHERE transaction_NOT_DELETED = 1 "
                 "ORDER BY transaction_DATE DESC, transaction_ID DESC")))
            ids << r.value(QStringLiteral("transaction_ID")).toLongLong();
        return ids;
    }

    static QList<qint64> idsOf(const QList<OrderEntry> &entries)
    {
        QList<qint64> ids;
        for (const OrderEntry &e : entries)
            ids << e.transaction.value(QStringLiteral("transaction_ID")).toLongLong();
        return ids;
    }

private Q_SLOTS:
    void pagesWalkTheListInOrder_data()
    {
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<bool>("expired"); // a deadline already past still moves the read on
        for (int rows : {1, 2, 3, 4, 5, 17, 1000})
            QTest::addRow("%d a page", rows) << rows << false;
        QTest::newRow("deadline passed") << 1000 << true;
    }
    void pagesWalkTheListInOrder()
    {
        QFETCH(int, pageRows);
        QFETCH(bool, expired);
        HistoryWorld w;
        const QList<qint64> expected = seed(w);
        QCOMPARE(expected.size(), 37);
        OrderHeaderCursor cursor;
        QList<OrderEntry> read;
        for (int guard = 0; !cursor.done && guard < 200; ++guard) {
            const QList<OrderEntry> page = w.pos.db.getOrderHeaderPage(
                cursor, pageRows, expired ? QDeadlineTimer(0) : QDeadlineTimer::Forever);
            QVERIFY(page.size() <= pageRows);
            read << page;
        }
        QVERIFY(cursor.done);
        QCOMPARE(idsOf(read), expected);
        // Each page carries what the whole read of the headers gives.
        const QList<OrderEntry> whole = w.pos.db.getOrderHeaders();
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(read.at(i).transaction.toMap(), whole.at(i).transaction.toMap());
        // A done cursor reads nothing more.
        QVERIFY(w.pos.db.getOrderHeaderPage(cursor, pageRows, QDeadlineTimer::Forever).isEmpty());
    }

    void modelsPassTheTester()
    {
        HistoryWorld w;
        const QList<qint64> expected = seed(w);
        OrderHistoryModel model;
        OrderHistoryProxy proxy(&model);
        QAbstractItemModelTester modelCheck(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester proxyCheck(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy completed(&model, &OrderHistoryModel::completed);

        for (int round = 0; round < 2; ++round) {
            model.reload();
            QCOMPARE(model.rowCount(), 0);
            QVERIFY(proxy.canFetchMore({}));
            model.fetchPage(5, -1);
            QCOMPARE(model.rowCount(), 5);
            proxy.setQuery(QStringLiteral("ÖMER"));
            while (proxy.canFetchMore({}))
                proxy.fetchMore({}); // through the proxy, as a view asks
            QCOMPARE(completed.size(), round + 1);
            QCOMPARE(model.rowCount(), expected.size());
            QList<qint64> ids;
            for (int r = 0; r < model.rowCount(); ++r)
                ids << model.data(model.index(r), OrderHistoryModel::IdRole).toLongLong();
            QCOMPARE(ids, expected);

            // Every fifth order is Ömer's; the held ones among them; then none.
            QStringList codes;
            for (int r = 0; r < proxy.rowCount(); ++r)
                codes << proxy.data(proxy.index(r, 0)).toString();
            QCOMPARE(codes.size(), 8);
            for (const QString &c : std::as_const(codes))
                QCOMPARE(c.mid(2).toInt() % 5, 0);
            proxy.setStatus(QStringLiteral("2"));
            for (int r = 0; r < proxy.rowCount(); ++r)
                QCOMPARE(proxy.data(proxy.index(r, 0), OrderHistoryModel::StatusRole).toString(),
                         QStringLiteral("2"));
            proxy.setQuery(QString());
            proxy.setStatus(OrderHistoryFilter::allStatuses());
            QCOMPARE(proxy.rowCount(), model.rowCount());
        }

        // Contents are read once per order, in batches, and an order gone meanwhile keeps its header.
        QSignalSpy contents(&model, &OrderHistoryModel::contentsLoaded);
        w.pos.db.exec(QStringLiteral("DELETE FROM cafe_transaction WHERE transaction_ID = ?"),
                      {model.idAt(1)});
        model.loadContents({0, 1, 2});
        model.loadContents({1, 2, 3});
        QCOMPARE(contents.size(), 2);
        QCOMPARE(contents.at(0).first().toLongLong(), 3);
        QCOMPARE(contents.at(1).first().toLongLong(), 1);
        QCOMPARE(model.contents(0).order.lines.size(), 1);
        QVERIFY(model.contents(1).order.lines.isEmpty());
        QCOMPARE(model.contents(1).header, model.header(1));
    }
};

QTEST_MAIN(TestOrderHistoryModel)
#include "test_order_history_model.moc"
