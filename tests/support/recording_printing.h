#pragma once

// The recording thermal printer and print service, with the real PDF builder, installed as the process-wide
// ones for as long as this lives.

#include "printing/haru_pdf_builder.h"
#include "support/fake_printing.h"

namespace selvane::test {

struct RecordingPrinting {
    FakeThermalPrinter thermal;
    FakePrintService printService;
    HaruPdfBuilder pdf;
    InstanceGuard<ThermalPrinter> thermalGuard{thermal};
    InstanceGuard<PrintService> printGuard{printService};
    InstanceGuard<PdfBuilder> pdfGuard{pdf};
};

} // namespace selvane::test
