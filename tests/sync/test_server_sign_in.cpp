/*
 * Runs a test object without slots under QCoreApplication, needing no display.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(T)
#include "test_server_sign_in.moc"
