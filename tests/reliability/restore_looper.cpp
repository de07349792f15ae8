// Restores two backups in turn, one after the other, until it is killed. The store profile's name tells the
// two apart ("first" and "second"): whatever moment the kill comes, the file under the database's name must
// be one of them, whole.
//
// Usage: selvane_restore_looper <folder> [seconds]; the data folder comes from XDG_DATA_HOME. The first start
// writes the two backups into <folder>; later starts restore them as they are. A line "READY <database
// file>" goes to standard output before the first restore. The looper stops by itself after the given
// seconds (default 30) so that a dead test leaves nothing running.

#include "services/database_service.h"
#include "utils/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace selvane;

namespace {
void writeBackup(DatabaseService &db, const QString &name, const QString &path)
{
    StoreProfileModel profile = db.getStoreProfile();
    profile.storeName = name;
    db.updateStoreProfile(profile);
    db.backupTo(path);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: selvane_restore_looper <folder> [seconds]\n");
        return 2;
    }
    const QDir folder(args.at(1));
    const qint64 seconds = args.size() > 2 ? args.at(2).toLongLong() : 30;
    const QString first = folder.filePath(QStringLiteral("first.db"));
    const QString second = folder.filePath(QStringLiteral("second.db"));
    try {
        DatabaseService db;
        if (!QFileInfo::exists(first) || !QFileInfo::exists(second)) {
            writeBackup(db, QStringLiteral("first"), first);
            writeBackup(db, QStringLiteral("second"), second);
        }
        std::printf("READY %s\n", DatabaseService::databasePath().toUtf8().constData());
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            for (const QString &backup : {first, second}) {
                // The kept files would fill the folder: each one goes as soon as the restore returns.
                const QString aside = db.restoreBackup(backup);
                if (!aside.isEmpty())
                    QFile::remove(aside);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "restore looper: %s\n", errorText(e).toUtf8().constData());
        return 2;
    }
    return 0;
}
