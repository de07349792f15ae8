/*
 * Prints diagnostic lines to standard output as one UTF-8 block, flushed at once, then passes them
 * singly to an optional sink.
 */
#include "utils/log.h"

#include <cstdio>

namespace selvane {

namespace {
LogSink &sink()
{
    // Empty until setLogSink() fills it; installing another replaces it.
    static LogSink s;
    return s;
}
} // namespace

void logLine(const QString &line) { logLines(QStringList{line}); }

void logLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (sink()) {
        for (const QString &line : lines)
            sink()(line);
    }
}

void setLogSink(LogSink s) { sink() = std::move(s); }

} // namespace selvane
