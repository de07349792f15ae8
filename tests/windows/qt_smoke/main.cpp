// Opens the window "Selvane Windows check" with a label and a button, after writing to standard output
// the SQLite version through the Qt SQL driver and the image formats Qt can read.
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

// Runs the SQLite query on a named in-memory connection first, so a failed driver, open or query
// leaves the text at "no driver" and the window still opens. The result feeds both the printed
// line and the label, and the exit status comes from the event loop, which ends once the window is
// closed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QString sqlite = QStringLiteral("no driver");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next())
                sqlite = query.value(0).toString();
        }
    }
    // The handle and the query ended with the block above; Qt warns about a connection that is
    // still in use when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    QStringList formats;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        formats << QString::fromLatin1(f);
    std::printf("sqlite %s formats %s\n", qPrintable(sqlite), qPrintable(formats.join(QLatin1Char(','))));
    // Flushed before exec(), so a reader on a pipe gets the line while the window is still open.
    std::fflush(stdout);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Selvane Windows check"));
    window.resize(480, 240);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(
        QStringLiteral("Qt %1 on Windows, SQLite %2").arg(QString::fromLatin1(qVersion()), sqlite));
    label->setStyleSheet(QStringLiteral("font-size: 20px; color: #1b5e20;"));
    layout->addWidget(label);
    auto *button = new QPushButton(QStringLiteral("Tutup"));
    QObject::connect(button, &QPushButton::clicked, &window, &QWidget::close);
    layout->addWidget(button);
    window.show();
    return app.exec();
}
