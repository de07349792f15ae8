#pragma once

#include <QByteArray>
#include <QStringList>

namespace selvane {

// Pages of a fixed width whose height follows their text, in points (1/72 inch).
struct PdfPageFormat {
    double width = 0;
    double margin = 0;   // the same on all four sides
    double fontSize = 0; // of the standard Courier font
};

// Builds PDF documents of plain text pages in the standard Courier font.
class PdfBuilder
{
public:
    virtual ~PdfBuilder() = default;

    // One page per text, in order; each text is one block of lines. Lines wider than the page are
    // wrapped; characters the font cannot show are drawn as a visible stand-in. Fails with an Error.
    virtual QByteArray textPages(const QStringList &pages, const PdfPageFormat &format) = 0;

    // The process-wide builder; until the application installs one, building fails with an Error.
    // setInstance(nullptr) restores that; the caller keeps ownership.
    static PdfBuilder &instance();
    static void setInstance(PdfBuilder *builder);
};

} // namespace selvane
