#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace selvane::csv {

// A CSV file as spreadsheet programs read it: UTF-8 with a byte-order mark, CRLF line ends, and RFC 4180
// quoting (a field holding a comma, a double quote, a CR or an LF is put in double quotes, each quote in it
// doubled). A cell is written by its kind:
//   - a number (int, long, double): plain digits with a point, no grouping, no exponent ("32400", "0.5");
//   - anything else: its text; a text that begins with "=", "+", "-", "@", a TAB or a CR gets a leading "'"
//     so that a spreadsheet shows it instead of running it as a formula; a null value is the empty field.
using Row = QList<QVariant>;

// One field as it stands in the file.
QString field(const QVariant &cell);

// The whole file: the byte-order mark, then every row ended by CRLF.
QByteArray document(const QList<Row> &rows);

// A file written a part at a time: the byte-order mark first, then the rows of each part as lines().
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
QByteArray lines(const QList<Row> &rows);

} // namespace selvane::csv
