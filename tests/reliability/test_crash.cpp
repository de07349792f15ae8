// A confirmed sale survives a crash: the crash writer stores orders through the till's own sale paths with
// a shift open and is killed with SIGKILL at random moments; after every round the file must be sound,
// every order it confirmed must be there in full, no order may be stored in part, and every stored sale,
// held or voided order must be recorded in the shift (a sale in no shift is missing from the Z).
//
// A restore cannot lose the file: the restore looper puts two backups in place in turn and is killed at
// random moments; after every kill the database file must be there, sound, and one of the two.
//
// SELVANE_CRASH_ROUNDS sets the number of rounds (20 by default; the restore runs twice as many),
// SELVANE_CRASH_SEED the random seed (printed, so that a failing run can be repeated).

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

struct Confirmed {
    QString kind; // SALE, HELD, SETTLED or VOIDED
    QString code;
};

struct Figures {
    int rounds = 0;
    qint64 confirmed = 0; // orders confirmed at least once
    int lost = 0;
    int partial = 0;
    int outsideShift = 0;
    // Found after any round; an order found again in a later round counts once.
    QSet<QString> lostOrders;
    QSet<QString> partialOrders;
    QSet<QString> ordersOutsideShift;
    QStringList faults; // what was found, for the failure message
};

// One order as stored, with the counts its note promises and the rows it really has.
struct StoredOrder {
    QString code;
    int status = 0;
    QString note;
    qint64 lines = 0;
    qint64 payments = 0;
};

class Checker
{
public:
    explicit Checker(QString path) : m_path(std::move(path)) {}

    // Opens the file the way the till would after a crash (a left-over journal is rolled back) and checks
    // it against everything confirmed so far.
    void check(const QHash<qint64, Confirmed> &confirmed, Figures &figures)
    {
        const QString name = QStringLiteral("crash-check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            if (!db.open()) {
                fault(figures.partialOrders, figures, QStringLiteral("open"),
                      QStringLiteral("cannot open: ") + db.lastError().text());
            } else {
                checkOpen(db, confirmed, figures);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    // `key` names the order (or the file-wide fault) so that a fault seen again after a later round
    // counts once.
    static void fault(QSet<QString> &found, Figures &figures, const QString &key, const QString &what)
    {
        if (found.contains(key))
            return;
        found.insert(key);
        figures.faults << what;
    }

    static QSqlQuery run(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("check query failed: %s", qPrintable(q.lastError().text()));
        return q;
    }

    void checkOpen(QSqlDatabase &db, const QHash<qint64, Confirmed> &confirmed, Figures &figures)
    {
        QSqlQuery integrity = run(db, QStringLiteral("PRAGMA integrity_check"));
        QStringList answer;
        while (integrity.next())
            answer << integrity.value(0).toString();
        if (answer != QStringList{QStringLiteral("ok")})
            fault(figures.partialOrders, figures, QStringLiteral("integrity"),
                  QStringLiteral("integrity_check: ") + answer.join(u' '));

        // A kill during the very first open leaves a file without tables; then nothing can be confirmed.
        if (!run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'cafe_transaction'")).next()) {
            for (auto it = confirmed.begin(); it != confirmed.end(); ++it)
                fault(figures.lostOrders, figures, QString::number(it.key()),
                      QStringLiteral("order %1 lost with its tables").arg(it.key()));
            return;
        }

        QHash<qint64, StoredOrder> orders;
        QSqlQuery q = run(
            db,
            QStringLiteral(
                "SELECT t.transaction_ID, t.transaction_CODE, t.transaction_status_ID, t.transaction_NOTE, "
                "(SELECT COUNT(*) FROM cafe_transaction_menu_order WHERE "
                "transaction_menu_order_transaction_ID = "
                "t.transaction_ID), "
                "(SELECT COUNT(*) FROM cafe_transaction_payment WHERE transaction_payment_transaction_ID = "
                "t.transaction_ID) FROM cafe_transaction t"));
        while (q.next()) {
            orders.insert(q.value(0).toLongLong(),
                          {q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                           q.value(4).toLongLong(), q.value(5).toLongLong()});
        }

        // Every stored order holds exactly the rows its note promises.
        for (auto it = orders.begin(); it != orders.end(); ++it) {
            const QString expected = QStringLiteral("units=%1;payments=%2").arg(it->lines).arg(it->payments);
            if (it->note != expected)
                fault(figures.partialOrders, figures, QString::number(it.key()),
                      QStringLiteral("order %1 in part: note %2, stored %3")
                          .arg(it.key())
                          .arg(it->note, expected));
        }
        // No line or payment without its order.
        QSqlQuery orphanCount =
            run(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM cafe_transaction_menu_order WHERE "
                                   "transaction_menu_order_transaction_ID NOT IN (SELECT transaction_ID FROM "
                                   "cafe_transaction)) + "
                                   "(SELECT COUNT(*) FROM cafe_transaction_payment WHERE "
                                   "transaction_payment_transaction_ID NOT IN "
                                   "(SELECT transaction_ID FROM cafe_transaction))"));
        if (orphanCount.next() && orphanCount.value(0).toLongLong() != 0)
            fault(figures.partialOrders, figures, QStringLiteral("orphans"),
                  QStringLiteral("%1 rows without their order").arg(orphanCount.value(0).toLongLong()));

        // Every sale, held and voided order is in the shift with the record its status stands for.
        QSqlQuery unrecorded = run(
            db, QStringLiteral(
                    "SELECT t.transaction_ID, t.transaction_status_ID FROM cafe_transaction t "
                    "WHERE t.transaction_status_ID IN (2, 4, 5) AND NOT EXISTS (SELECT 1 FROM "
                    "till_shift_order o JOIN till_shift s ON s.id = o.shift_id WHERE o.transaction_id = "
                    "t.transaction_ID AND o.event IN (CASE t.transaction_status_ID WHEN 2 THEN 'hold' WHEN "
                    "5 THEN 'void' ELSE 'sale' END, CASE t.transaction_status_ID WHEN 4 THEN 'settle' "
                    "ELSE '' END))"));
        while (unrecorded.next())
            fault(figures.ordersOutsideShift, figures, unrecorded.value(0).toString(),
                  QStringLiteral("order %1 of status %2 stored without its shift record")
                      .arg(unrecorded.value(0).toString(), unrecorded.value(1).toString()));

        // Every confirmed order is there as confirmed, or further on: a held order whose settling or void
        // was stored but not yet confirmed when the kill came is settled or voided.
        for (auto it = confirmed.begin(); it != confirmed.end(); ++it) {
            const auto stored = orders.constFind(it.key());
            bool ok = stored != orders.constEnd();
            if (ok && it->kind == QLatin1String("HELD")) {
                // A settled code is the held one with "HI" for "HOLD", stepped on when that is taken.
                ok = (stored->status == 2 && stored->code == it->code) ||
                     (stored->status == 4 && stored->code.startsWith(QLatin1String("HI")) &&
                      stored->code.size() == it->code.size() - 2) ||
                     (stored->status == 5 && stored->code == it->code);
            } else if (ok && it->kind == QLatin1String("VOIDED")) {
                ok = stored->status == 5 && stored->code == it->code;
            } else if (ok) {
                ok = stored->status == 4 && stored->code == it->code;
            }
            if (!ok)
                fault(figures.lostOrders, figures, QString::number(it.key()),
                      QStringLiteral("confirmed %1 order %2 (%3) lost or changed")
                          .arg(it->kind)
                          .arg(it.key())
                          .arg(it->code));
        }
    }

    QString m_path;
};

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QProcessEnvironment tillEnvironment(const QTemporaryDir &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("SELVANE_ADMIN_PASSWORD"), QStringLiteral("Crash-Test-Password"));
    environment.insert(QStringLiteral("SELVANE_RECOVERY_PIN"), QStringLiteral("13579"));
    environment.remove(QStringLiteral("SELVANE_SERVER_URL"));
    return environment;
}

// What stands under the database file's name after a kill: empty when it is the one or the other backup,
// whole; else what is wrong.
QString restoredFileFault(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("no database file");
    const QString name = QStringLiteral("restore-check");
    QString fault;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            fault = QStringLiteral("cannot open: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                fault = QStringLiteral("integrity_check: ") + q.value(0).toString() + q.lastError().text();
            } else if (!q.exec(QStringLiteral("SELECT store_name FROM store_profile")) || !q.next()) {
                fault = QStringLiteral("no store profile: ") + q.lastError().text();
            } else if (const QString store = q.value(0).toString();
                       store != QLatin1String("first") && store != QLatin1String("second")) {
                fault = QStringLiteral("store profile of neither backup: ") + store;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return fault;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLosesNoConfirmedOrder()
    {
        const int rounds = envNumber("SELVANE_CRASH_ROUNDS", 20);
        const quint32 seed =
            quint32(envNumber("SELVANE_CRASH_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        QRandomGenerator random(seed);
        std::printf("crash test seed: %u\n", seed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QProcessEnvironment environment = tillEnvironment(dir);

        QHash<qint64, Confirmed> confirmed;
        Figures figures;
        QString databasePath;
        int killedMidWork = 0;
        int roundsAfterSaves = 0;
        for (int round = 0; round < rounds; ++round) {
            bool armed = false; // before the writer, whose connection reads it until the writer goes
            QProcess writer;
            writer.setProcessEnvironment(environment);
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            QSignalSpy finished(&writer, &QProcess::finished);
            writer.start(QStringLiteral(CRASH_WRITER),
                         {QString::number(seed + quint32(round)), QStringLiteral("60")});
            QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
            // One round in eight is killed at any moment from its start, often while the file is being opened
            // or created. The others wait for a few confirmed saves (none to five) and are killed within the
            // next 40 ms: inside a save or between two, whatever the speed of the machine.
            const bool fromStart = random.bounded(8) == 0;
            const int delayMs = int(random.bounded(fromStart ? 1500 : 40));
            const int afterSaves = int(random.bounded(6));
            auto killLater = [&writer, delayMs] {
                QTimer::singleShot(delayMs, &writer, [&writer] { writer.kill(); });
            };
            if (fromStart) {
                killLater();
            } else {
                if (afterSaves > 0)
                    ++roundsAfterSaves;
                QObject::connect(&writer, &QProcess::readyReadStandardOutput, &writer,
                                 [&writer, &armed, afterSaves, killLater] {
                                     // Peeked, not read: the lines are parsed after the round.
                                     const QByteArray seen = writer.peek(1 << 20);
                                     if (armed || !seen.startsWith("READY ") ||
                                         seen.count("\nCONFIRMED ") < afterSaves)
                                         return;
                                     armed = true;
                                     killLater();
                                 });
            }
            QVERIFY(finished.wait(60000) || !finished.isEmpty());
            QVERIFY2(writer.exitStatus() == QProcess::CrashExit,
                     qPrintable(QStringLiteral("the writer ended by itself: ") +
                                QString::fromUtf8(writer.readAllStandardError())));

            qint64 confirmedThisRound = 0;
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            for (const QByteArray &raw : lines) {
                // Windows' C runtime writes a text stream's line ends as "\r\n".
                const QByteArray line = raw.trimmed();
                const QList<QByteArray> parts = line.split(' ');
                if (parts.value(0) == "READY" && parts.size() >= 2) {
                    databasePath = QString::fromUtf8(line.mid(6));
                } else if (parts.value(0) == "CONFIRMED" && parts.size() == 6) {
                    confirmed.insert(parts.at(1).toLongLong(),
                                     {QString::fromLatin1(parts.at(2)), QString::fromLatin1(parts.at(3))});
                    ++confirmedThisRound;
                }
            }
            if (confirmedThisRound > 0)
                ++killedMidWork;
            ++figures.rounds;
            if (!databasePath.isEmpty())
                Checker(databasePath).check(confirmed, figures);
        }

        figures.confirmed = confirmed.size();
        figures.lost = int(figures.lostOrders.size());
        figures.partial = int(figures.partialOrders.size());
        figures.outsideShift = int(figures.ordersOutsideShift.size());
        const QByteArray summary =
            QStringLiteral(
                "crash rounds: %1, orders confirmed: %2, lost: %3, partial: %4, outside a shift: %5")
                .arg(figures.rounds)
                .arg(figures.confirmed)
                .arg(figures.lost)
                .arg(figures.partial)
                .arg(figures.outsideShift)
                .toUtf8();
        std::printf("%s\n", summary.constData());
        std::fflush(stdout);
        QVERIFY2(figures.faults.isEmpty(), qPrintable(figures.faults.mid(0, 20).join(u'\n')));
        // A run in which the writer never got to save would prove nothing.
        QVERIFY2(killedMidWork >= roundsAfterSaves && figures.confirmed > 0, summary.constData());
    }

    // Killed at any step of a restore (the copy beside the file, its check, keeping the old file aside,
    // the rename, the reopening), the till finds under the database file's name either the file it had or
    // the restored one, whole; never none.
    void killedRestoreLeavesTheOldOrTheRestoredFile()
    {
        const int rounds = 2 * envNumber("SELVANE_CRASH_ROUNDS", 20);
        const quint32 seed =
            quint32(envNumber("SELVANE_CRASH_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        QRandomGenerator random(seed);
        std::printf("restore crash test seed: %u\n", seed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        int killed = 0;
        QStringList faults;
        for (int round = 0; round < rounds; ++round) {
            QProcess looper;
            looper.setProcessEnvironment(tillEnvironment(dir));
            QSignalSpy finished(&looper, &QProcess::finished);
            looper.start(QStringLiteral(RESTORE_LOOPER), {dir.path(), QStringLiteral("60")});
            QVERIFY2(looper.waitForStarted(10000), qPrintable(looper.errorString()));
            QString databasePath;
            const auto ready = [&looper, &databasePath] {
                const QByteArray seen = looper.peek(1 << 16);
                const qsizetype at = seen.indexOf("READY ");
                const qsizetype end = seen.indexOf('\n', at);
                if (at < 0 || end < 0)
                    return false;
                databasePath = QString::fromUtf8(seen.mid(at + 6, end - at - 6).trimmed());
                return true;
            };
            QTRY_VERIFY_WITH_TIMEOUT(ready() || !finished.isEmpty(), 30000);
            QVERIFY2(finished.isEmpty(), qPrintable(QString::fromUtf8(looper.readAllStandardError())));
            // Within a few restores: every step of one is met by some round.
            QTest::qWait(int(random.bounded(60)));
            looper.kill();
            QVERIFY(finished.wait(30000) || !finished.isEmpty());
            QVERIFY2(looper.exitStatus() == QProcess::CrashExit,
                     qPrintable(QStringLiteral("the looper ended by itself: ") +
                                QString::fromUtf8(looper.readAllStandardError())));
            ++killed;
            const QString fault = restoredFileFault(databasePath);
            if (!fault.isEmpty())
                faults << QStringLiteral("round %1: %2").arg(round).arg(fault);
        }
        const QByteArray summary = QStringLiteral("restore kill rounds: %1, files missing or unsound: %2")
                                       .arg(killed)
                                       .arg(faults.size())
                                       .toUtf8();
        std::printf("%s\n", summary.constData());
        std::fflush(stdout);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestCrash)
#include "test_crash.moc"
