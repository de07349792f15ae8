#pragma once

// A small RFC 4180 reader for tests, written apart from the till's CSV writer: it reads what a spreadsheet
// would, so that a fault of the writer shows as a different table.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace selvane::test {

struct CsvFile {
    bool bom = false;
    bool crlfOnly = true; // every line end outside quotes is CR LF
    QList<QStringList> rows;
};

// None when the text is not well-formed (a quote inside an unquoted field, text after a closing quote, an
// unterminated quoted field).
inline std::optional<CsvFile> readCsv(const QByteArray &bytes)
{
    CsvFile out;
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        out.bom = true;
        body = body.mid(3);
    }
    const QString text = QString::fromUtf8(body);
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool wasQuoted = false;
    bool afterQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u',') {
            row << cell;
            cell.clear();
            wasQuoted = afterQuote = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            else
                out.crlfOnly = false;
            row << cell;
            out.rows << row;
            row.clear();
            cell.clear();
            wasQuoted = afterQuote = false;
        } else if (c == u'"') {
            if (!cell.isEmpty() || wasQuoted)
                return std::nullopt;
            inQuotes = wasQuoted = true;
        } else {
            if (afterQuote)
                return std::nullopt;
            cell += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        out.rows << row;
        out.crlfOnly = false; // the last line has no end
    }
    return out;
}

} // namespace selvane::test
