#pragma once

// Makes a file or a folder refuse writes for as long as the guard lives, even to root (tests run as root
// in CI, and root ignores permission bits): the immutable flag where the file system and the privileges
// allow it, else, for an ordinary user, the permission bits (on Windows: the read-only attribute). Undone
// on destruction, so that the temporary folder can be removed.

#include <QFile>
#include <QFileInfo>
#include <QString>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace selvane::test {

class ReadOnlyPath
{
public:
    explicit ReadOnlyPath(QString path) : m_path(std::move(path))
    {
        if (setImmutable(true)) {
            m_how = How::Immutable;
        } else if (ordinaryUser()) {
            m_permissions = QFile::permissions(m_path);
            const QFile::Permissions writes =
                QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
            if (QFile::setPermissions(m_path, m_permissions & ~writes))
                m_how = How::Permissions;
        }
        // The permission bits bind only where they are enforced: Wine run by root sets the read-only
        // attribute and still opens the file for writing.
        QFile probe(m_path);
        if (m_how == How::Permissions && QFileInfo(m_path).isFile() && probe.open(QIODevice::ReadWrite))
            release();
    }
    ~ReadOnlyPath() { release(); }
    ReadOnlyPath(const ReadOnlyPath &) = delete;
    ReadOnlyPath &operator=(const ReadOnlyPath &) = delete;

    // False when neither way is open here; the test then has nothing to show and skips.
    bool active() const { return m_how != How::None; }

    void release()
    {
        if (m_how == How::Immutable)
            setImmutable(false);
        else if (m_how == How::Permissions)
            QFile::setPermissions(m_path, m_permissions);
        m_how = How::None;
    }

private:
    enum class How { None, Immutable, Permissions };

#ifdef _WIN32
    static bool setImmutable(bool) { return false; }
    static bool ordinaryUser() { return true; }
#else
    static bool ordinaryUser() { return geteuid() != 0; }

    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
#endif

    QString m_path;
    How m_how = How::None;
    QFile::Permissions m_permissions;
};

} // namespace selvane::test
