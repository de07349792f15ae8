#pragma once

#include "services/printing/receipt_pages.h"

#include <QCoroTask>
#include <QString>

namespace selvane {

// The platform's print service: shows the print dialog and prints the receipt pages as one job, each
// sheet the size of its page.
class PrintService
{
public:
    virtual ~PrintService() = default;

    // True when the pages went to a printer, false when the person cancelled the dialog. Fails with an
    // Error when the pages cannot be printed.
    virtual QCoro::Task<bool> printPages(QString jobName, ReceiptPages pages) = 0;

    // The process-wide service; until the application installs one, printing fails with an Error.
    // setInstance(nullptr) restores that; the caller keeps ownership.
    static PrintService &instance();
    static void setInstance(PrintService *service);
};

} // namespace selvane
