/*
 * Turns rows of variants into CSV bytes: document puts the byte-order mark before what lines
 * builds, and lines passes each cell through field, joins the cells with commas and converts to
 * UTF-8 once at the end.
 */
#include "utils/csv.h"

#include <QLocale>

namespace selvane::csv {

namespace {
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}
} // namespace

QString field(const QVariant &cell)
{
    // Numbers return before the formula check below, so the number -5 stays -5 while the text -5
    // becomes '-5.
    if (!cell.isValid() || cell.isNull())
        return QString();
    if (isNumber(cell))
        return QLocale::c().toString(cell.toDouble(), 'f', QLocale::FloatingPointShortest);
    QString text = cell.toString();
    // A leading TAB or CR is dropped by some spreadsheets on import, which then read what follows as a
    // formula.
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    // Tested after the apostrophe is added, so that it ends up inside the quotes: the text =A,B is
    // written as "'=A,B".
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QByteArray document(const QList<Row> &rows) { return QByteArray(kByteOrderMark) + lines(rows); }

QByteArray lines(const QList<Row> &rows)
{
    QString out;
    for (const Row &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += u',';
            out += field(row.at(i));
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

} // namespace selvane::csv
