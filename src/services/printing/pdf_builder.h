#pragma once

#include "services/printing/receipt_pages.h"

#include <QByteArray>

namespace selvane {

// Builds the PDF document of receipt pages in the standard Courier font.
class PdfBuilder
{
public:
    virtual ~PdfBuilder() = default;

    // One PDF page per receipt page, in order, each of its page format's size with its lines as laid out;
    // characters the font cannot show are drawn as a visible stand-in. Fails with an Error.
    virtual QByteArray document(const ReceiptPages &pages) = 0;

    // The process-wide builder; until the application installs one, building fails with an Error.
    // setInstance(nullptr) restores that; the caller keeps ownership.
    static PdfBuilder &instance();
    static void setInstance(PdfBuilder *builder);
};

} // namespace selvane
