#include "FakeSemper.h"
#include "FileLocks.h"
#include "HotelFixture.h"
#include "StationProcess.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Hotel;
using TestSql::rows;

class HotelSales : public Sales
{
public:
    using Sales::Sales;
    void clear() override {}
};

const QString kHouseBar = QStringLiteral("7,HOUSE BAR");
// The till's machine, whichever account its program runs as.
const QString kHere = QStringLiteral("till-a");
const QString kQuestion =
    QStringLiteral("question The hotel did not answer the charge of receipt # 1, so whether account 7 (HOUSE BAR) "
                   "was charged 103.50 is unknown.  Check with the hotel. Was account 7 (HOUSE BAR) charged?");
const QString kTakenBackLater = QStringLiteral(
    "box Kelvarin - Receipt|Receipt # 1 was not charged to the hotel: it has been taken back now, and 103.50 is "
    "owed again.");

// The other account of these tests, as a service runs.
const int kNobody = 65534;

// --- the station process ------------------------------------------------------------------------------

// What a station tells the test, a line each: "lock <file>" (the receipt's lock file on this machine,
// held while the cashier is asked) and "question <text>" when the cashier is asked whether the hotel
// charged receipt 1, "box <title>|<text>" for every other box, "done" once its "F8 Process" has ended,
// "ready" once its window is up, "ticked" after each tick of its window's timer. What the test tells a
// station, a line each: "Yes" or "No" at the question, "tick" to tick its window's timer; an empty line
// (or none) stops it.
using StationProcess::heard;
using StationProcess::say;

// "--station <what> <port>": a till at kHere on the database of the KELVARIN_STATION_* variables. With
// "charge" it charges BLOGGS's 103.50 to HOUSE BAR at the hotel on <port>; with "start" it charges
// nothing, a program started again on that machine with its window on BLOGGS. Then it does what the test
// tells it.
int stationMain(int argc, char* argv[])
{
    QTemporaryDir home;
    StationProcess::useHome(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString error;
    if (!home.isValid() || !StationProcess::openDatabase(&error)) {
        std::fprintf(stderr, "station: %s %s\n", qPrintable(home.errorString()), qPrintable(error));
        return 2;
    }
    setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/Global/Semper/Port"), args.value(3).toInt());
    Platform::setHostNameLookup([] { return kHere; });
    Platform::setExitHandler([](int) {});
    Prompt::setHandler([](const Prompt::Request& r) {
        Prompt::Answer a;
        if (r.kind == Prompt::Kind::Dialog) {
            a.button = choose(kHouseBar)(r.dialog);
            return a;
        }
        if (r.kind == Prompt::Kind::Question
            && r.text.startsWith(QStringLiteral("The hotel did not answer the charge of receipt # "))) {
            say(QStringLiteral("lock ") + SessionLock::machineFile(utils->db(), SessionLock::Kind::Receipt, 1));
            say(QStringLiteral("question ") + r.text);
            a.button = heard() == QLatin1String("Yes") ? 0 : 1;
            return a;
        }
        say(QStringLiteral("box ") + r.title + QLatin1Char('|') + r.text);
        a.button = r.escapeButton;
        return a;
    });
    if (!openUtility())
        return 3;
    auto* window = new HotelSales(nullptr, "sales");
    window->semperTimeout = 2000;
    utils->setDetails(kClient);
    window->refreshReceipt(kClient);
    if (args.value(2) == QLatin1String("charge")) {
        window->EFTAmountEdit->setText(QStringLiteral("103.50"));
        window->processReceipt();
        say(QStringLiteral("done"));
    }
    StationProcess::tickWhenTold([window] { window->checkGuiPerms(); });
    return 0;
}

// A till process the test talks to. This program's events run while it waits: the hotel's server is
// here.
class Till : public StationProcess::Talk
{
public:
    explicit Till(QProcess* process)
        : Talk(process, Events::Run)
    {
    }
};

// --- the machine's folders ----------------------------------------------------------------------------

bool makeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), owner, owner) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

// What `kind` ("fifo", "link" or "lock file") another account, `owner`, leaves at `path`: a fifo, a link
// to `target`, or a lock file naming a program that runs (this one).
bool plant(const QString& kind, const QString& path, uid_t owner, const QString& target)
{
    return FileLocks::plant(kind, path, target) && ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// The file at `path` as lstat sees it: what stays the same while nobody opens it to write, moves,
// replaces or changes it.
QString looks(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1 %2 %3 %4 %5.%6")
        .arg(status.st_ino)
        .arg(status.st_mode, 0, 8)
        .arg(status.st_uid)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

// Why `path` is not the receipt's lock file held by a program of the account `uid` in a folder of that
// account's own: empty when it is.
QString notOwnLock(const QString& path, uid_t uid)
{
    struct stat file = {};
    struct stat folder = {};
    const QString parent = QFileInfo(path).absolutePath();
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &file) != 0 ||
        ::lstat(QFile::encodeName(parent).constData(), &folder) != 0)
        return QStringLiteral("no lock file at \"%1\"").arg(path);
    if (!S_ISREG(file.st_mode) || file.st_uid != uid)
        return QStringLiteral("%1 is no file of account %2").arg(path).arg(uid);
    if (!S_ISDIR(folder.st_mode) || folder.st_uid != uid || (folder.st_mode & 07777) != 0700)
        return QStringLiteral("%1 is no private folder of account %2").arg(parent).arg(uid);
    // Held: the kernel's lock on it cannot be taken.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("%1 cannot be read").arg(path);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? QStringLiteral("%1 is held by nobody").arg(path) : QString();
}

// A folder of the test's that every account may enter, with a temporary folder in it that every account
// writes (sticky, as the system's).
struct Machine {
    QTemporaryDir base;
    QString temp = base.filePath(QStringLiteral("tmp"));
    bool make()
    {
        return base.isValid() && ::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0 &&
               makeFolder(temp, 0, 01777);
    }
};

} // namespace

// Two accounts' tills on one machine (the system's administrator's and nobody's), on one database on a
// server: each keeps its receipts' lock files in a folder of its own account, so that what the other
// account leaves in the folders both can write neither stops, refuses nor misdirects a till, and a
// receipt left undecided by a till killed under one account is asked about by a program of the other.
class TestTillAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void plantedFiles_data();
    void plantedFiles();
    void killedUnderOneAccount_data();
    void killedUnderOneAccount();

private:
    std::function<QDateTime()> m_clock;
};

void TestTillAccounts::init()
{
    m_clock = setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
}

void TestTillAccounts::cleanup()
{
    tearDownStation(m_clock);
}

// The other account leaves, at the receipt's lock name, a fifo, a link (to a file the till's account
// may write) or a lock file naming a program that runs, in the folders both can reach: where earlier
// versions kept the machine's lock files ("kelvarin-locks" beside the temporary files), in a folder of
// its own at the till's fallback name ("kelvarin-locks-<uid>"), and in the till's home where that home
// cannot be used (its lock folder a link, or a folder of the other account's). The till charges
// BLOGGS's 103.50 to the hotel, which does not answer, and the cashier is asked: meanwhile its lock file
// stands in a private folder of its own account (its home's, or beside the temporary files), and Yes
// posts the receipt. Nothing the other account left is opened, changed or replaced.
void TestTillAccounts::plantedFiles_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("till");        // the account the till runs as
    QTest::addColumn<QString>("home");    // "own", "link", "another's" or "none" (/nonexistent)
    QTest::addColumn<QString>("planted"); // "fifo", "link" or "lock file"
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "root, its home, fifos").constData()) << b << 0 << "own" << "fifo";
        QTest::newRow((n + "root, its home's lock folder a link, fifos").constData()) << b << 0 << "link" << "fifo";
        QTest::newRow((n + "root, its home's lock folder a link, links").constData()) << b << 0 << "link" << "link";
        QTest::newRow((n + "root, its home's lock folder nobody's, files").constData())
            << b << 0 << "another's" << "lock file";
        QTest::newRow((n + "nobody, its home, fifos").constData()) << b << kNobody << "own" << "fifo";
        QTest::newRow((n + "nobody, no home, files").constData()) << b << kNobody << "none" << "lock file";
        QTest::newRow((n + "nobody, no home, links").constData()) << b << kNobody << "none" << "link";
    }
}

void TestTillAccounts::plantedFiles()
{
    QFETCH(Backend, backend);
    QFETCH(int, till);
    QFETCH(QString, home);
    QFETCH(QString, planted);
    if (::geteuid() != 0)
        QSKIP("A till of another account is started only by the system's administrator (root).");
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    const uid_t other = till == 0 ? kNobody : 0;
    const QString lockName =
        QFileInfo(SessionLock::machineFile(t.db(), SessionLock::Kind::Receipt, 1)).fileName();
    QVERIFY(!lockName.isEmpty());

    Machine machine;
    QVERIFY(machine.make());
    // A file the till's account may write, where a planted link leads.
    const QString kept = machine.base.filePath(QStringLiteral("kept"));
    const QString target = kept + QStringLiteral("/file");
    QVERIFY(makeFolder(kept, 0, 0755));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5);
    }
    QVERIFY(::chown(QFile::encodeName(target).constData(), uid_t(till), uid_t(till)) == 0);
    QStringList folders = {kept};
    const QString temp = machine.temp + QLatin1Char('/');
    for (const QString& name : {QStringLiteral("kelvarin-locks"), QStringLiteral("kelvarin-locks-%1").arg(till)})
        folders << temp + name;
    QString homePath = QStringLiteral("/nonexistent");
    if (home == QLatin1String("none")) {
        QVERIFY2(till != 0, "the administrator makes any home that does not exist");
        QVERIFY(!QFileInfo::exists(homePath));
    } else {
        homePath = machine.base.filePath(QStringLiteral("home"));
        const uid_t owner = home == QLatin1String("own") ? uid_t(till) : other;
        QVERIFY(makeFolder(homePath, owner, 0755));
        QVERIFY(makeFolder(homePath + QStringLiteral("/.Ondrema"), owner, 0755));
        QVERIFY(makeFolder(homePath + QStringLiteral("/.Ondrema/Kelvarin"), owner, 0755));
    }
    const QString homeLocks = homePath + QStringLiteral("/.Ondrema/Kelvarin/locks");
    for (const QString& folder : std::as_const(folders).mid(1)) {
        QVERIFY(makeFolder(folder, other, 0755));
        QVERIFY(plant(planted, folder + QLatin1Char('/') + lockName, other, target));
    }
    if (home == QLatin1String("link")) {
        QVERIFY(::symlink(QFile::encodeName(folders.last()).constData(), QFile::encodeName(homeLocks).constData()) ==
                0);
        QVERIFY(::lchown(QFile::encodeName(homeLocks).constData(), other, other) == 0);
    } else if (home == QLatin1String("another's")) {
        QVERIFY(makeFolder(homeLocks, other, 0755));
        QVERIFY(plant(planted, homeLocks + QLatin1Char('/') + lockName, other, target));
        folders << homeLocks;
    }
    QStringList before;
    for (const QString& folder : std::as_const(folders))
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            before << folder + QLatin1Char('/') + name + QLatin1Char(' ') + looks(folder + QLatin1Char('/') + name);
    QCOMPARE(before.size(), folders.size());
    FileLocks::Watch watch;
    for (const QString& folder : std::as_const(folders))
        QVERIFY2(watch.add(folder), qPrintable(folder));

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    StationProcess::Apart apart;
    apart.uid = till == 0 ? -1 : till;
    apart.gid = apart.uid;
    apart.home = homePath;
    apart.temp = machine.temp;
    Till station(StationProcess::start(t, {QStringLiteral("charge"), QString::number(server.port())}, apart));
    QVERIFY(station.started());
    // No box before the question (a refused receipt's among them), and no hang on the way there.
    const QStringList asked = station.until(QStringLiteral("done"));
    QVERIFY2(asked.size() == 2 && asked.last() == kQuestion && asked.first().startsWith(QLatin1String("lock /")),
             qPrintable(asked.join(QLatin1Char('\n'))));
    const QString lock = asked.first().mid(5);
    QVERIFY2(notOwnLock(lock, uid_t(till)).isEmpty(), qPrintable(notOwnLock(lock, uid_t(till))));
    const QFileInfo lockFolder(QFileInfo(lock).absolutePath());
    if (home == QLatin1String("own")) {
        QCOMPARE(lockFolder.absoluteFilePath(), homeLocks);
    } else {
        // Beside the temporary files, in one of its own (mkdtemp's): the fallback name is the other's.
        QCOMPARE(lockFolder.absolutePath(), machine.temp);
        QVERIFY2(lockFolder.fileName().startsWith(QStringLiteral("kelvarin-locks-%1-").arg(till)),
                 qPrintable(lockFolder.fileName()));
    }
    station.tell(QStringLiteral("Yes"));
    QCOMPARE(station.until(QStringLiteral("done")), QStringList());
    QCOMPARE(station.until(QStringLiteral("ready")), QStringList());
    QCOMPARE(station.stop(), 0);
    QVERIFY(!QFileInfo::exists(lock) && !QFileInfo(lock).isSymLink()); // given up once the receipt ended
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, HotelUndecided FROM Receipt")), QStringList{"1|"});
    QCOMPARE(server.received.size(), 3);

    QCOMPARE(watch.events(), QStringList());
    QStringList after;
    for (const QString& folder : std::as_const(folders))
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            after << folder + QLatin1Char('/') + name + QLatin1Char(' ') + looks(folder + QLatin1Char('/') + name);
    QCOMPARE(after, before);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept\n"));
}

// A till at kHere is killed while its cashier is asked whether HOUSE BAR was charged. A program of the
// other account starts on that machine: the till's lock file is not in its folder, and the server's
// lock went with the killed till's session, so it asks once, and its answer is carried out once. A
// program of the killed till's own account that starts then (its stopped till's lock file still in its
// folder) asks nothing.
void TestTillAccounts::killedUnderOneAccount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("killed");  // the account the killed till ran as
    QTest::addColumn<QString>("answer"); // at the other account's program
    QTest::addColumn<QStringList>("later"); // its boxes then
    QTest::addColumn<QStringList>("receipts");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "root's till killed, No at nobody's").constData())
            << b << 0 << "No" << QStringList{kTakenBackLater} << QStringList();
        QTest::newRow((n + "nobody's till killed, Yes at root's").constData())
            << b << kNobody << "Yes" << QStringList() << QStringList{"1|0"};
    }
}

void TestTillAccounts::killedUnderOneAccount()
{
    QFETCH(Backend, backend);
    QFETCH(int, killed);
    QFETCH(QString, answer);
    QFETCH(QStringList, later);
    QFETCH(QStringList, receipts);
    if (::geteuid() != 0)
        QSKIP("A till of another account is started only by the system's administrator (root).");
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    utils->host = kHere;
    SignedIn session(t.db()); // Sam's, at the till's machine
    QVERIFY(session.ok);
    Machine machine;
    QVERIFY(machine.make());
    // Root's programs with a home of root's, nobody's without one (as a service account).
    const QString rootHome = machine.base.filePath(QStringLiteral("root"));
    QVERIFY(makeFolder(rootHome, 0, 0700));
    const auto apartAs = [&](int uid) {
        StationProcess::Apart apart;
        apart.uid = uid == 0 ? -1 : uid;
        apart.gid = apart.uid;
        apart.home = uid == 0 ? rootHome : QStringLiteral("/nonexistent");
        apart.temp = machine.temp;
        return apart;
    };
    const int asking = killed == 0 ? kNobody : 0;

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    {
        Till till(StationProcess::start(t, {QStringLiteral("charge"), QString::number(server.port())},
                                        apartAs(killed)));
        QVERIFY(till.started());
        const QStringList said = till.until(QStringLiteral("done"));
        QVERIFY2(said.size() == 2 && said.last() == kQuestion, qPrintable(said.join(QLatin1Char('\n'))));
        const QString lock = said.first().mid(5);
        QVERIFY2(notOwnLock(lock, uid_t(killed)).isEmpty(), qPrintable(notOwnLock(lock, uid_t(killed))));
        till.process()->kill();
        QVERIFY(till.process()->waitForFinished(60000));
        QVERIFY(QFileInfo(lock).isFile()); // left behind, no longer held
    }
    QCOMPARE(server.received.size(), 3);
    {
        // Once the server has let the killed till's session go.
        SessionLock gone(t.db(), SessionLock::Kind::Receipt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(gone.tryLock(), 60000);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, HotelUndecided FROM Receipt")), QStringList{"1|" + kHere});

    Till other(StationProcess::start(t, {QStringLiteral("start"), QStringLiteral("0")}, apartAs(asking)));
    QVERIFY(other.started());
    QCOMPARE(other.until(QStringLiteral("ready")), QStringList());
    const QStringList said = other.tick();
    QVERIFY2(said.size() == 2 && said.last() == kQuestion, qPrintable(said.join(QLatin1Char('\n'))));
    const QString lock = said.first().mid(5);
    QVERIFY2(notOwnLock(lock, uid_t(asking)).isEmpty(), qPrintable(notOwnLock(lock, uid_t(asking))));
    other.tell(answer);
    QCOMPARE(other.until(QStringLiteral("ticked")), later);
    QCOMPARE(other.tick(), QStringList()); // asked once

    Till again(StationProcess::start(t, {QStringLiteral("start"), QStringLiteral("0")}, apartAs(killed)));
    QVERIFY(again.started());
    QCOMPARE(again.until(QStringLiteral("ready")), QStringList());
    QCOMPARE(again.tick(), QStringList());
    QCOMPARE(other.tick(), QStringList());
    QCOMPARE(again.stop(), 0);
    QCOMPARE(other.stop(), 0);

    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")), receipts);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(session.exits, QList<int>());
}

KELVARIN_TEST_MAIN_WITH_STATIONS(TestTillAccounts, stationMain)

#include "tst_tillaccounts.moc"
