#pragma once

#include <QtGlobal>

class QWidget;

namespace selvane {

class HalvoraApp;

// The application's entry point. The UI runtime (a QApplication) must exist already; the arguments are
// ignored. Loads the SQLite engine once (an in-memory database, closed at once), makes sure the SQLite
// driver serves every later open of the database file, and builds the root application, which starts
// on the sign-in screen. Opens no database file. Throws selvane::Error when the runtime is missing or
// SQLite cannot be loaded; the caller owns the returned widget and puts it into its window.
Q_DECL_EXPORT HalvoraApp *main(int argc, char **argv);

} // namespace selvane
