#include "utils/log.h"

#include <cstdio>

namespace selvane {

namespace {
LogSink &sink()
{
    static LogSink s;
    return s;
}
} // namespace

void logLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (sink())
        sink()(line);
}

void setLogSink(LogSink s) { sink() = std::move(s); }

} // namespace selvane
