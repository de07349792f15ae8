#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace selvane {

// Writes a CSV file (made by the core, services/order_export.h) where the user chooses: a save-file dialog
// (objectName "exportCsvFileDialog") opened at the home folder with a suggested name, the bytes made only
// once a file is chosen, written whole or not at all, and a notice on the parent saying how it went.
class CsvFileExport
{
public:
    // Asks for the file and writes what `make` returns (it may throw selvane::Error); `what` names the rows
    // in the notice ("sales lines of Z #3"). Nothing is written when the choice is cancelled.
    static QCoro::Task<> run(QWidget *parent, QString suggestedName, QString what,
                             std::function<QByteArray()> make);
};

} // namespace selvane
