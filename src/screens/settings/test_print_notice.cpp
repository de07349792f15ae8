/*
 * Turns the outcome of a test print into a notice over the given widget: an empty optional means
 * success, while a present text, even an empty one, means failure.
 */
#include "screens/settings/test_print_notice.h"

#include "ui/notice.h"

#include <QCoreApplication>

namespace selvane {

void showTestPrintNotice(QWidget *from, const std::optional<QString> &failure)
{
    if (failure)
        Notice::show(from, QCoreApplication::translate("TestPrint", "Test print gagal: ") + *failure,
                     Notice::Kind::Error);
    else
        Notice::show(from, QCoreApplication::translate("TestPrint", "Test print berhasil dikirim ke printer"),
                     Notice::Kind::Success);
}

} // namespace selvane
