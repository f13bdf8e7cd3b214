#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/SessionLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// On SQLite the lock is a file beside the database. A file that cannot be made is told apart from a
// lock another program holds: the first says which file and the system's reason, the second nothing
// (its taker waits, or says that a step is under way elsewhere).
class TestSessionLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockFileThatCannotBeMade_data();
    void lockFileThatCannotBeMade();
    void lockFileThatNamesNoProgram_data();
    void lockFileThatNamesNoProgram();
    void lockFileThatNamesAProgram_data();
    void lockFileThatNamesAProgram();
    void makerStoppedWhileMakingItsFile_data();
    void makerStoppedWhileMakingItsFile();
    void receiptHeldOnTheMachine_data();
    void receiptHeldOnTheMachine();
};

void TestSessionLock::lockFileThatCannotBeMade_data()
{
    // What stands where the lock file goes ("lock": another program's), the database's folder ("gone":
    // one that was never made), whether the lock is taken, and the system's reason when it cannot be made.
    QTest::addColumn<QString>("standing");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << QString() << QString() << true << QString();
    QTest::newRow("another program's lock") << QStringLiteral("lock") << QString() << false << QString();
    QTest::newRow("a folder") << QStringLiteral("folder") << QString() << false << QStringLiteral("Is a directory");
    QTest::newRow("no folder for the file")
        << QString() << QStringLiteral("gone") << false << QStringLiteral("No such file or directory");
}

void TestSessionLock::lockFileThatCannotBeMade()
{
    QFETCH(QString, standing);
    QFETCH(QString, folder);
    QFETCH(bool, taken);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString database =
        dir.filePath(folder.isEmpty() ? QStringLiteral("Ländle Café.db") : folder + QStringLiteral("/Ländle Café.db"));
    const QString path = database + QStringLiteral(".lock-1-0");
    QLockFile other(path);
    if (standing == QLatin1String("lock"))
        QVERIFY(other.tryLock(0));
    if (standing == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(database);
        SessionLock lock(db, SessionLock::Kind::DayEnd);
        QCOMPARE(lock.tryLock(200), taken);
        if (reason.isEmpty()) {
            QCOMPARE(lock.failure(), QString());
        } else {
            QVERIFY2(lock.failure().contains(path) && lock.failure().contains(reason), qPrintable(lock.failure()));
        }
        // What another program holds, and what is no lock file, is left where it stands.
        SessionLock::removeStale(db);
        QCOMPARE(QFileInfo::exists(path), taken || !standing.isEmpty());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::lockFileThatNamesNoProgram_data()
{
    // What the file says, whether its times are set back past the limit, whether a program of its own
    // still holds it open (this one, by another lock on the file), and whether it is stale.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("stale");
    QTest::newRow("empty, old") << QByteArray() << true << false << true;
    QTest::newRow("garbled, old") << QByteArray("garbage") << true << false << true;
    QTest::newRow("empty, young: a lock being made") << QByteArray() << false << false << false;
    QTest::newRow("garbled, young") << QByteArray("garbage") << false << false << false;
    QTest::newRow("garbled, old, its program running") << QByteArray("garbage") << true << true << false;
}

// A lock file that names no program (its program stopped before it wrote into it) is stale once it is
// old, and then taken over and removed like a stopped program's; a young one is a lock being made, and
// one that a running program still holds is that program's, whatever it says.
void TestSessionLock::lockFileThatNamesNoProgram()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, old);
    QFETCH(bool, open);
    QFETCH(bool, stale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db.lock-2-7"));
    QLockFile holder(path);
    const auto leave = [&] {
        if (open && !holder.isLocked() && !holder.tryLock(0))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
            !file.flush())
            return false;
        const QDateTime made = QDateTime::currentDateTime().addSecs(-(SessionLock::kUnnamedStaleSeconds + 3600));
        return !old || file.setFileTime(made, QFileDevice::FileModificationTime);
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        QVERIFY(leave());
        SessionLock::removeStale(db);
        QCOMPARE(QFileInfo::exists(path), !stale);

        QVERIFY(leave());
        SessionLock lock(db, SessionLock::Kind::Receipt, 7);
        QCOMPARE(lock.tryLock(0), stale);
        QCOMPARE(lock.failure(), QString());
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::Receipt, 7), true);
        lock.unlock();
        QCOMPARE(QFileInfo::exists(path), !stale);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::lockFileThatNamesAProgram_data()
{
    // The process number, program and machine the file names ("this": this program's own), the machine
    // and boot ids it names (neither line without a boot id: an earlier version's file), and whether the
    // file is stale. None of these files is locked by a program, so only what it says decides.
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QByteArray>("boot");
    QTest::addColumn<bool>("stale");
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString here = QSysInfo::machineHostName();
    const QString elsewhere = QStringLiteral("elsewhere.invalid");
    const qint64 none = 2147483600; // above the system's largest process number
    const QByteArray thisMachine = QSysInfo::machineUniqueId();
    const QByteArray thisBoot = QSysInfo::bootUniqueId();
    const QByteArray otherMachine("0123456789abcdef0123456789abcdef");
    const QByteArray otherBoot("5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00");
    const QByteArray earlier;
    QTest::newRow("a program that has stopped") << none << name << here << earlier << QByteArray() << true;
    QTest::newRow("its number now another program's")
        << self << QStringLiteral("kelvarin-old") << here << earlier << QByteArray() << true;
    QTest::newRow("a program that runs") << self << name << here << earlier << QByteArray() << false;
    QTest::newRow("a program of another machine") << none << name << elsewhere << earlier << QByteArray() << false;
    QTest::newRow("this boot, a program that runs") << self << name << here << thisMachine << thisBoot << false;
    QTest::newRow("this boot, its number now another program's")
        << self << QStringLiteral("kelvarin-old") << here << thisMachine << thisBoot << true;
    // A till started at boot may get the number its stopped self had before the power went.
    QTest::newRow("another boot, its number now a program of the same name")
        << self << name << here << thisMachine << otherBoot << true;
    QTest::newRow("another boot, no machine id written, told by the host name")
        << self << name << here << QByteArray() << otherBoot << true;
    if (!thisMachine.isEmpty())
        QTest::newRow("another boot of this machine under another host name")
            << self << name << elsewhere << thisMachine << otherBoot << true;
    QTest::newRow("another boot of another machine") << none << name << elsewhere << otherMachine << otherBoot << false;
    QTest::newRow("another boot, no machine id written, another host name")
        << none << name << elsewhere << QByteArray() << otherBoot << false;
}

// A lock file whose program has stopped is taken over at once, whatever its age; one whose program may
// still run (here, or on a machine this one cannot ask) is that program's. One written on an earlier
// boot of this machine names a stopped program, whatever runs under its number now.
void TestSessionLock::lockFileThatNamesAProgram()
{
    QFETCH(qint64, pid);
    QFETCH(QString, program);
    QFETCH(QString, host);
    QFETCH(QByteArray, machine);
    QFETCH(QByteArray, boot);
    QFETCH(bool, stale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db.lock-2-7"));
    const auto leave = [&] {
        QByteArray words = QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(program, host).toUtf8();
        if (!boot.isEmpty())
            words += machine + '\n' + boot + '\n';
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(words) == words.size();
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        // Asked about (as a day-end asks about a receipt under way), and cleared away with the rest.
        QVERIFY(leave());
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::Receipt, 7), !stale);
        QCOMPARE(QFileInfo::exists(path), !stale);
        QVERIFY(leave());
        SessionLock::removeStale(db);
        QCOMPARE(QFileInfo::exists(path), !stale);

        QVERIFY(leave());
        SessionLock lock(db, SessionLock::Kind::Receipt, 7);
        QCOMPARE(lock.tryLock(0), stale);
        QCOMPARE(lock.failure(), QString());
        qint64 named = 0;
        QString namedProgram, namedHost;
        QVERIFY(QLockFile(path).getLockInfo(&named, &namedHost, &namedProgram));
        QCOMPARE(named, stale ? QCoreApplication::applicationPid() : pid);
        lock.unlock();
        QCOMPARE(QFileInfo::exists(path), !stale);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::makerStoppedWhileMakingItsFile_data()
{
    // Where the maker is stopped, for longer than a lock being made takes; who tries to take the lock
    // meanwhile: another lock of this program, or an earlier version of it (QLockFile's own takeover:
    // remove the file unless it is locked, then make one); and who holds the lock in the end.
    QTest::addColumn<SessionLock::MakingStep>("step");
    QTest::addColumn<QString>("taker");
    QTest::addColumn<bool>("makerHolds");
    for (const char* taker : {"another lock", "an earlier version"}) {
        QTest::addRow("made, not locked; %s", taker)
            << SessionLock::MakingStep::Made << QString::fromLatin1(taker) << false;
        QTest::addRow("locked, not named; %s", taker)
            << SessionLock::MakingStep::Locked << QString::fromLatin1(taker) << true;
    }
}

// A program stopped while it makes its lock file (a suspended machine) leaves a file that names no
// program and grows old: a taker may take it over while the maker is stopped before locking it, and
// then the maker finds its file gone and does not hold the lock; once locked, the file is the maker's
// and the taker is refused. Either way one holder, whose file stays while it holds the lock.
void TestSessionLock::makerStoppedWhileMakingItsFile()
{
    QFETCH(SessionLock::MakingStep, step);
    QFETCH(QString, taker);
    QFETCH(bool, makerHolds);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db.lock-1-0"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        SessionLock other(db, SessionLock::Kind::DayEnd);
        QLockFile earlier(path);
        earlier.setStaleLockTime(0);
        std::optional<bool> takerTook;
        const auto noPause = qScopeGuard([] { SessionLock::setMakingPause({}); });
        SessionLock::setMakingPause([&](SessionLock::MakingStep at) {
            if (at != step)
                return;
            SessionLock::setMakingPause({});
            QFile file(path);
            const QDateTime made = QDateTime::currentDateTime().addSecs(-(SessionLock::kUnnamedStaleSeconds + 3600));
            if (!file.open(QIODevice::ReadOnly) || !file.setFileTime(made, QFileDevice::FileModificationTime))
                return;
            if (taker == QLatin1String("another lock")) {
                takerTook = other.tryLock(0);
            } else {
                earlier.removeStaleLockFile();
                takerTook = earlier.tryLock(0);
            }
        });
        SessionLock maker(db, SessionLock::Kind::DayEnd);
        const bool makerTook = maker.tryLock(0);
        QVERIFY(takerTook.has_value());
        QCOMPARE(makerTook, makerHolds);
        QCOMPARE(maker.stillHeld(), makerHolds);
        QCOMPARE(maker.failure(), QString());
        QCOMPARE(*takerTook, !makerHolds);
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::DayEnd), true);

        // The file at the path is the holder's, and names this program (QLockFile reads it).
        qint64 pid = 0;
        QString host, program;
        QVERIFY(QLockFile(path).getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        // In the very words QLockFile writes, which earlier versions of this program read.
        QLockFile reference(dir.filePath(QStringLiteral("reference.lock")));
        QVERIFY(reference.tryLock(0));
        QFile made(path);
        QFile written(reference.fileName());
        QVERIFY(made.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), written.readAll());
        // The one that does not hold the lock gives nothing up, and leaves the holder's file.
        if (makerHolds) {
            other.unlock();
            earlier.unlock();
        } else {
            maker.unlock();
        }
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::DayEnd), true);
    }
    // Each gone, the lock is free, and its file with it.
    QVERIFY(!QFileInfo::exists(path));
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::receiptHeldOnTheMachine_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("mariadb") << Backend::MariaDb;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// On the servers a receipt's lock is held on the machine too. Its holder's session ends (a dropped
// network) and the connection is opened again: the server has let the lock go, and a day-end, which asks
// the server, takes the receipt for ended; but the holder runs on, so no other taker on this machine gets
// it, until the holder takes it again on its new session or gives it up. A lock file left by a program
// that has stopped holds nothing.
void TestSessionLock::receiptHeldOnTheMachine()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("other"), &error), qPrintable(error));
    QVERIFY2(t.openAnother(QStringLiteral("admin"), &error), qPrintable(error));
    QSqlDatabase holderDb = t.db();
    const QSqlDatabase otherDb = QSqlDatabase::database(QStringLiteral("other"));
    const QString path = SessionLock::machineFile(holderDb, SessionLock::Kind::Receipt, 7);
    QVERIFY(!path.isEmpty());
    QCOMPARE(SessionLock::machineFile(otherDb, SessionLock::Kind::Receipt, 7), path);
    QCOMPARE(SessionLock::machineFile(holderDb, SessionLock::Kind::DayEnd), QString());

    auto holder = std::make_unique<SessionLock>(holderDb, SessionLock::Kind::Receipt, 7);
    QVERIFY(holder->tryLock());
    QVERIFY(TestSql::endSession(holderDb, QSqlDatabase::database(QStringLiteral("admin"))));
    QVERIFY(DbConnection::reopen(holderDb, &error));
    QTRY_VERIFY_WITH_TIMEOUT(!SessionLock::isHeld(otherDb, SessionLock::Kind::Receipt, 7), 60000);

    SessionLock taker(otherDb, SessionLock::Kind::Receipt, 7);
    QVERIFY(!taker.tryLock());
    QCOMPARE(taker.failure(), QString());
    QVERIFY(QFileInfo::exists(path));
    SessionLock::removeStale(otherDb); // what a running program holds stays
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(holder->tryLock()); // on its new session
    QVERIFY(holder->stillHeld());
    QVERIFY(!taker.tryLock());
    holder.reset();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(taker.tryLock());
    QVERIFY(taker.stillHeld());
    taker.unlock();
    QVERIFY(!QFileInfo::exists(path));

    // A file that names a program no longer running, and one written before this machine last started,
    // whatever runs under the number it names now (this program).
    const QByteArray stopped = "2147483600\nkelvarin\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    const QByteArray earlierBoot = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                                   QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() +
                                   "\n00000000-0000-0000-0000-000000000000\n";
    for (const QByteArray& words : {stopped, earlierBoot}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(words) == words.size());
        file.close();
        SessionLock after(otherDb, SessionLock::Kind::Receipt, 7);
        QVERIFY2(after.tryLock(), words.constData());
        after.unlock();
        QVERIFY(!QFileInfo::exists(path));
    }
}

KELVARIN_TEST_MAIN(TestSessionLock)
#include "tst_sessionlock.moc"
