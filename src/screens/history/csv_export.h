#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace selvane {

// The order history's export: the orders it shows, written as a CSV file (services/order_export.h) where
// the user chooses.
class HistoryCsvExport
{
public:
    // Asks where the file goes, starting from a suggested path; the empty text when cancelled. The default
    // is a save-file dialog, opened with open() and awaited.
    using FileChooser = std::function<QCoro::Task<QString>(QWidget *parent, QString suggested)>;
    static void setFileChooser(FileChooser chooser);

    // Asks for the file and writes the orders of these ids, in this order; says how it went in a notice on
    // `parent`. Nothing is written when the choice is cancelled.
    static QCoro::Task<> run(QWidget *parent, QList<qint64> ids);
};

} // namespace selvane
