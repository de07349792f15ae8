#include "services/printing/receipt_pages.h"

#include <algorithm>

namespace selvane {

namespace {
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kCourierAdvance = 0.6; // of the font size, for every glyph
} // namespace

double PageFormat::height(qsizetype lines) const
{
    return 2 * margin + double(std::max<qsizetype>(1, lines)) * lineHeight();
}

PageFormat ReceiptPages::format(qint64 paperSize)
{
    const bool wide = paperSize == 80;
    PageFormat format;
    format.width = (wide ? 80 : 58) * kPointsPerMm;
    format.margin = 5 * kPointsPerMm;
    format.charactersPerLine = wide ? 42 : 32;
    format.fontSize = format.textWidth() / (format.charactersPerLine * kCourierAdvance);
    return format;
}

QStringList ReceiptPages::wrap(const QString &text, int perLine)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QList<uint> chars = line.toUcs4();
        if (chars.size() <= perLine) {
            out << line;
            continue;
        }
        for (qsizetype from = 0; from < chars.size(); from += perLine)
            out << QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + from,
                                     std::min<qsizetype>(perLine, chars.size() - from));
    }
    return out;
}

QString ReceiptPages::trimSection(const QString &section)
{
    qsizetype start = 0;
    // Skip whole blank lines only: the blanks that begin the first printed line are part of it.
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section.at(i) == QLatin1Char('\n'))
            start = i + 1;
        else if (!section.at(i).isSpace())
            break;
    }
    qsizetype end = section.size();
    while (end > start && section.at(end - 1).isSpace())
        --end;
    return section.mid(start, end - start);
}

ReceiptPages ReceiptPages::fromText(const QString &text, qint64 paperSize)
{
    const PageFormat pageFormat = format(paperSize);
    QList<QStringList> pages;
    for (const QString &section : text.split(QStringLiteral("[SECTION_BREAK]")))
        pages << wrap(trimSection(section), pageFormat.charactersPerLine);
    return ReceiptPages(pageFormat, pages);
}

double ReceiptPages::baseline(qsizetype line) const
{
    // Below the top of its line by Courier's ascent, leaving the rest of the line for its descenders.
    return m_format.margin + double(line) * m_format.lineHeight() + 0.75 * m_format.fontSize;
}

} // namespace selvane
