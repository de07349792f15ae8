#pragma once

#include <QCoroTask>
#include <QDialog>

namespace selvane {

// Opens the dialog as a window-modal dialog (open(), never exec()) and ends with its result code once it is
// finished. A dialog destroyed before it finishes (its parent went, for instance) ends the wait as
// QDialog::Rejected once its destruction is over: check a QPointer to the dialog before touching it or its
// parent after the wait. Once the dialog is open, the wait ends on a later turn of the event loop, never
// inside the call that finished or destroyed it.
// The caller still owns the dialog; delete it (later) once the result is read.
QCoro::Task<int> showDialog(QDialog *dialog);

} // namespace selvane
