#include "app/main.h"

#include "app/halvora_app.h"
#include "printing/platform_printing.h"
#include "ui/print_dialog.h"
#include "engine/app_entry.h"
#include "services/database_service.h"
#include "utils/app_config.h"
#include "utils/error.h"
#include "utils/log.h"

#include <QApplication>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace selvane {

namespace {
void prepareRuntime()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw Error(QCoreApplication::translate("Application", "The UI runtime has not been started"));
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("Selvane"));
    QCoreApplication::setApplicationName(QStringLiteral("selvane-pos"));
    // The toolkit's own texts are English (United States), whatever the language of ours.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The per-user directories: without one the database goes to the working directory.
    if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
        logLine(QStringLiteral("Directory provider unavailable: no per-user application data directory"));
    // A data folder that cannot be created or written stops the start here, with its name, before any
    // screen could take an order that has nowhere to go.
    DatabaseService::databasePath();
    // A till number that is not 1 to 9 stops the start too: codes made with it could clash with another
    // till's.
    AppConfig::tillNumber();
}

void loadSqlite()
{
    const QString probe = QStringLiteral("selvane-sqlite-probe");
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw Error(QCoreApplication::translate("Application", "The SQLite driver is not available"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), probe);
        db.setDatabaseName(QStringLiteral(":memory:"));
        const bool opened = db.open();
        const QString error = db.lastError().text();
        db.close();
        if (!opened) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(probe);
            throw Error(
                QCoreApplication::translate("Application", "SQLite could not be loaded: %1").arg(error));
        }
    }
    QSqlDatabase::removeDatabase(probe);
}
} // namespace

HalvoraApp *main(int, char **)
{
    prepareRuntime();
    loadSqlite();
    installPlatformPrinting(choosePrinter);
    return new HalvoraApp;
}

} // namespace selvane

// The engine's way in. A failure to start ends here with one line on standard error: the engine then has
// no view to give its host, which exits with code 1.
extern "C" Q_DECL_EXPORT void *selvane_app_main(int argc, const char *const *argv)
{
    try {
        return selvane::main(argc, const_cast<char **>(argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "halvora: start-up failed: %s\n", e.what());
    }
    return nullptr;
}
