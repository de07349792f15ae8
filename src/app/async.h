#pragma once

#include <QCoroTask>
#include <QDialog>

namespace selvane {

// Runs a task that nobody waits for. Whatever it throws is written to the diagnostic output instead of
// being lost with the dropped task.
void runDetached(QCoro::Task<> task);

// Opens the dialog as a window-modal dialog (open(), never exec()) and ends with its result code once it
// is finished. The dialog must outlive the wait: give it a parent that stays, and delete it afterwards.
QCoro::Task<int> showDialog(QDialog *dialog);

} // namespace selvane
