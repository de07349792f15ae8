// The order history's list of headers held as stored: every row reads back as the header it was filled
// with, across its blocks of rows and of texts, whatever its texts' sizes and whichever of them are stored.

#include "models/order_header_list.h"

#include <QTest>

using namespace selvane;

namespace {

// One row as it is filled: a null text is none stored.
struct Filled {
    qint64 id;
    QByteArray code;
    QByteArray name;
    QVariant status; // none, an integer, or a text
    bool uploaded;
    double total;
};

void fill(OrderHeaderList &list, const Filled &f)
{
    list.append(f.id, f.uploaded, f.total);
    if (!f.code.isNull())
        list.setCode(f.code);
    if (!f.name.isNull())
        list.setCustomerName(f.name);
    if (f.status.typeId() == QMetaType::LongLong)
        list.setStatus(f.status.toLongLong());
    else if (f.status.isValid())
        list.setStatusText(f.status.toString());
}

// What the history shows of the row, worked out from what it was filled with.
OrderHeader expected(const Filled &f, const QHash<qint64, QString> &names)
{
    OrderHeader h;
    h.id = f.id;
    h.code = f.code.isNull() ? QString::number(f.id) : QString::fromUtf8(f.code);
    h.customerName = f.name.isNull() ? QStringLiteral("Guest") : QString::fromUtf8(f.name);
    if (f.status.typeId() == QMetaType::LongLong) {
        h.statusId = QString::number(f.status.toLongLong());
        if (!names.value(f.status.toLongLong()).isNull())
            h.statusName = names.value(f.status.toLongLong());
    } else if (f.status.isValid()) {
        h.statusId = f.status.toString();
    }
    h.uploaded = f.uploaded;
    h.grandTotal = f.total;
    return h;
}

// Rows of every kind: texts none, empty, short, non-ASCII, and now and then one larger than a block of
// texts; statuses none, listed, unlisted, wider than 32 bits, and stored as text.
Filled row(int i)
{
    const QList<QVariant> statuses{QVariant(),
                                   QVariant(qint64(4)),
                                   QVariant(qint64(9)),
                                   QVariant(qint64(1) << 40),
                                   QVariant(QStringLiteral("x4")),
                                   QVariant(qint64(-7))};
    Filled f{1000000000000LL + i, QByteArray(), QByteArray(), statuses.at(i % statuses.size()),
             i % 3 == 0,          i * 1000.5};
    if (i % 7 != 3)
        f.code = "HI" + QByteArray::number(i);
    if (i % 5 == 1)
        f.name = "";
    else if (i % 5 == 2)
        f.name = "Ömer " + QByteArray::number(i);
    else if (i % 5 == 3)
        f.name = "Sari";
    if (i % 997 == 500)
        f.code = QByteArray(70000 + i, 'c');
    if (i % 1009 == 600)
        f.name = QByteArray(140000, 'n');
    return f;
}

} // namespace

class TestOrderHeaderList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsReadBackAsFilled()
    {
        const QHash<qint64, QString> names{
            {4, QStringLiteral("Selesai")}, {qint64(1) << 40, QStringLiteral("Wide")}, {-7, QString()}};
        OrderHeaderList list;
        list.setNameWhenNone(QStringLiteral("Guest"));
        list.setStatusNames(names);
        constexpr int kRows = 9000; // more than one block of rows, many blocks of texts
        for (int i = 0; i < kRows; ++i)
            fill(list, row(i));
        QCOMPARE(list.size(), kRows);
        for (int i = 0; i < kRows; ++i) {
            const OrderHeader h = list.at(i);
            QVERIFY2(h == expected(row(i), names), qPrintable(QString::number(i)));
            // An empty text stored is an empty text, not none.
            QCOMPARE(h.customerName.isNull(), false);
            char digits[24];
            QCOMPARE(list.codeBytes(i, digits).toByteArray(), h.code.toUtf8());
            QCOMPARE(list.customerBytes(i).toByteArray(), h.customerName.toUtf8());
        }
    }

    // The name may come before the code; a text given twice keeps the last.
    void textsInAnyOrder()
    {
        OrderHeaderList list;
        list.append(1, false, 0);
        list.setCustomerName("Budi");
        list.setCode("HI1");
        list.append(2, true, 5);
        list.setCode("HI2");
        list.setCustomerName("Sari");
        list.setCustomerName("Dewi");
        list.setCode(QByteArray(70000, 'x'));
        QCOMPARE(list.code(0), QStringLiteral("HI1"));
        QCOMPARE(list.customerName(0), QStringLiteral("Budi"));
        QCOMPARE(list.code(1), QString(70000, u'x'));
        QCOMPARE(list.customerName(1), QStringLiteral("Dewi"));
    }

    // A read that fails is taken back: the rows after the kept ones go, and the rows added next read as
    // filled.
    void truncateThenAppend()
    {
        OrderHeaderList list;
        list.setNameWhenNone(QStringLiteral("Guest"));
        for (int i = 0; i < 3000; ++i)
            fill(list, row(i));
        list.truncate(2047);
        QCOMPARE(list.size(), 2047);
        for (int i = 2047; i < 2100; ++i)
            fill(list, row(i + 5000));
        QCOMPARE(list.size(), 2100);
        QCOMPARE(list.at(2046), expected(row(2046), {}));
        QCOMPARE(list.at(2047), expected(row(7047), {}));
        QCOMPARE(list.at(2099), expected(row(7099), {}));
        list.clear();
        QVERIFY(list.isEmpty());
        fill(list, row(8));
        QCOMPARE(list.at(0), expected(row(8), {}));
    }
};

QTEST_GUILESS_MAIN(TestOrderHeaderList)
#include "test_order_header_list.moc"
