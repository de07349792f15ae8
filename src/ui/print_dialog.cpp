#include "ui/print_dialog.h"

#include "ui/show_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace selvane {

QCoro::Task<bool> choosePrinter(QPrinter &printer)
{
    // The dialog hangs from the application's active window (or from nothing), not from a page that may
    // go away during the wait.
    auto *dialog = new QPrintDialog(&printer, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("printDialog"));
    QPointer<QPrintDialog> guard(dialog);
    const int result = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace selvane
