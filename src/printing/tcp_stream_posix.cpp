#include "printing/tcp_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace selvane::tcp {

namespace {
Result failure(int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK)
        return {Outcome::WouldBlock, 0, error};
    if (error == ECONNRESET || error == EPIPE || error == ECONNABORTED)
        return {Outcome::Reset, 0, error};
    return {Outcome::Failed, 0, error};
}
} // namespace

Socket adopt(Socket connected, int *error)
{
    const int fd = ::fcntl(int(connected), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        *error = errno;
        if (fd >= 0)
            ::close(fd);
        return kNoSocket;
    }
    return fd;
}

Result send(Socket socket, const char *data, qint64 size)
{
    for (;;) {
        const ssize_t n = ::send(int(socket), data, size_t(size), MSG_NOSIGNAL);
        if (n >= 0)
            return {Outcome::Done, qint64(n), 0};
        if (errno != EINTR)
            return failure(errno);
    }
}

Result receive(Socket socket, char *data, qint64 size)
{
    for (;;) {
        const ssize_t n = ::recv(int(socket), data, size_t(size), 0);
        if (n > 0)
            return {Outcome::Done, qint64(n), 0};
        if (n == 0)
            return {Outcome::Closed, 0, 0};
        if (errno != EINTR)
            return failure(errno);
    }
}

bool endSending(Socket socket) { return ::shutdown(int(socket), SHUT_WR) == 0; }

std::optional<qint64> unacknowledged(Socket socket)
{
#ifdef __linux__
    // The bytes written and not yet acknowledged by the far end: still queued or sent and unconfirmed. It
    // keeps its value after a reset, so it also tells how far a connection got before it broke.
    int queued = 0;
    if (::ioctl(int(socket), SIOCOUTQ, &queued) == 0)
        return qint64(queued);
#else
    Q_UNUSED(socket);
#endif
    return std::nullopt;
}

void close(Socket socket) { ::close(int(socket)); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace selvane::tcp
