#include "support/test_env.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QDir>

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
