#include "printing/escpos_encoder.h"

#include <QTest>

using namespace selvane;

namespace {
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
} // namespace

class TestEscPosEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QByteArray>("bytes");
        // ESC @, ESC t 2 (PC850), ESC a <alignment>, GS ! <size>, "Kopi", LF.
        QTest::newRow("size 0 left") << 0 << 0 << hex("1b40 1b7402 1b6100 1d2100 4b6f7069 0a");
        QTest::newRow("size 1 centre") << 1 << 1 << hex("1b40 1b7402 1b6101 1d2101 4b6f7069 0a");
        QTest::newRow("size 2 right") << 2 << 2 << hex("1b40 1b7402 1b6102 1d2111 4b6f7069 0a");
        QTest::newRow("size 2 left") << 2 << 0 << hex("1b40 1b7402 1b6100 1d2111 4b6f7069 0a");
        QTest::newRow("unknown codes print plain") << 7 << -1 << hex("1b40 1b7402 1b6100 1d2100 4b6f7069 0a");
    }
    void line()
    {
        QFETCH(int, size);
        QFETCH(int, alignment);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EscPosEncoder::line(QStringLiteral("Kopi"), size, alignment).toHex(' '), bytes.toHex(' '));
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("Es Teh 5.000") << QByteArray("Es Teh 5.000");
        QTest::newRow("é is in PC850") << QStringLiteral("Caf\u00e9") << hex("436166 82");
        QTest::newRow("ü Ñ £") << QStringLiteral("\u00fc\u00d1\u00a3") << hex("81 a5 9c");
        QTest::newRow("emoji is one stand-in") << QStringLiteral("Kue \U0001F370!") << QByteArray("Kue ?!");
        QTest::newRow("two emoji, two stand-ins")
            << QStringLiteral("\U0001F370\U0001F375") << QByteArray("??");
        QTest::newRow("ESC in a name cannot command the printer")
            << QStringLiteral("A\u001b@B") << QByteArray("A?@B");
        QTest::newRow("GS, tab, line break, DEL")
            << QStringLiteral("\u001d!\t\n\u007f") << QByteArray("?!???");
        QTest::newRow("C1 control") << QStringLiteral("x\u0085y") << QByteArray("x?y");
        QTest::newRow("not in PC850") << QStringLiteral("\u20ac \u4e2d") << QByteArray("? ?");
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EscPosEncoder::encodeText(text).toHex(' '), bytes.toHex(' '));
        // Inside a line the text sits between the size command and the line feed, replaced the same way.
        const QByteArray line = EscPosEncoder::line(text, 0, 0);
        QCOMPARE(line.mid(11, line.size() - 12).toHex(' '), bytes.toHex(' '));
    }

    void lineFeed() { QCOMPARE(EscPosEncoder::lineFeed(), QByteArray("\n")); }
};

QTEST_GUILESS_MAIN(TestEscPosEncoder)
#include "test_escpos_encoder.moc"
