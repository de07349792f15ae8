#include "ui/show_dialog.h"

#include <QCoroSignal>

namespace selvane {

QCoro::Task<int> showDialog(QDialog *dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return result;
}

} // namespace selvane
