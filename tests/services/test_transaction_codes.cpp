// Order codes of several tills in one store: each till's number is the last digit of its codes, so two
// tills never make the same code; without a number the codes are made as they always were.

#include "services/order_codes.h"
#include "support/test_db.h"
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <chrono>
#include <optional>

using namespace selvane;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {
TimePoint at(const QDateTime &local)
{
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(milliseconds(local.toMSecsSinceEpoch())));
}

// One till with its own stored codes: each code it makes is stored before the next one is asked for.
class Till
{
public:
    explicit Till(std::optional<int> number) : m_number(number) {}
    QString make(const QString &prefix, TimePoint now)
    {
        const QString code = transactionCodeAt(prefix, now, m_number,
                                               [this](const QString &c) { return m_stored.contains(c); });
        m_stored.insert(code);
        return code;
    }
    const QSet<QString> &stored() const { return m_stored; }

private:
    std::optional<int> m_number;
    QSet<QString> m_stored;
};
} // namespace

class TestTransactionCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two tills making codes at the very same clock values, many of them in one millisecond or a multiple
    // of a million milliseconds apart (the same number on the same day), never make the same code.
    void twoTillsNeverMeet_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("1 and 2") << 1 << 2;
        QTest::newRow("3 and 9") << 3 << 9;
        QTest::newRow("9 and 8") << 9 << 8;
    }
    void twoTillsNeverMeet()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        Till a(first);
        Till b(second);
        const QDateTime start(QDate(2026, 3, 7), QTime(8, 0, 0, 123));
        QStringList aCodes;
        QStringList bCodes;
        for (int i = 0; i < 400; ++i) {
            // Bursts in one millisecond, neighbours a few milliseconds apart, and repeats of a number.
            const qint64 offset = (i % 4 == 0) ? 0 : (i % 4 == 1) ? i : qint64(i / 4) * 1000000;
            const TimePoint now = at(start.addMSecs(offset));
            for (const QString &prefix : {QStringLiteral("HI"), QStringLiteral("HOLD")}) {
                aCodes << a.make(prefix, now);
                bCodes << b.make(prefix, now);
            }
        }
        const QSet<QString> shared = a.stored() & b.stored();
        QVERIFY2(shared.isEmpty(), qPrintable(QStringList(shared.values()).join(u' ')));
        QCOMPARE(a.stored().size(), aCodes.size());
        const QRegularExpression form(QStringLiteral("^(HI|HOLD)[0-9]{4}([0-9]{1,6})$"));
        for (const auto &[codes, digit] : {std::pair{aCodes, first}, std::pair{bCodes, second}}) {
            for (const QString &code : codes) {
                const QRegularExpressionMatch m = form.match(code);
                QVERIFY2(m.hasMatch(), qPrintable(code));
                QCOMPARE(m.captured(2).back(), QChar(u'0' + digit));
            }
        }
    }

    // Without a till number two tills do make the same code at the same moment: the clash the number mends.
    void withoutNumbersTwoTillsClash()
    {
        Till a(std::nullopt);
        Till b(std::nullopt);
        const TimePoint now = at(QDateTime(QDate(2026, 3, 7), QTime(8, 0, 0, 123)));
        QCOMPARE(a.make(QStringLiteral("HI"), now), b.make(QStringLiteral("HI"), now));
    }

    // The first code and the ones a taken code steps to, written out by hand.
    void codesAndSteps_data()
    {
        QTest::addColumn<std::optional<int>>("till");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("taken"); // how many of the first candidates are taken
        QTest::addColumn<QString>("expected");
        // 2026-03-07 is a Saturday; the numbers are the epoch milliseconds modulo one million.
        const QDateTime base(QDate(2026, 3, 7), QTime(14, 5, 9, 250));
        const qint64 number = base.toMSecsSinceEpoch() % 1000000;
        const QString n = QString::number(number);
        QTest::newRow("no number: today's code")
            << std::optional<int>() << base.time() << 0 << (QStringLiteral("HI0703") + n);
        QTest::newRow("no number: steps by one") << std::optional<int>() << base.time() << 2
                                                 << (QStringLiteral("HI0703") + QString::number(number + 2));
        QTest::newRow("till 4: last digit 4")
            << std::optional<int>(4) << base.time() << 0
            << (QStringLiteral("HI0703") + QString::number(number - number % 10 + 4));
        QTest::newRow("till 4: steps by ten")
            << std::optional<int>(4) << base.time() << 2
            << (QStringLiteral("HI0703") + QString::number(number - number % 10 + 24));
    }
    void codesAndSteps()
    {
        QFETCH(std::optional<int>, till);
        QFETCH(QTime, time);
        QFETCH(int, taken);
        QFETCH(QString, expected);
        QStringList tried;
        const QString code = transactionCodeAt(QStringLiteral("HI"), at(QDateTime(QDate(2026, 3, 7), time)),
                                               till, [&](const QString &c) {
                                                   tried << c;
                                                   return tried.size() <= taken;
                                               });
        QCOMPARE(code, expected);
    }

    // A number near a million wraps to a small one and keeps the till's digit and the code's form.
    void stepWrapsBelowAMillion()
    {
        // A moment whose milliseconds end in 999 995 (modulo one million).
        const qint64 ms = qint64(1772870000) * 1000 + 999995 - (qint64(1772870000) * 1000) % 1000000;
        const TimePoint now = TimePoint(std::chrono::duration_cast<TimePoint::duration>(milliseconds(ms)));
        const QString dayMonth = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("ddMM"));
        QSet<QString> stored{QStringLiteral("HI") + dayMonth + QStringLiteral("999997")};
        QCOMPARE(transactionCodeAt(QStringLiteral("HI"), now, 7,
                                   [&](const QString &c) { return stored.contains(c); }),
                 QStringLiteral("HI") + dayMonth + QStringLiteral("7"));
    }

    // The setting as the till reads it: the environment over the INI file; anything but 1 to 9 refused
    // with both names of the setting.
    void tillNumberSetting_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("expected"); // 0: none
        QTest::newRow("unset") << QByteArray() << true << 0;
        QTest::newRow("1") << QByteArray("1") << true << 1;
        QTest::newRow("9 with spaces") << QByteArray(" 9 ") << true << 9;
        QTest::newRow("0") << QByteArray("0") << false << 0;
        QTest::newRow("10") << QByteArray("10") << false << 0;
        QTest::newRow("-1") << QByteArray("-1") << false << 0;
        QTest::newRow("letter") << QByteArray("a") << false << 0;
        QTest::newRow("1.5") << QByteArray("1.5") << false << 0;
        QTest::newRow("03") << QByteArray("03") << false << 0;
        QTest::newRow("arabic-indic three") << QByteArray("\xd9\xa3") << false << 0;
    }
    void tillNumberSetting()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(int, expected);
        test::TestEnv env;
        if (!value.isNull())
            qputenv("SELVANE_TILL_NUMBER", value);
        try {
            const std::optional<int> number = AppConfig::tillNumber();
            QVERIFY2(valid, "a bad till number was accepted");
            QCOMPARE(number.value_or(0), expected);
        } catch (const Error &e) {
            QVERIFY2(!valid, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("SELVANE_TILL_NUMBER")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("till/number")), qPrintable(e.message()));
        }
        qunsetenv("SELVANE_TILL_NUMBER");
    }

    void tillNumberFromTheSettingsFile()
    {
        test::TestEnv env;
        const QString path = AppConfig::settingsFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[till]\nnumber=6\n");
        f.close();
        QCOMPARE(AppConfig::tillNumber(), std::optional<int>(6));
        qputenv("SELVANE_TILL_NUMBER", "2");
        QCOMPARE(AppConfig::tillNumber(), std::optional<int>(2));
        qunsetenv("SELVANE_TILL_NUMBER");
    }

    // The till's own generator: the configured number and the stored codes of its database.
    void newCodeUsesTheSettingAndTheStore()
    {
        test::TestEnv env;
        qputenv("SELVANE_TILL_NUMBER", "3");
        const QDateTime moment(QDate(2026, 3, 7), QTime(9, 30, 0, 418));
        test::FixedClock clock(at(moment));
        test::ClockGuard guard(clock);
        test::Db db;
        const qint64 number = moment.toMSecsSinceEpoch() % 1000000;
        const QString first = QStringLiteral("HOLD0703") + QString::number(number - number % 10 + 3);
        QCOMPARE(newTransactionCode(db, QStringLiteral("HOLD")), first);
        db.exec(QStringLiteral("INSERT INTO cafe_transaction (transaction_CODE) VALUES (?)"), {first});
        QCOMPARE(newTransactionCode(db, QStringLiteral("HOLD")),
                 QStringLiteral("HOLD0703") + QString::number(number - number % 10 + 13));
        qputenv("SELVANE_TILL_NUMBER", "x");
        QVERIFY_THROWS_EXCEPTION(Error, newTransactionCode(db, QStringLiteral("HI")));
        qunsetenv("SELVANE_TILL_NUMBER");
    }
};

QTEST_GUILESS_MAIN(TestTransactionCodes)
#include "test_transaction_codes.moc"
