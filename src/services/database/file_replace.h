#pragma once

#include <QString>

namespace selvane {

// Renames the file `from` over the file `to` in one step, so that at every moment one of the two is under
// the name `to` (a rename onto an existing name, which QFile::rename refuses). False when it cannot be done;
// then both files are as they were.
bool replaceFile(const QString &from, const QString &to);

} // namespace selvane
