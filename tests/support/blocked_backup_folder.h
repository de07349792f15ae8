#pragma once

// A backups folder that cannot be used: a plain file takes its name beside the database file (a folder
// there before is moved aside and brought back by release()), so that every automatic backup fails, for
// any user, root included.

#include "services/database_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace selvane::test {

class BlockedBackupFolder
{
public:
    BlockedBackupFolder()
    {
        const QDir dir = QFileInfo(DatabaseService::databasePath()).dir();
        m_folder = dir.filePath(QStringLiteral("backups"));
        m_aside = dir.filePath(QStringLiteral("backups-aside"));
        if (QFileInfo(m_folder).isDir())
            QVERIFY(QDir().rename(m_folder, m_aside));
        QFile file(m_folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ~BlockedBackupFolder() { release(); }
    BlockedBackupFolder(const BlockedBackupFolder &) = delete;
    BlockedBackupFolder &operator=(const BlockedBackupFolder &) = delete;

    void release()
    {
        if (!QFileInfo(m_folder).isFile())
            return;
        QFile::remove(m_folder);
        if (QFileInfo(m_aside).isDir())
            QDir().rename(m_aside, m_folder);
    }

private:
    QString m_folder;
    QString m_aside;
};

} // namespace selvane::test
