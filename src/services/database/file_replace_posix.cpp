#include "services/database/file_replace.h"

#include <QFile>

#include <cstdio>

namespace selvane {

bool replaceFile(const QString &from, const QString &to)
{
    // rename(2) replaces `to` atomically.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace selvane
