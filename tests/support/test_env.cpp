#include "support/test_env.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace selvane::test {

TestEnv::TestEnv() : m_lines(std::make_shared<QStringList>())
{
    DatabaseService::closeConnection();
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("SELVANE_ADMIN_PASSWORD", kAdminPassword);
    qputenv("SELVANE_RECOVERY_PIN", kRecoveryPin);
    qunsetenv("SELVANE_SERVER_URL");
    qunsetenv("SELVANE_TILL_NUMBER");
#ifdef Q_OS_WIN
    // Windows has no XDG folders: the per-user data folder is the system's. The test mode of QStandardPaths
    // gives the tests one of their own, emptied here so each test starts without a database file (the tests
    // of one Windows user account run one at a time); the INI file goes into the temporary folder.
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && !QDir(data).removeRecursively())
        qWarning("The data folder %s of an earlier test could not be emptied", qPrintable(data));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QDir(m_dir.path()).filePath(QStringLiteral("config")));
#endif
    auto lines = m_lines;
    setLogSink([lines](const QString &line) { lines->append(line); });
}

TestEnv::~TestEnv()
{
    setLogSink({});
    DatabaseService::closeConnection();
}

QString TestEnv::databasePath() const { return DatabaseService::databasePath(); }

} // namespace selvane::test
