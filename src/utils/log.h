#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace selvane {

// Diagnostics: single plain lines on standard output. Never a password, a PIN or a hash.
void logLine(const QString &line);
// Several lines that belong together, written to standard output at once.
void logLines(const QStringList &lines);

// Where the lines go besides standard output; tests install one to read the exact sequence.
using LogSink = std::function<void(const QString &)>;
void setLogSink(LogSink sink);

} // namespace selvane
