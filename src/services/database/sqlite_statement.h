#pragma once

// SQLite's own statements on the till's connection, for the few reads whose rows are many and whose values
// go straight into text or typed records: a value read this way costs a fraction of one read through Qt
// SQL's values. A statement lives only as long as the read that needs it (the connection must not be closed
// under a statement Qt SQL does not know of). The Qt driver uses the same SQLite library as the till: the
// system's on Linux, and on Windows the sqlite3.dll that Qt is built against (scripts/windows-deps.sh).

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace selvane::sqlite {

// The SQLite handle of a Qt SQL connection; throws selvane::Error when it has none or is closed.
sqlite3 *handleOf(const QSqlDatabase &db);

// One prepared statement, finalised when it goes. Every failure throws selvane::Error with SQLite's text.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &text);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds a value as Qt SQL binds it: integers, reals, text, bytes and null. Positions count from 1.
    void bind(int at, const QVariant &value);
    void bind(int at, qint64 value);
    // True while there is a row.
    bool step();
    // Back to before the first row, to run again (bound values stay).
    void reset();
    sqlite3_stmt *get() const { return m_stmt; }

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A column's value as Qt SQL gives it: an integer, a real, text, bytes or null.
QVariant valueOf(sqlite3_stmt *s, int at);

// Appends the compact JSON of a column's value, the same text as json::appendColumnValue() writes for the
// value Qt SQL reads from it.
void appendJson(sqlite3_stmt *s, int at, std::string &out);

} // namespace selvane::sqlite
