#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace selvane {

// The one process-wide SQLite connection, opened, created and seeded by the first operation that needs it
// and kept for the life of the process.
class Connection
{
public:
    // The open connection; opens, creates and seeds the file on first use. Throws selvane::Error with the
    // driver's text when the file cannot be opened or prepared.
    static QSqlDatabase database();

    // The connection when it is open, else an invalid one; never opens the file.
    static QSqlDatabase ifOpen();

    // Full path of "selvane.db": the per-user application-support directory, or the working directory
    // when that cannot be had.
    static QString path();

    // Why the last attempt to open the file found it damaged (not a database, or failing SQLite's quick
    // check); none when the file has not been found damaged since it last opened.
    static std::optional<QString> damage();

    // False when the open file takes no writes (a read-only file, or a folder where the journal cannot be
    // made); a file busy in another program counts as writable. Opens the file when it is not open yet.
    static bool isWritable();

    // Closes the connection so that the next operation opens the file afresh (tests and tools that switch
    // files; the application never calls it).
    static void close();
};

} // namespace selvane
