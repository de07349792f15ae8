// The order history's matching rule, without widgets: a search text in the code or the customer name in
// any case, and a status that "All" widens to every order.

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
        QTest::addColumn<QString>("orderStatus");
        QTest::addColumn<bool>("passes");
        const QString all = QStringLiteral("All");
        const QString none; // an order without a status
        QTest::newRow("nothing asked") << QString() << all << "HI0001"
                                       << "Sari" << none << true;
        QTest::newRow("code, any case") << "hi00" << all << "HI0001"
                                        << "Sari"
                                        << "4" << true;
        QTest::newRow("name, any case") << "SAR" << all << "HI0001"
                                        << "Sari"
                                        << "4" << true;
        QTest::newRow("accented name") << "ÖMER" << all << "HI0001"
                                       << "Ömer"
                                       << "4" << true;
        // The texts are compared lower-cased, which is not quite ignoring case: a final sigma stays its own
        // letter, and a dotted capital I lowers to an i and a dot.
        QTest::newRow("final sigma") << "Σ" << all << "HI0001"
                                     << "Nikolaς"
                                     << "4" << false;
        QTest::newRow("dotted capital I") << "i" << all << "HI0001"
                                          << "İPEK"
                                          << "4" << true;
        QTest::newRow("Kelvin sign typed") << "\u212A" << all << "HI0001"
                                           << "Kopi"
                                           << "4" << true;
        QTest::newRow("Kelvin sign stored") << "ko" << all << "HI0001"
                                            << "\u212Aopi"
                                            << "4" << true;
        QTest::newRow("accent in the text only") << "ome" << all << "HI0001"
                                                 << "Ömer"
                                                 << "4" << false;
        // Plain ASCII texts are searched in place: every start, to the very end, and only letters fold.
        QTest::newRow("found after a false start") << "aab" << all << "HI0001"
                                                   << "Aaab"
                                                   << "4" << true;
        QTest::newRow("at the very end") << "RI" << all << "HI0001"
                                         << "Sari"
                                         << "4" << true;
        QTest::newRow("longer than the texts") << "sarii" << all << "HI0001"
                                               << "Sari"
                                               << "4" << false;
        QTest::newRow("a symbol is no letter") << "`" << all << "HI@1"
                                               << "Sari"
                                               << "4" << false;
        QTest::newRow("guest") << "guest" << all << "HOLD0002"
                               << "Guest"
                               << "2" << true;
        QTest::newRow("neither") << "zzz" << all << "HI0001"
                                 << "Sari"
                                 << "4" << false;
        QTest::newRow("status matches") << QString() << "2"
                                        << "HOLD0002"
                                        << "Sari"
                                        << "2" << true;
        QTest::newRow("other status") << QString() << "2"
                                      << "HI0001"
                                      << "Sari"
                                      << "4" << false;
        QTest::newRow("no status, one asked") << QString() << "2"
                                              << "HI0001"
                                              << "Sari" << none << false;
        QTest::newRow("both must pass") << "sari"
                                        << "2"
                                        << "HI0001"
                                        << "Sari"
                                        << "4" << false;
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, code);
        QFETCH(QString, customer);
        QFETCH(QString, orderStatus);
        QFETCH(bool, passes);
        OrderHistoryFilter filter;
        filter.setQuery(query);
        filter.setStatus(status);
        QCOMPARE(filter.matches(code, customer, orderStatus), passes);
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
