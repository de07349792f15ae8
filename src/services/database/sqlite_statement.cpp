/*
 * Runs statements on the SQLite connection behind a Qt database, without QSqlQuery, and converts
 * result columns to QVariant or JSON text. handleOf() yields the raw handle that a Statement is
 * prepared on. After step() returns true, valueOf() and appendJson() read the current row. Bind
 * positions count from 1, column positions from 0.
 */
#include "services/database/sqlite_statement.h"

#include "utils/error.h"
#include "utils/json_util.h"

#include <QByteArrayView>
#include <QSqlDriver>

#include <sqlite3.h>

namespace selvane::sqlite {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast below, which reads the variant's storage as a
    // sqlite3 pointer. The handle still belongs to the Qt connection, so callers must not close
    // it.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Error(QStringLiteral("The database connection has no SQLite handle."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        throw Error(QStringLiteral("The database connection is not open."));
    return h;
}

Statement::Statement(sqlite3 *db, const QString &text) : m_db(db)
{
    // When the constructor throws, the destructor doesn't run; nothing leaks, because SQLite
    // leaves the statement null on a failed prepare. Only the first statement in the text is
    // compiled.
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(int at, const QVariant &v)
{
    int rc = SQLITE_OK;
    // Tested first, so that a null of whatever type binds as NULL. Types without a branch here go
    // in as text: an unsigned 5 arrives as '5'.
    if (v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, at);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(m_stmt, at, v.toDouble());
    } else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the local bytes are gone before
        // step() runs.
        rc = sqlite3_bind_blob64(m_stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
    } else {
        const QByteArray utf8 = v.toString().toUtf8();
        rc = sqlite3_bind_text64(m_stmt, at, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    if (rc != SQLITE_OK)
        fail();
}

void Statement::bind(int at, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, at, value) != SQLITE_OK)
        fail();
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail();
    return rc == SQLITE_ROW;
}

// Needed before binding again, as SQLite refuses binds on a statement in mid-run. Bound values
// survive the reset.
void Statement::reset() { sqlite3_reset(m_stmt); }

// The message is that of the connection's latest failed call, so call this before anything else
// uses the connection.
void Statement::fail() const { throw Error(QString::fromUtf8(sqlite3_errmsg(m_db))); }

QVariant valueOf(sqlite3_stmt *s, int at)
{
    switch (sqlite3_column_type(s, at)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(s, at)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, at));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, at)),
                                          sqlite3_column_bytes(s, at)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(s, at)), sqlite3_column_bytes(s, at)));
    default: return QVariant(QMetaType::fromType<QString>()); // Qt SQL's null: a null text
    }
}

void appendJson(sqlite3_stmt *s, int at, std::string &out)
{
    switch (sqlite3_column_type(s, at)) {
    case SQLITE_INTEGER: json::appendInteger(sqlite3_column_int64(s, at), out); return;
    case SQLITE_FLOAT: out += json::formatReal(sqlite3_column_double(s, at)); return;
    case SQLITE_NULL: out += "null"; return;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, at));
        const QByteArrayView utf8(text, sqlite3_column_bytes(s, at));
        // Text that is not valid UTF-8 takes Qt SQL's road (SQLite's own conversion to UTF-16), so that it
        // is written with the same replacements.
        if (utf8.isValidUtf8()) {
            json::appendText(std::string_view(utf8.data(), size_t(utf8.size())), out);
        } else {
            // This conversion may invalidate the UTF-8 pointer, so neither text nor utf8 may be
            // read after it. The length comes in bytes: 10 bytes are 5 QChars.
            const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(s, at));
            json::appendText(QString(utf16, sqlite3_column_bytes16(s, at) / int(sizeof(QChar))).toStdString(),
                             out);
        }
        return;
    }
    // Only blobs get here, as the other four column types have returned.
    default: json::appendColumnValue(valueOf(s, at), out);
    }
}

} // namespace selvane::sqlite
