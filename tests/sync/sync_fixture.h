#pragma once

// A fresh world for the sync tests: temporary database and settings, a fake store server on 127.0.0.1 whose
// address is the configured base address, and helpers to run coroutines and to look at tables.

#include "fake_store_server.h"
#include "services/database_service.h"
#include "support/test_env.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QSqlRecord>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace selvane::test {

class SyncEnv
{
public:
    SyncEnv()
    {
        if (!server.listen())
            qFatal("fake store server cannot listen");
        useServer();
    }

    void useServer() { qputenv("SELVANE_SERVER_URL", server.baseUrl().toUtf8()); }
    // A port on which nothing listens: connections are refused.
    void useDeadServer()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("SELVANE_SERVER_URL", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(port));
    }
    void useNoServer() { qunsetenv("SELVANE_SERVER_URL"); }

    QStringList log() const { return env.logLines(); }
    void clearLog() { env.clearLog(); }

    TestEnv env;
    fake::FakeStoreServer server;
    DatabaseService db;
};

namespace detail {
template<typename T, typename Stored>
QCoro::Task<> runInto(QCoro::Task<T> task, std::optional<Stored> *result, std::exception_ptr *error, QEventLoop *loop,
                      bool *done)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            result->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to its end and hands back its result or rethrows its error (tests only: the application itself
// never waits like this).
template<typename T>
T run(QCoro::Task<T> task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    QEventLoop loop;
    bool done = false;
    if constexpr (std::is_void_v<T>)
        detail::runInto<void, bool>(std::move(task), nullptr, &error, &loop, &done);
    else
        detail::runInto<T, Stored>(std::move(task), &result, &error, &loop, &done);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Every row of a table as one text per row (columns in order, values with their kind), in storage order.
inline QStringList dumpTable(DatabaseService &db, const QString &table)
{
    QStringList rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : QString::fromLatin1(v.typeName()) + u':' + v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

inline QStringList dumpTables(DatabaseService &db, const QStringList &tables)
{
    QStringList all;
    for (const QString &t : tables)
        all << (t + u':') << dumpTable(db, t);
    return all;
}

} // namespace selvane::test
