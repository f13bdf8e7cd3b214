#include "FileLocks.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/SessionLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a lock file's holder writes: process number, program, host, then machine and boot ids.
QByteArray wordsOf(qint64 pid, const QString& program, const QString& host, const QByteArray& boot = QByteArray())
{
    QByteArray words = QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(program, host).toUtf8();
    if (!boot.isEmpty())
        words += QSysInfo::machineUniqueId() + '\n' + boot + '\n';
    return words;
}

// Makes at `path` what a row names: a fifo, a folder, a device, a link to a file (the file `target`), a
// link to a fifo there, or a link to nothing. False when the system would not.
bool plant(const QString& what, const QString& path, const QString& target)
{
    if (what == QLatin1String("link to a file")) {
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5 && FileLocks::plant("link", path, target);
    }
    if (what == QLatin1String("link to a fifo"))
        return FileLocks::plant("fifo", target) && FileLocks::plant("link", path, target);
    if (what == QLatin1String("dangling link"))
        return FileLocks::plant("link", path, target);
    return FileLocks::plant(what, path);
}

} // namespace

// A lock file is held while its holder keeps the kernel's lock on it. What stands at a lock's name that
// is no lock file is never opened, followed or waited on: beside an SQLite database (a folder the shop's
// tills share) the lock is refused in words that name it. On the servers a receipt's lock is kept from
// this program's other windows until it is given up, whatever became of its session.
class TestSessionLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatStandsAtTheName_data();
    void whatStandsAtTheName();
    void heldByItsKernelLockAlone_data();
    void heldByItsKernelLockAlone();
    void makerStoppedWhileMakingItsFile_data();
    void makerStoppedWhileMakingItsFile();
    void receiptKeptFromOtherWindows_data();
    void receiptKeptFromOtherWindows();
};

void TestSessionLock::whatStandsAtTheName_data()
{
    // What stands at the lock's name, whether the lock is taken beside an SQLite database, and the reason
    // the box gives there ("" when it is taken, or held by another: then who holds it).
    QTest::addColumn<QString>("standing");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << QString() << true << QString();
    QTest::newRow("another program's lock") << QStringLiteral("lock") << false << QString();
    QTest::newRow("a folder") << QStringLiteral("folder") << false << QStringLiteral("Is a directory");
    QTest::newRow("no folder for the file")
        << QStringLiteral("gone") << false << QStringLiteral("No such file or directory");
    QTest::newRow("a fifo") << QStringLiteral("fifo") << false << QStringLiteral("a fifo stands at its name");
    QTest::newRow("a device") << QStringLiteral("device") << false << QStringLiteral("a device stands at its name");
    const QString link = QStringLiteral("a symbolic link stands at its name");
    QTest::newRow("a link to a file") << QStringLiteral("link to a file") << false << link;
    QTest::newRow("a link to a fifo") << QStringLiteral("link to a fifo") << false << link;
    QTest::newRow("a dangling link") << QStringLiteral("dangling link") << false << link;
}

void TestSessionLock::whatStandsAtTheName()
{
    QFETCH(QString, standing);
    QFETCH(bool, taken);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const bool gone = standing == QLatin1String("gone");
    const QString database =
        dir.filePath(gone ? QStringLiteral("gone/Ländle Café.db") : QStringLiteral("Ländle Café.db"));
    const QString path = database + QStringLiteral(".lock-1-0");
    const QString target = elsewhere.filePath(QStringLiteral("Zoë's"));
    QLockFile other(path);
    if (standing == QLatin1String("lock"))
        QVERIFY(other.tryLock(0));
    else if (!standing.isEmpty() && !gone && !plant(standing, path, target))
        QSKIP("this system does not let the test make it");
    // What a link points at lies in a folder of its own, watched.
    FileLocks::Watch watch;
    QVERIFY(watch.add(elsewhere.path()));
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
        if (standing == QLatin1String("lock"))
            QCOMPARE(lock.holder(), QStringLiteral("It is held by %1 (process %2) on this machine.")
                                        .arg(QCoreApplication::applicationName())
                                        .arg(QCoreApplication::applicationPid()));
        // Asked about, it counts as held (by this lock, or by what stands there); what a program holds,
        // and what is no lock file, is left where it stands.
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::DayEnd), true);
        SessionLock::removeStale(db);
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), taken || !(standing.isEmpty() || gone));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
    // Whatever a link pointed at was neither opened nor changed.
    QCOMPARE(watch.events(), QStringList());
}

void TestSessionLock::heldByItsKernelLockAlone_data()
{
    // What the file says, and whether a program (here another open file of this one) keeps the kernel's
    // lock on it: held exactly then, whatever it says.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<bool>("locked");
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString here = QSysInfo::machineHostName();
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("garbled"), QByteArray("garbage\n\xff\xfe")},
        {QStringLiteral("this program, running"), wordsOf(self, name, here, QSysInfo::bootUniqueId())},
        {QStringLiteral("a stopped program"), wordsOf(2147483600, name, here)},
        {QStringLiteral("another boot"), wordsOf(self, name, here, "5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00")},
        {QStringLiteral("another machine"), wordsOf(2147483600, name, QStringLiteral("elsewhere.invalid"))},
    };
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        QTest::addRow("%s, nobody holds it", qPrintable(f.key())) << f.value() << false;
        QTest::addRow("%s, held", qPrintable(f.key())) << f.value() << true;
    }
}

void TestSessionLock::heldByItsKernelLockAlone()
{
    QFETCH(QByteArray, words);
    QFETCH(bool, locked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db.lock-2-7"));
    // Beside it, the file a program was making on its way to that lock file when it stopped (or still
    // makes, holding it).
    const QString making = path + QStringLiteral(".new-2147483600-0");
    FileLocks::Holder holder;
    FileLocks::Holder makingHolder;
    const auto leave = [&] {
        for (const QString& file : {path, making}) {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(words) != words.size())
                return false;
        }
        return !locked || (holder.hold(path) && makingHolder.hold(making));
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        // Asked about (as a day-end asks about a receipt under way), and cleared away with the rest.
        QVERIFY(leave());
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::Receipt, 7), locked);
        QCOMPARE(QFileInfo::exists(path), locked);
        if (!locked)
            QVERIFY(leave());
        SessionLock::removeStale(db);
        QCOMPARE(QFileInfo::exists(path), locked);
        QCOMPARE(QFileInfo::exists(making), locked);

        if (!locked)
            QVERIFY(leave());
        SessionLock lock(db, SessionLock::Kind::Receipt, 7);
        QCOMPARE(lock.tryLock(0), !locked);
        QCOMPARE(lock.failure(), QString());
        // Who holds it, by what it says where it says something.
        if (locked)
            QVERIFY2(lock.holder().startsWith(QStringLiteral("It is held by ")), qPrintable(lock.holder()));
        if (locked && words.startsWith(QByteArray::number(QCoreApplication::applicationPid())))
            QVERIFY2(lock.holder().contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())),
                     qPrintable(lock.holder()));
        // The file at the path is the holder's, in the words QLockFile reads.
        qint64 named = 0;
        QString namedProgram, namedHost;
        if (!locked) {
            QVERIFY(QLockFile(path).getLockInfo(&named, &namedHost, &namedProgram));
            QCOMPARE(named, QCoreApplication::applicationPid());
        }
        lock.unlock();
        QCOMPARE(QFileInfo::exists(path), locked);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::makerStoppedWhileMakingItsFile_data()
{
    // Where the maker is stopped (a suspended machine); who tries to take the lock meanwhile: another lock
    // of this program, or an earlier version of it (QLockFile's own takeover: remove the file unless it is
    // locked, then make one).
    QTest::addColumn<SessionLock::MakingStep>("step");
    QTest::addColumn<QString>("taker");
    for (const char* taker : {"another lock", "an earlier version"}) {
        QTest::addRow("made, not locked; %s", taker) << SessionLock::MakingStep::Made << QString::fromLatin1(taker);
        QTest::addRow("locked and named, not at its name; %s", taker)
            << SessionLock::MakingStep::Locked << QString::fromLatin1(taker);
    }
}

// A program stopped while it makes its lock file has put nothing at the lock's name yet: a taker
// meanwhile takes the lock, and the maker, once it goes on, finds the name taken and does not hold the
// lock. One holder, whose file stays while it holds the lock; nothing of the maker's is left.
void TestSessionLock::makerStoppedWhileMakingItsFile()
{
    QFETCH(SessionLock::MakingStep, step);
    QFETCH(QString, taker);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db.lock-1-0"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        SessionLock other(db, SessionLock::Kind::DayEnd);
        QLockFile earlier(path);
        std::optional<bool> takerTook;
        const auto noPause = qScopeGuard([] { SessionLock::setMakingPause({}); });
        SessionLock::setMakingPause([&](SessionLock::MakingStep at) {
            if (at != step)
                return;
            SessionLock::setMakingPause({});
            takerTook = taker == QLatin1String("another lock") ? other.tryLock(0) : earlier.tryLock(0);
        });
        SessionLock maker(db, SessionLock::Kind::DayEnd);
        QVERIFY(!maker.tryLock(0));
        QCOMPARE(takerTook, std::optional<bool>(true));
        QVERIFY(!maker.stillHeld());
        QCOMPARE(maker.failure(), QString());
        QVERIFY2(maker.holder().contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())),
                 qPrintable(maker.holder()));
        QCOMPARE(SessionLock::isHeld(db, SessionLock::Kind::DayEnd), true);
        // The file at the path is the holder's; nothing else of the lock's is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        maker.unlock(); // gives nothing up
        QVERIFY(QFileInfo::exists(path));
        other.unlock();
        earlier.unlock();
        // Each gone, the lock is free, and its file with it.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(maker.tryLock(0));
        QVERIFY(maker.stillHeld());
        // In the very words QLockFile writes, which earlier versions of this program read.
        QLockFile reference(dir.filePath(QStringLiteral("reference.lock")));
        QVERIFY(reference.tryLock(0));
        QFile made(path);
        QFile written(reference.fileName());
        QVERIFY(made.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        const QList<QByteArray> mine = made.readAll().split('\n');
        const QList<QByteArray> qts = written.readAll().split('\n');
        QCOMPARE(mine.mid(0, 3), qts.mid(0, 3));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

void TestSessionLock::receiptKeptFromOtherWindows_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("mariadb") << Backend::MariaDb;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// A receipt's lock on a server: its holder's session ends (a dropped network) and the connection is
// opened again. The server has let the lock go, and a day-end, which asks the server, takes the receipt
// for ended; but the holder runs on, so no other window of this program takes it until the holder takes
// it again on its new session or gives it up. Nothing is written on the machine for it.
void TestSessionLock::receiptKeptFromOtherWindows()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("other"), &error), qPrintable(error));
    QVERIFY2(t.openAnother(QStringLiteral("admin"), &error), qPrintable(error));
    QSqlDatabase holderDb = t.db();
    const QSqlDatabase otherDb = QSqlDatabase::database(QStringLiteral("other"));
    const QStringList homeBefore =
        QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    auto holder = std::make_unique<SessionLock>(holderDb, SessionLock::Kind::Receipt, 7);
    QVERIFY(holder->tryLock());
    QVERIFY(TestSql::endSession(holderDb, QSqlDatabase::database(QStringLiteral("admin"))));
    QVERIFY(DbConnection::reopen(holderDb, &error));
    QTRY_VERIFY_WITH_TIMEOUT(!SessionLock::isHeld(otherDb, SessionLock::Kind::Receipt, 7), 60000);

    SessionLock taker(otherDb, SessionLock::Kind::Receipt, 7);
    QVERIFY(!taker.tryLock(200));
    QCOMPARE(taker.failure(), QString());
    QCOMPARE(taker.holder(), QStringLiteral("It is held by another window of this program."));
    QVERIFY(holder->tryLock()); // on its new session
    QVERIFY(holder->stillHeld());
    QVERIFY(!taker.tryLock());
    holder.reset();
    QVERIFY(taker.tryLock());
    QVERIFY(taker.stillHeld());
    taker.unlock();
    QCOMPARE(QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             homeBefore);
}

KELVARIN_TEST_MAIN(TestSessionLock)
#include "tst_sessionlock.moc"
