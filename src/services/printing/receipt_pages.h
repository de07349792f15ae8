#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace selvane {

// The sheet of one receipt page, in points (1/72 inch): as wide as the paper roll, as tall as its lines.
struct PageFormat {
    double width = 0;
    double margin = 0;   // the same on all four sides
    double fontSize = 0; // Courier, whose glyphs are all 0.6 em wide
    int charactersPerLine = 0;

    double lineHeight() const { return fontSize; }
    double textWidth() const { return width - 2 * margin; }
    // The height of a page holding this many lines (at least one, so that an empty page is still a page).
    double height(qsizetype lines) const;
};

// The receipt laid out on paper, the one layout that both the PDF and the print dialog draw: one page per
// "[SECTION_BREAK]" section, trimmed, in a Courier sized so that a receipt line of the paper's width (32
// characters on 58 mm, 42 on 80 mm) exactly fills the space between the margins. A line that grew past that
// width goes on over further lines, as a thermal printer would print it.
class ReceiptPages
{
public:
    ReceiptPages() = default;
    ReceiptPages(const PageFormat &format, QList<QStringList> pages)
        : m_format(format), m_pages(std::move(pages))
    {}

    // paperSize: 80 for 80 mm paper; any other value is 58 mm paper, as for the receipt text.
    static ReceiptPages fromText(const QString &text, qint64 paperSize);
    static PageFormat format(qint64 paperSize);

    // The text's lines, each longer one cut every `perLine` characters (code points, so that an emoji stays
    // whole and counts as one), the pieces on lines of their own with their blanks, so that nothing is lost
    // and columns keep their places within each piece. Lines that fit, and empty lines, stay as they are.
    static QStringList wrap(const QString &text, int perLine);

    // A section without the blank lines before and after it and the blanks at its very end. The first line
    // keeps its leading blanks: they centre it, as they centre every other line.
    static QString trimSection(const QString &section);

    const PageFormat &format() const { return m_format; }
    const QList<QStringList> &pages() const { return m_pages; }
    double pageHeight(qsizetype page) const { return m_format.height(m_pages.at(page).size()); }

    // Where the baseline of line `line` (from 0) sits, in points from the top of its page.
    double baseline(qsizetype line) const;

private:
    PageFormat m_format;
    QList<QStringList> m_pages;
};

} // namespace selvane
