/*
 * Checks the bytes that EscPosEncoder makes for lines, feeds, drawer pulses, cuts and text in the
 * two code pages. An encoder object stands for one job: its first output carries the
 * initialisation and the code page, and it remembers size and alignment so that later lines send
 * only what changes. Drawer pulses, cuts and encodeText() are static and depend on no earlier
 * call.
 */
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
    // One job: the initialisation and the code page once, then per line only the commands that change.
    void job_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("alignments");
        QTest::addColumn<QByteArray>("bytes");
        // ESC @ (1b40), ESC t 2 (1b7402), then per line: [ESC a n] [GS ! n] "Kopi" LF.
        QTest::newRow("plain lines carry no commands") << QList<int>{0, 0, 0} << QList<int>{0, 0, 0}
                                                       << hex("1b40 1b7402 4b6f70690a 4b6f70690a 4b6f70690a");
        QTest::newRow("size 1 centre, twice")
            << QList<int>{1, 1} << QList<int>{1, 1} << hex("1b40 1b7402 1b6101 1d2101 4b6f70690a 4b6f70690a");
        QTest::newRow("size 2 right, then back to plain")
            << QList<int>{2, 0} << QList<int>{2, 0}
            << hex("1b40 1b7402 1b6102 1d2111 4b6f70690a 1b6100 1d2100 4b6f70690a");
        QTest::newRow("only the size changes")
            << QList<int>{2, 1} << QList<int>{0, 0} << hex("1b40 1b7402 1d2111 4b6f70690a 1d2101 4b6f70690a");
        QTest::newRow("unknown codes print plain")
            << QList<int>{7} << QList<int>{-1} << hex("1b40 1b7402 4b6f70690a");
    }
    // The two lists run in parallel, one entry for each line. All lines go through the same
    // encoder, since a new one for each line would repeat the initialisation and hide whether
    // commands are left out.
    void job()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, alignments);
        QFETCH(QByteArray, bytes);
        EscPosEncoder encoder;
        QByteArray out;
        for (qsizetype i = 0; i < sizes.size(); ++i)
            out += encoder.line(QStringLiteral("Kopi"), sizes.at(i), alignments.at(i));
        QCOMPARE(out.toHex(' '), bytes.toHex(' '));
    }

    // Whichever call comes first starts the job, so a feed before any text still brings the
    // initialisation. The second feed is a single 0a.
    void feedsStartTheJobToo()
    {
        EscPosEncoder encoder;
        QCOMPARE(encoder.lineFeed().toHex(' '), hex("1b40 1b7402 0a").toHex(' '));
        QCOMPARE(encoder.lineFeed().toHex(' '), hex("0a").toHex(' '));
        // A second job initialises again, in its own code page.
        EscPosEncoder euro(CodePage::pc858());
        QCOMPARE(euro.line(QStringLiteral("\u20ac5"), 0, 1).toHex(' '),
                 hex("1b40 1b7413 1b6101 d535 0a").toHex(' '));
    }

    void cashDrawerAndCut_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("pulseMs");
        QTest::addColumn<QByteArray>("bytes");
        // ESC p m t1 t2: on t1 x 2 ms, off t2 x 2 ms (at least 500 ms).
        QTest::newRow("pin 2, 100 ms") << 2 << 100 << hex("1b70 00 32 fa");
        // Half of 50 is 25, which is 0x19.
        QTest::newRow("pin 5, 50 ms") << 5 << 50 << hex("1b70 01 19 fa");
        // A pulse of 0 ms is raised to one unit, so the drawer byte is never 0.
        QTest::newRow("too short is 2 ms") << 2 << 0 << hex("1b70 00 01 fa");
        // Half of 600 is 300, which does not fit in a byte and is held at 255, or 510 ms. The rest
        // follows it up to 0xff, since the usual 0xfa would be shorter than the pulse.
        QTest::newRow("longest, off as long") << 5 << 600 << hex("1b70 01 ff ff");
    }
    void cashDrawerAndCut()
    {
        QFETCH(int, pin);
        QFETCH(int, pulseMs);
        QFETCH(QByteArray, bytes);
        const auto drawer = pin == 5 ? EscPosEncoder::DrawerPin::Pin5 : EscPosEncoder::DrawerPin::Pin2;
        QCOMPARE(EscPosEncoder::drawerPulse(drawer, pulseMs).toHex(' '), bytes.toHex(' '));
        QCOMPARE(EscPosEncoder::cut().toHex(' '), hex("1d5601").toHex(' '));
    }

    // A character outside the code page, or a control character, becomes one question mark. An
    // emoji is two UTF-16 units but still gives one mark, so the printed width follows the
    // characters.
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
        QTest::newRow("dotless i is in PC850") << QStringLiteral("\u0131") << hex("d5");
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EscPosEncoder::encodeText(text).toHex(' '), bytes.toHex(' '));
        // Inside a job's plain line the text sits between the code page and the line feed, replaced the
        // same way.
        const QByteArray line = EscPosEncoder().line(text, 0, 0);
        // Skips the two bytes of ESC @ and the three of the code page, and leaves off the line
        // feed: for "A?@B" the line has 10 bytes, and the 4 from position 5 are compared.
        QCOMPARE(line.mid(5, line.size() - 6).toHex(' '), bytes.toHex(' '));
    }

    // The byte d5 is the dotless i in PC850 and the euro in PC858, so the dotless i becomes 3f, a
    // question mark, here. The é keeps 82 in both.
    void pc858HasTheEuroInsteadOfTheDotlessI()
    {
        QCOMPARE(
            EscPosEncoder::encodeText(QStringLiteral("\u20ac\u0131\u00e9"), CodePage::pc858()).toHex(' '),
            hex("d5 3f 82").toHex(' '));
        // Comparing addresses shows that named() returns the shared tables themselves. A name it
        // does not know falls back to PC850.
        QCOMPARE(&CodePage::named(QStringLiteral("PC858")), &CodePage::pc858());
        QCOMPARE(&CodePage::named(QStringLiteral("other")), &CodePage::pc850());
    }
};

QTEST_GUILESS_MAIN(TestEscPosEncoder)
#include "test_escpos_encoder.moc"
