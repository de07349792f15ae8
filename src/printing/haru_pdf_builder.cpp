#include "printing/haru_pdf_builder.h"

#include "utils/error.h"

#include <QCoreApplication>
#include <hpdf.h>

#include <memory>

namespace selvane {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes that have no character. 0xA0 to 0xFF are the
// Latin-1 characters of the same numbers.
constexpr char32_t kWinAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// libharu calls this from inside its C code: it only notes the first error, and the C++ side checks the
// note after each call returns, so that no exception ever unwinds through libharu's frames.
struct HaruErrors {
    HPDF_STATUS errorNo = 0;
    HPDF_STATUS detailNo = 0;
};

void HPDF_STDCALL noteHaruError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void *userData) noexcept
{
    auto *errors = static_cast<HaruErrors *>(userData);
    if (errors->errorNo == 0) {
        errors->errorNo = errorNo;
        errors->detailNo = detailNo;
    }
}

struct DocFree {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree>;

void check(const HaruErrors &errors)
{
    if (errors.errorNo != 0) {
        throw Error(QCoreApplication::translate("PdfBuilder",
                                                "The PDF could not be built (libharu error 0x%1, detail %2)")
                        .arg(qulonglong(errors.errorNo), 4, 16, QLatin1Char('0'))
                        .arg(qulonglong(errors.detailNo)));
    }
}

} // namespace

QByteArray HaruPdfBuilder::encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        char byte = '?';
        if (c >= 0x20 && c < 0x7F) {
            byte = char(c);
        } else if (c >= 0xA0 && c <= 0xFF) {
            byte = char(c);
        } else {
            for (int i = 0; i < 32; ++i)
                if (kWinAnsi80[i] != 0 && kWinAnsi80[i] == c)
                    byte = char(0x80 + i);
        }
        out += byte;
    }
    return out;
}

QByteArray HaruPdfBuilder::document(const ReceiptPages &pages)
{
    HaruErrors errors;
    Doc doc(HPDF_New(&noteHaruError, &errors));
    if (!doc)
        throw Error(QCoreApplication::translate(
            "PdfBuilder", "The PDF could not be built: libharu could not start a document"));
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_Font font = HPDF_GetFont(doc.get(), "Courier", "WinAnsiEncoding");
    check(errors);

    const PageFormat &format = pages.format();
    for (qsizetype p = 0; p < pages.pages().size(); ++p) {
        const QStringList &lines = pages.pages().at(p);
        const double height = pages.pageHeight(p);
        HPDF_Page page = HPDF_AddPage(doc.get());
        check(errors);
        HPDF_Page_SetWidth(page, HPDF_REAL(format.width));
        HPDF_Page_SetHeight(page, HPDF_REAL(height));
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(format.fontSize));
        check(errors);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty())
                continue;
            // PDF measures from the bottom of the page.
            const double y = height - pages.baseline(i);
            HPDF_Page_TextOut(page, HPDF_REAL(format.margin), HPDF_REAL(y), encode(lines.at(i)).constData());
        }
        HPDF_Page_EndText(page);
        check(errors);
    }

    HPDF_SaveToStream(doc.get());
    check(errors);
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(doc.get())), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    // Reading to the end of the stream counts as an error in libharu; only a short read matters.
    if (qsizetype(size) != bytes.size())
        check(errors);
    bytes.truncate(qsizetype(size));
    return bytes;
}

} // namespace selvane
