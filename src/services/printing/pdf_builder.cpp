/*
 * Keeps the process-wide PDF builder as an unowned pointer and hands out a fallback that throws
 * while none is set, so callers need no null check.
 */
#include "services/printing/pdf_builder.h"

#include "utils/error.h"

namespace selvane {

namespace {

class NoPdfBuilder : public PdfBuilder
{
public:
    QByteArray document(const ReceiptPages &) override
    {
        throw Error(QStringLiteral("No PDF builder is available on this system"));
    }
};

PdfBuilder *g_builder = nullptr;

} // namespace

PdfBuilder &PdfBuilder::instance()
{
    static NoPdfBuilder none;
    return g_builder ? *g_builder : none;
}

void PdfBuilder::setInstance(PdfBuilder *builder) { g_builder = builder; }

} // namespace selvane
