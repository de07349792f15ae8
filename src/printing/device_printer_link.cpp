/*
 * Drives a printer through a character device opened without blocking, so a full or silent printer
 * suspends the coroutine instead of the thread. A successful open() leaves the descriptor in m_fd
 * and records whether it can also be read; write() and ask() work on that descriptor and use
 * waitFor() when the device is not ready. close() reports a failure to the caller, while the
 * destructor only releases what is left, as when a job fails before closing.
 */
#include "printing/device_printer_link.h"

#include "utils/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace selvane {

namespace {
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

DevicePrinterLink::~DevicePrinterLink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString DevicePrinterLink::name() const
{
    return QCoreApplication::translate("PrinterLink", "the printer device %1").arg(m_path);
}

QString DevicePrinterLink::problem(const QString &path)
{
    // stat follows symbolic links, so a link to a character device passes.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISCHR(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QCoreApplication::translate("PrinterLink", "\"%1\" is a folder, not a printer device")
            .arg(path);
    if (S_ISREG(info.st_mode))
        return QCoreApplication::translate("PrinterLink", "\"%1\" is a file, not a printer device").arg(path);
    return QCoreApplication::translate("PrinterLink", "\"%1\" is not a printer device").arg(path);
}

QCoro::Task<> DevicePrinterLink::open()
{
    // Checked before opening, so that a pipe without a reader or a file is not even touched.
    if (const QString wrong = problem(m_path); !wrong.isEmpty())
        throw Error(wrong);
    const QByteArray path = QFile::encodeName(m_path);
    // Reading is tried first because status answers need it; a device that refuses it is opened
    // for writing only, and readable stays false. O_NOCTTY keeps a serial line from becoming the
    // process's controlling terminal.
    m_fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    bool readable = m_fd >= 0;
    if (m_fd < 0 && (errno == EACCES || errno == EISDIR || errno == EINVAL))
        m_fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw Error(QCoreApplication::translate("PrinterLink", "%1 cannot be opened: %2")
                        .arg(name(), systemError(errno)));
    // fstat examines the opened descriptor, so a later change of the path cannot affect the
    // result.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        // Replaced between the check and the open.
        ::close(m_fd);
        m_fd = -1;
        throw Error(QCoreApplication::translate("PrinterLink", "\"%1\" is not a printer device").arg(m_path));
    }
    m_readsBack = readable;
    // A serial line passes the bytes as they are: no line-ending translation, no echo.
    if (::isatty(m_fd)) {
        termios mode{};
        if (::tcgetattr(m_fd, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(m_fd, TCSANOW, &mode);
        }
    }
    co_return;
}

QCoro::Task<bool> DevicePrinterLink::waitFor(int type, std::chrono::milliseconds deadline)
{
    // The notifier and the wait live in the coroutine frame, so both outlast the suspension. False
    // means the deadline passed without the device becoming ready.
    QSocketNotifier notifier{static_cast<QSocketNotifier::Type>(type)};
    notifier.setSocket(qintptr(m_fd));
    notifier.setEnabled(true);
    LinkWait wait;
    QObject::connect(&notifier, &QSocketNotifier::activated, &wait,
                     [&wait] { wait.finish(LinkWait::Result::Done); });
    co_return (co_await wait.wait(deadline)) == LinkWait::Result::Done;
}

QCoro::Task<> DevicePrinterLink::write(QByteArray bytes)
{
    // A write may take only part: if 300 of 512 bytes go out, the next round offers the remaining
    // 212. Each wait gets a fresh deadline, so a slow printer that keeps accepting data does not
    // time out.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw Error(QCoreApplication::translate("PrinterLink", "writing to %1 failed: %2")
                            .arg(name(), systemError(errno)));
        // The printer's buffer is full: wait until it takes more.
        if (!co_await waitFor(QSocketNotifier::Write, writeDeadline()))
            throw Error(QCoreApplication::translate("PrinterLink", "%1 stopped taking data").arg(name()));
    }
}

QCoro::Task<std::optional<quint8>> DevicePrinterLink::ask(QByteArray query,
                                                          std::chrono::milliseconds deadline)
{
    // Drops unread bytes, such as a late answer to an earlier query, which would otherwise pass
    // for this answer. The loop ends because a non-blocking read fails once nothing is left.
    char stale[64];
    while (::read(m_fd, stale, sizeof stale) > 0) {
    }
    co_await write(query);
    char answer = 0;
    ssize_t n = ::read(m_fd, &answer, 1);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        co_await waitFor(QSocketNotifier::Read, deadline))
        n = ::read(m_fd, &answer, 1);
    if (n == 1)
        co_return quint8(answer);
    // A timeout, end of file or read error all count as no answer; only a failed write of the
    // query throws.
    co_return std::nullopt;
}

QCoro::Task<> DevicePrinterLink::close()
{
    if (m_fd >= 0) {
        const int fd = m_fd;
        // Cleared before closing, so that the destructor cannot close the same number again after
        // a throw, when another file may already have it.
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw Error(QCoreApplication::translate("PrinterLink", "writing to %1 failed: %2")
                            .arg(name(), systemError(errno)));
    }
    co_return;
}

} // namespace selvane
