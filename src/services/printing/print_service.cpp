/*
 * Hands out the installed print service, held as an unowned pointer, or a fallback that fails.
 */
#include "services/printing/print_service.h"

#include "utils/error.h"

namespace selvane {

namespace {

class NoPrintService : public PrintService
{
public:
    QCoro::Task<bool> printPages(QString, ReceiptPages) override
    {
        throw Error(QStringLiteral("No print service is available on this system"));
        // Makes this a coroutine, so the Error is kept in the task and thrown where it is awaited.
        co_return false;
    }
};

PrintService *g_service = nullptr;

} // namespace

PrintService &PrintService::instance()
{
    static NoPrintService none;
    return g_service ? *g_service : none;
}

void PrintService::setInstance(PrintService *service) { g_service = service; }

} // namespace selvane
