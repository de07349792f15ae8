#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace selvane {

// The platform's print service: shows the print dialog for a finished PDF document and prints its pages
// as one job.
class PrintService
{
public:
    virtual ~PrintService() = default;

    // True when the pages went to a printer, false when the person cancelled the dialog. Fails with an
    // Error when the document cannot be printed.
    virtual QCoro::Task<bool> printPdf(QString jobName, QByteArray pdf) = 0;

    // The process-wide service; until the application installs one, printing fails with an Error.
    // setInstance(nullptr) restores that; the caller keeps ownership.
    static PrintService &instance();
    static void setInstance(PrintService *service);
};

} // namespace selvane
