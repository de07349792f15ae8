#include "printing/tcp_stream.h"

#include <QCoreApplication>

#include <winsock2.h>
#include <windows.h>

namespace selvane::tcp {

namespace {
Result failure(int error)
{
    if (error == WSAEWOULDBLOCK)
        return {Outcome::WouldBlock, 0, error};
    if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN || error == WSAENOTCONN)
        return {Outcome::Reset, 0, error};
    return {Outcome::Failed, 0, error};
}
} // namespace

Socket adopt(Socket connected, int *error)
{
    // A second descriptor of the same socket in this process: closing the one Qt holds leaves it open.
    WSAPROTOCOL_INFOW info{};
    if (::WSADuplicateSocketW(SOCKET(connected), ::GetCurrentProcessId(), &info) != 0) {
        *error = ::WSAGetLastError();
        return kNoSocket;
    }
    const SOCKET own = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                                    WSA_FLAG_OVERLAPPED);
    if (own == ~SOCKET(0)) { // INVALID_SOCKET, without the macro's C cast
        *error = ::WSAGetLastError();
        return kNoSocket;
    }
    u_long nonBlocking = 1;
    if (::ioctlsocket(own, FIONBIO, &nonBlocking) != 0) {
        *error = ::WSAGetLastError();
        ::closesocket(own);
        return kNoSocket;
    }
    return Socket(own);
}

Result send(Socket socket, const char *data, qint64 size)
{
    const int n = ::send(SOCKET(socket), data, int(qMin<qint64>(size, 1 << 30)), 0);
    if (n == SOCKET_ERROR)
        return failure(::WSAGetLastError());
    return {Outcome::Done, qint64(n), 0};
}

Result receive(Socket socket, char *data, qint64 size)
{
    const int n = ::recv(SOCKET(socket), data, int(qMin<qint64>(size, 1 << 30)), 0);
    if (n == SOCKET_ERROR)
        return failure(::WSAGetLastError());
    if (n == 0)
        return {Outcome::Closed, 0, 0};
    return {Outcome::Done, qint64(n), 0};
}

bool endSending(Socket socket) { return ::shutdown(SOCKET(socket), SD_SEND) == 0; }

// Winsock does not say how much of the send buffer the far end has acknowledged; the printer's orderly
// close after the end of the stream is what tells that it took the job.
std::optional<qint64> unacknowledged(Socket) { return std::nullopt; }

void close(Socket socket) { ::closesocket(SOCKET(socket)); }

QString errorText(int error)
{
    return QCoreApplication::translate("PrinterLink", "Windows socket error %1").arg(error);
}

} // namespace selvane::tcp
