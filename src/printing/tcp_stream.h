#pragma once

// The seam between the network printer's link and the system's sockets: a connection the till holds by a
// descriptor of its own once Qt has made it, written and read without blocking, ended on the sending side
// alone, and asked how much of what was sent the far end has acknowledged. POSIX sockets
// (tcp_stream_posix.cpp) or Winsock (tcp_stream_windows.cpp).

#include <QString>
#include <QtGlobal>

#include <optional>

namespace selvane::tcp {

using Socket = qintptr;
constexpr Socket kNoSocket = -1;

enum class Outcome {
    Done,       // `bytes` went out or came in
    WouldBlock, // nothing now: wait until the socket is ready
    Closed,     // the far end ended the connection in order (reads only)
    Reset,      // the far end reset the connection
    Failed,     // anything else: `error` says what
};

struct Result {
    Outcome outcome = Outcome::Failed;
    qint64 bytes = 0;
    int error = 0;
};

// A non-blocking descriptor of the till's own for a connected socket, which stays open when the socket it
// was taken from is closed; kNoSocket (with the system's error in `error`) when none can be had.
Socket adopt(Socket connected, int *error);
Result send(Socket socket, const char *data, qint64 size);
Result receive(Socket socket, char *data, qint64 size);
// Sends the end of the stream; the far end reads it as the end of the job. False when the connection is
// gone.
bool endSending(Socket socket);
// How many of the bytes sent the far end has not yet acknowledged (queued or in flight); none where the
// system does not say.
std::optional<qint64> unacknowledged(Socket socket);
void close(Socket socket);
QString errorText(int error);

} // namespace selvane::tcp
