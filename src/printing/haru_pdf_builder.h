#pragma once

#include "services/printing/pdf_builder.h"

namespace selvane {

// Receipt pages with libharu: the standard Courier font in WinAnsiEncoding (Windows-1252). Errors reported
// by libharu become an Error with its error numbers.
class HaruPdfBuilder : public PdfBuilder
{
public:
    QByteArray document(const ReceiptPages &pages) override;

    // The text in Windows-1252 for the font's encoding, one byte per character. Characters the encoding
    // lacks, and control characters, become "?", so that nothing is dropped silently.
    static QByteArray encode(const QString &text);
};

} // namespace selvane
