#pragma once

#include "services/printing/pdf_builder.h"

namespace selvane {

// Text pages with libharu: the standard Courier font in WinAnsiEncoding (Windows-1252), each page as
// tall as its lines. Errors reported by libharu become an Error with its error numbers.
class HaruPdfBuilder : public PdfBuilder
{
public:
    QByteArray textPages(const QStringList &pages, const PdfPageFormat &format) override;

    // How many characters of Courier at this size fit between the margins: every Courier glyph is
    // 0.6 em wide, so 80 mm paper with 5 mm margins at 12 points holds 27.
    static int charactersPerLine(const PdfPageFormat &format);

    // The lines a page draws for this text. Wrap rule: a line longer than `perLine` characters is cut
    // every `perLine` characters and the pieces go on lines of their own, blanks included, so that
    // columns keep their places within each piece and nothing of the text is lost; lines that fit, and
    // empty lines, stay as they are.
    static QStringList wrap(const QString &text, int perLine);

    // The text in Windows-1252 for the font's encoding, one byte per character. Characters the encoding
    // lacks, and control characters, become "?", so that nothing is dropped silently.
    static QByteArray encode(const QString &text);
};

} // namespace selvane
