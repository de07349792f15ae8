// The order history's matching rule, without widgets: a search text in the code or the customer name in
// any case, and a status that "All" widens to every order.

#include "models/order_header_list.h"
#include "services/order_history_filter.h"

#include <QTest>

using namespace selvane;

class TestOrderHistoryFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QVariant>("orderStatus");
        QTest::addColumn<bool>("passes");
        const QString all = QStringLiteral("All");
        const QVariant none;     // an order without a status
        const QVariant four = 4; // the statuses as stored: integers
        const QVariant two = 2;
        QTest::newRow("nothing asked") << QString() << all << "HI0001"
                                       << "Sari" << none << true;
        QTest::newRow("code, any case") << "hi00" << all << "HI0001"
                                        << "Sari" << four << true;
        QTest::newRow("name, any case") << "SAR" << all << "HI0001"
                                        << "Sari" << four << true;
        QTest::newRow("accented name") << "ÖMER" << all << "HI0001"
                                       << "Ömer" << four << true;
        // The texts are compared lower-cased, which is not quite ignoring case: a final sigma stays its own
        // letter, and a dotted capital I lowers to an i and a dot.
        QTest::newRow("final sigma") << "Σ" << all << "HI0001"
                                     << "Nikolaς" << four << false;
        QTest::newRow("dotted capital I") << "i" << all << "HI0001"
                                          << "İPEK" << four << true;
        QTest::newRow("Kelvin sign typed") << "\u212A" << all << "HI0001"
                                           << "Kopi" << four << true;
        QTest::newRow("Kelvin sign stored") << "ko" << all << "HI0001"
                                            << "\u212Aopi" << four << true;
        QTest::newRow("accent in the text only") << "ome" << all << "HI0001"
                                                 << "Ömer" << four << false;
        // Plain ASCII texts are searched in place: every start, to the very end, and only letters fold.
        QTest::newRow("found after a false start") << "aab" << all << "HI0001"
                                                   << "Aaab" << four << true;
        QTest::newRow("at the very end") << "RI" << all << "HI0001"
                                         << "Sari" << four << true;
        QTest::newRow("longer than the texts") << "sarii" << all << "HI0001"
                                               << "Sari" << four << false;
        QTest::newRow("a symbol is no letter") << "`" << all << "HI@1"
                                               << "Sari" << four << false;
        QTest::newRow("guest") << "guest" << all << "HOLD0002"
                               << "Guest" << two << true;
        QTest::newRow("neither") << "zzz" << all << "HI0001"
                                 << "Sari" << four << false;
        QTest::newRow("status matches") << QString() << "2"
                                        << "HOLD0002"
                                        << "Sari" << two << true;
        QTest::newRow("other status") << QString() << "2"
                                      << "HI0001"
                                      << "Sari" << four << false;
        QTest::newRow("no status, one asked") << QString() << "2"
                                              << "HI0001"
                                              << "Sari" << none << false;
        // What the history holds of an order without a code, name or status of its own.
        QTest::newRow("no code: the id") << "234" << all << QString() << "Sari" << four << true;
        QTest::newRow("no name: the name for none") << "gue" << all << "HI0001" << QString() << four << true;
        QTest::newRow("status stored as text") << QString() << "2"
                                               << "HI0001"
                                               << "Sari" << QVariant(QStringLiteral("2")) << true;
        QTest::newRow("status stored as other text") << QString() << "2"
                                                     << "HI0001"
                                                     << "Sari" << QVariant(QStringLiteral("02")) << false;
        QTest::newRow("status asked as no integer's text") << QString() << "02"
                                                           << "HI0001"
                                                           << "Sari" << two << false;
        QTest::newRow("both must pass") << "sari"
                                        << "2"
                                        << "HI0001"
                                        << "Sari" << four << false;
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, code);
        QFETCH(QString, customer);
        QFETCH(QVariant, orderStatus);
        QFETCH(bool, passes);
        OrderHistoryFilter filter;
        filter.setQuery(query);
        filter.setStatus(status);
        // The order as the history holds it: a null code or name is none stored.
        OrderHeaderList orders;
        orders.setNameWhenNone(QStringLiteral("Guest"));
        orders.append(1234, false, 0.0);
        if (!code.isNull())
            orders.setCode(code.toUtf8());
        if (!customer.isNull())
            orders.setCustomerName(customer.toUtf8());
        if (orderStatus.typeId() == QMetaType::Int)
            orders.setStatus(orderStatus.toInt());
        else if (orderStatus.isValid())
            orders.setStatusText(orderStatus.toString());
        QCOMPARE(filter.matches(orders, 0), passes);
    }

    // Stored bytes that are not UTF-8 are matched as the text made of them (each bad byte a replacement
    // character), never as plain ASCII.
    void bytesNotUtf8()
    {
        OrderHeaderList orders;
        orders.append(1, false, 0.0);
        orders.setCode("HI\xff"
                       "01");
        orders.setCustomerName("S\xe9ri");
        OrderHistoryFilter filter;
        for (const auto &[query, passes] : {std::pair{"hi", true},
                                            {"i01", false},
                                            {"\uFFFD01", true},
                                            {"ri", true},
                                            {"s\uFFFDr", true},
                                            {"sri", false}}) {
            filter.setQuery(QString::fromUtf8(query));
            QVERIFY2(filter.matches(orders, 0) == passes, query);
        }
    }

    void reportsChangesOnly()
    {
        OrderHistoryFilter filter;
        QVERIFY(filter.isEmpty());
        QVERIFY(!filter.setStatus(QStringLiteral("All")));
        QVERIFY(filter.setQuery(QStringLiteral("a")));
        QVERIFY(!filter.setQuery(QStringLiteral("a")));
        QVERIFY(!filter.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderHistoryFilter)
#include "test_order_history_filter.moc"
