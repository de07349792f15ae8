#include "services/database/file_replace.h"

#include <QDir>

#include <windows.h>

namespace selvane {

bool replaceFile(const QString &from, const QString &to)
{
    // Wide names: the local 8-bit encoding cannot name every folder ("José").
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

} // namespace selvane
