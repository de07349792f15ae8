// The fake store server as a program, for trying the till against a server by hand.

#include "fake_store_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

using selvane::fake::FakeStoreServer;
using selvane::fake::Request;

namespace {

// Flushes after each line so that output sent to a pipe or a file appears while the server is
// still running.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns the exit code, so main() can report an error and leave in one statement.
int fail(const QString &message)
{
    std::fputs((message + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("selvane-store-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A small store server for demos of the till, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default 8080)."),
                                        QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption menuOption(
        QStringLiteral("menu"), QStringLiteral("JSON file served as the menu."), QStringLiteral("FILE"));
    const QCommandLineOption userOption(
        QStringLiteral("user"),
        QStringLiteral("A server account for sign-in, USERNAME:PASSWORD (repeatable)."),
        QStringLiteral("USERNAME:PASSWORD"));
    parser.addOptions({portOption, menuOption, userOption});
    // Handles --help and unknown options itself by printing a message and ending the program.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range is checked before the cast to quint16 further down, which would turn 70000 into
    // 4464. Port 0 passes and lets the system choose.
    if (!ok || port > 65535)
        return fail(QStringLiteral("Not a port number: ") + parser.value(portOption));

    FakeStoreServer server;
    if (parser.isSet(menuOption)) {
        QFile file(parser.value(menuOption));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read the menu file ") + file.fileName() +
                        QStringLiteral(": ") + file.errorString());
        const QByteArray menu = file.readAll();
        // A malformed menu gives a warning, not an error, so the till can be tried against bad
        // data on purpose.
        if (!QJsonDocument::fromJson(menu).isObject())
            printLine(QStringLiteral("Warning: the menu file is not a JSON object; it is served as it is."));
        server.setMenuJson(menu);
    }
    // Accounts get the ids 1, 2, 3 in the order of their options.
    int nextUserId = 1;
    for (const QString &user : parser.values(userOption)) {
        // The first colon separates the two parts, so "ana:x:y" has the password "x:y". A missing
        // colon or an empty name is refused, while an empty password is accepted.
        const qsizetype colon = user.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return fail(QStringLiteral("A user is given as USERNAME:PASSWORD: ") + user.left(colon));
        const QString username = user.left(colon);
        server.addUser(username, user.mid(colon + 1), QString::number(nextUserId++), username);
    }

    // Connected before listening starts, so the first request is logged too. The post field is
    // shown when the request has one.
    QObject::connect(&server, &FakeStoreServer::requestReceived, &server, [](const Request &request) {
        QString line = QString::fromUtf8(request.method + ' ' + request.path);
        const QString post = request.formValue(QStringLiteral("post"));
        if (!post.isNull())
            line += QStringLiteral(" post=") + post;
        printLine(line);
    });

    if (!server.listen(quint16(port)))
        return fail(QStringLiteral("Cannot listen on 127.0.0.1:") + QString::number(port));
    // Prints the port actually bound, which matters when 0 was given.
    printLine(QStringLiteral("Store server listening on ") + server.baseUrl());
    return app.exec();
}
