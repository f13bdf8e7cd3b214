#include "FakeSemper.h"
#include "FileLocks.h"
#include "HotelFixture.h"
#include "HotelStation.h"
#include "Sandbox.h"
#include "StationProcess.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Hotel;
using TestSql::rows;

// The other account of these tests, as a service runs.
const int kNobody = 65534;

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

// Everything in `folder` (not below), each with how it looks.
QStringList contents(const QString& folder)
{
    QStringList seen;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        seen << name + QLatin1Char(' ') + looks(folder + QLatin1Char('/') + name);
    return seen;
}

// The machine of these tests: the administrator's home, and a temporary folder every account writes.
// Root's programs run with that home, nobody's without one (as a service account's: /nonexistent).
struct Accounts {
    Machine machine;
    QString rootHome = machine.base.filePath(QStringLiteral("root"));
    bool make() { return machine.make() && makeFolder(rootHome, 0, 0700); }
    StationProcess::Apart as(int uid) const
    {
        StationProcess::Apart apart;
        apart.uid = uid == 0 ? -1 : uid;
        apart.gid = apart.uid;
        apart.home = uid == 0 ? rootHome : QStringLiteral("/nonexistent");
        apart.temp = machine.temp;
        return apart;
    }
};

// What another account leaves at `path`, where earlier versions kept a till's lock folder: "folder" a
// folder of its own, "link" a link to one, "file" a file. Made by the administrator for `owner`.
bool plant(const QString& what, const QString& path, uid_t owner, const QString& elsewhere)
{
    bool made = false;
    if (what == QLatin1String("folder"))
        made = makeFolder(path, owner, 0755);
    else if (what == QLatin1String("link"))
        made = FileLocks::plant(QStringLiteral("link"), path, elsewhere);
    else
        made = FileLocks::plant(QStringLiteral("lock file"), path);
    return made && ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// Ends the till's database session `session` from the administrator's connection `admin`, as a dropped
// connection ends it, and waits until the server has let it go, its lock on receipt 1 with it.
bool endSession(Backend backend, const QSqlDatabase& admin, const QSqlDatabase& db, qint64 session)
{
    const bool ended = backend == Backend::MariaDb
                           ? TestSql::ddl(admin, QStringLiteral("KILL %1").arg(session))
                           : TestSql::exec(admin, QStringLiteral("SELECT pg_terminate_backend(:pid)"),
                                           {{QStringLiteral("pid"), session}});
    for (int wait = 0; ended && SessionLock::isHeld(db, SessionLock::Kind::Receipt, 1); ++wait) {
        if (wait > 600)
            return false;
        QTest::qWait(100);
    }
    return ended;
}

// What a program of one account says, but its notice of a receipt waiting on a till it cannot see: where
// the system hides other accounts' processes (hidepid), a till of another account is such a till.
QStringList besideNotice(QStringList said)
{
    said.removeIf([](const QString& line) { return line.startsWith(QLatin1String("notice")); });
    return said;
}

} // namespace

// Tills of two system accounts on one machine (the system's administrator's and nobody's), on one
// database on a server. A receipt whose hotel charge is undecided names the till program that holds it,
// and every program of the machine checks that program against the system: whatever account a program
// runs as, it asks about the receipt only once that till has stopped, and then one program asks once.
// Nothing either account leaves in the folders both can write changes that.
class TestTillAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tillRunsAfterItsSessionEnded_data();
    void tillRunsAfterItsSessionEnded();
    void killedUnderOneAccount_data();
    void killedUnderOneAccount();
    void tillApart_data();
    void tillApart();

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

// The till charges BLOGGS's 103.50 to HOUSE BAR; while the hotel holds the charge, while the receipt's
// preview is up, or while the cashier is asked whether the hotel (which did not answer) charged it, the
// till's database session ends, and a second program starts on that machine: of the till's own account,
// of the machine's other account, or of the till's own with no home, where the other account has taken
// the name an earlier version kept its locks under beside the temporary files. The hotel answers, the print is declined
// or the cashier answers: the second program asks nothing while the till runs, however often its timer ticks, and the
// till carries out its own outcome once its timer has the connection back. Killed before that, the till leaves the
// receipt undecided, and the second program asks once.
void TestTillAccounts::tillRunsAfterItsSessionEnded_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("till");             // the account the till runs as (-1: the test's, started with it)
    QTest::addColumn<int>("second");           // the account the second program runs as
    QTest::addColumn<QString>("planted");      // at the second's earlier lock name: "folder", "link", "file"
    QTest::addColumn<QString>("step");         // "charge" (the hotel holds it), "preview" or "question"
    QTest::addColumn<QString>("hotel");        // the hotel's answer to the charge; the cashier's at the question
    QTest::addColumn<QString>("secondAnswer"); // the till is killed before its reconnect, and the second asks
    QTest::addColumn<QStringList>("tillSays"); // once its receipt has ended
    QTest::addColumn<QStringList>("later");    // the boxes once the outcome is carried out, where it is
    QTest::addColumn<QString>("owed");
    const QStringList none;
    const QStringList done = {QStringLiteral("done")};
    const int own = -1; // the test's own account, its programs started with it
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "one account, charge out, TRUE").constData())
            << b << own << own << QString() << "charge"
            << "TRUE" << QString() << done << none << "0.00";
        QTest::newRow((n + "one account, charge out, FALSE").constData())
            << b << own << own << QString() << "charge"
            << "FALSE" << QString() << QStringList{box(kRefused + kLostAfter), "done"}
            << QStringList{box(kRefused + kTakenBackNow)} << "103.50";
        QTest::newRow((n + "one account, preview up, declined").constData())
            << b << own << own << QString() << "preview" << QString() << QString()
            << QStringList{box(kNotPrinted + kLostAfter), "done"} << QStringList{box(kNotPrinted + kTakenBackNow)}
            << "103.50";
        QTest::newRow((n + "one account, charge out, TRUE, the till killed, Yes at the second").constData())
            << b << own << own << QString() << "charge"
            << "TRUE"
            << "Yes" << done << none << "0.00";
        QTest::newRow((n + "one account, charge out, FALSE, the till killed, No at the second").constData())
            << b << own << own << QString() << "charge"
            << "FALSE"
            << "No" << QStringList{box(kRefused + kLostAfter), "done"} << QStringList{box(kTakenBackLater)} << "103.50";
        QTest::newRow((n + "one account, preview up, declined, the till killed, No at the second").constData())
            << b << own << own << QString() << "preview" << QString() << "No"
            << QStringList{box(kNotPrinted + kLostAfter), "done"} << QStringList{box(kTakenBackLater)} << "103.50";
        QTest::newRow((n + "one account, question up, No").constData())
            << b << own << own << QString() << "question"
            << "No" << QString() << QStringList{box(kLostTakeBack), "done"} << QStringList{box(kTakenBackLater)}
            << "103.50";
        QTest::newRow((n + "one account, question up, Yes").constData())
            << b << own << own << QString() << "question"
            << "Yes" << QString() << done << none << "0.00";
        QTest::newRow((n + "one account, question up, No, the till killed, Yes at the second").constData())
            << b << own << own << QString() << "question"
            << "No"
            << "Yes" << QStringList{box(kLostTakeBack), "done"} << none << "0.00";
        QTest::newRow((n + "root's till, charge out, FALSE; nobody's program").constData())
            << b << 0 << kNobody << QString() << "charge"
            << "FALSE" << QString() << QStringList{box(kRefused + kLostAfter), "done"}
            << QStringList{box(kRefused + kTakenBackNow)} << "103.50";
        QTest::newRow((n + "nobody's till, charge out, TRUE; root's program").constData())
            << b << kNobody << 0 << QString() << "charge"
            << "TRUE" << QString() << QStringList{"done"} << none << "0.00";
        QTest::newRow((n + "nobody's till, preview up, declined; root's program").constData())
            << b << kNobody << 0 << QString() << "preview" << QString() << QString()
            << QStringList{box(kNotPrinted + kLostAfter), "done"} << QStringList{box(kNotPrinted + kTakenBackNow)}
            << "103.50";
        QTest::newRow((n + "root's till, question up, Yes; nobody's program").constData())
            << b << 0 << kNobody << QString() << "question"
            << "Yes" << QString() << QStringList{"done"} << none << "0.00";
        QTest::newRow((n + "root's till, preview up, declined, killed; Yes at nobody's").constData())
            << b << 0 << kNobody << QString() << "preview" << QString() << "Yes"
            << QStringList{box(kNotPrinted + kLostAfter), "done"} << none << "0.00";
        QTest::newRow((n + "nobody's till, charge out, FALSE, killed; No at root's").constData())
            << b << kNobody << 0 << QString() << "charge"
            << "FALSE"
            << "No" << QStringList{box(kRefused + kLostAfter), "done"} << QStringList{box(kTakenBackLater)} << "103.50";
        QTest::newRow((n + "root's till, question up, No, killed; Yes at nobody's").constData())
            << b << 0 << kNobody << QString() << "question"
            << "No"
            << "Yes" << QStringList{box(kLostTakeBack), "done"} << none << "0.00";
        for (const char* planted : {"folder", "link", "file"}) {
            QTest::addRow("%sboth nobody's, its lock name beside the temporary files a %s of root's; question up, No",
                          n.constData(), planted)
                << b << kNobody << kNobody << QString::fromLatin1(planted) << "question"
                << "No" << QString() << QStringList{box(kLostTakeBack), "done"} << QStringList{box(kTakenBackLater)}
                << "103.50";
        }
        QTest::newRow(
            (n + "both nobody's, its lock name a folder of root's; charge out, TRUE, killed; No there").constData())
            << b << kNobody << kNobody << "folder"
            << "charge"
            << "TRUE"
            << "No" << QStringList{"done"} << QStringList{box(kTakenBackLater)} << "103.50";
    }
}

void TestTillAccounts::tillRunsAfterItsSessionEnded()
{
    QFETCH(Backend, backend);
    QFETCH(int, till);
    QFETCH(int, second);
    QFETCH(QString, planted);
    QFETCH(QString, step);
    QFETCH(QString, hotel);
    QFETCH(QString, secondAnswer);
    QFETCH(QStringList, tillSays);
    QFETCH(QStringList, later);
    QFETCH(QString, owed);
    if ((till >= 0 || second >= 0) && ::geteuid() != 0)
        QSKIP("A till of another account is started only by the system's administrator (root).");
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("admin"), &error), qPrintable(error));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    QVERIFY(openServices(t.db()));
    utils->host = kHere;
    SignedIn signedIn(t.db()); // Sam's, at the till's machine
    QVERIFY(signedIn.ok);
    Accounts accounts;
    QVERIFY(accounts.make());
    QTemporaryDir elsewhere;
    if (!planted.isEmpty())
        QVERIFY(plant(planted, accounts.machine.temp + QStringLiteral("/kelvarin-locks-%1").arg(second), 0,
                      elsewhere.path()));
    const QStringList tempBefore = contents(accounts.machine.temp);
    const QStringList homeBefore = contents(accounts.rootHome);
    const bool killed = !secondAnswer.isEmpty();
    const bool question = step == QLatin1String("question");

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, question ? std::nullopt : std::optional<QString>(hotel)};
    if (question)
        server.answer[2] = FakeSemper::Answer::Broken;
    const StationProcess::Apart tillAccount = accounts.as(till);
    Till tillProgram(startStation(t, question ? QStringLiteral("charge") : step, server.port(), {}, {},
                                  till < 0 ? nullptr : &tillAccount));
    QVERIFY(tillProgram.started());
    const QString session = tillProgram.next();
    QVERIFY2(session.startsWith(QLatin1String("session ")), qPrintable(session));
    const qint64 tillSession = session.section(QLatin1Char(' '), 1).toLongLong();
    QVERIFY(tillSession > 0);

    const StationProcess::Apart secondAccount = accounts.as(second);
    std::unique_ptr<Till> secondProgram;
    bool meanwhileDone = false;
    const auto meanwhile = [&] {
        meanwhileDone = true;
        QVERIFY(endSession(backend, admin, t.db(), tillSession));
        secondProgram = std::make_unique<Till>(
            startStation(t, QStringLiteral("start"), 0, {}, {}, second < 0 ? nullptr : &secondAccount));
        QCOMPARE(secondProgram->until(QStringLiteral("ready")), QStringList());
        QCOMPARE(besideNotice(secondProgram->tick()), QStringList());
    };
    if (step == QLatin1String("charge")) {
        server.onMessage = [&] {
            if (server.received.size() == 3)
                meanwhile();
        };
        QCOMPARE(tillProgram.until(QStringLiteral("ready")), tillSays);
    } else if (question) {
        QCOMPARE(tillProgram.until(QStringLiteral("done")), QStringList{asked(QStringLiteral("103.50"))});
        meanwhile();
        tillProgram.tell(hotel);
        QCOMPARE(tillProgram.until(QStringLiteral("ready")), tillSays);
    } else {
        QCOMPARE(tillProgram.until(QStringLiteral("preview")), QStringList());
        meanwhile();
        tillProgram.tell(QStringLiteral("decline"));
        QCOMPARE(tillProgram.until(QStringLiteral("ready")), tillSays);
    }
    QVERIFY(meanwhileDone && secondProgram);
    QCOMPARE(besideNotice(secondProgram->tick()), QStringList()); // the till still runs, with its outcome kept
    QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});

    if (killed) {
        tillProgram.process()->kill();
        QVERIFY(tillProgram.process()->waitForFinished(60000));
        QCOMPARE(besideNotice(secondProgram->tick()), QStringList{asked(QStringLiteral("103.50"))});
        secondProgram->tell(secondAnswer);
        QCOMPARE(besideNotice(secondProgram->until(QStringLiteral("ticked"))), later);
    } else {
        QStringList said;
        for (int tick = 0; tick < 3; ++tick)
            said += tillProgram.tick();
        QCOMPARE(said, later);
        QCOMPARE(tillProgram.tick(), QStringList()); // carried out once
        QCOMPARE(tillProgram.stop(), 0);
    }
    QCOMPARE(besideNotice(secondProgram->tick()), QStringList()); // asked once, or never
    QCOMPARE(secondProgram->stop(), 0);

    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             owed == QLatin1String("0.00") ? QStringList{"1|0"} : QStringList());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    utils->host = QStringLiteral("office"); // another machine's window, which asks nothing of these
    HotelSales office(nullptr, "office");
    utils->setDetails(kClient);
    office.refreshReceipt(kClient);
    QCOMPARE(office.CurBalEdit->text(), owed);
    // What the hotel was charged is On Acc at the next day-end; what was taken back is owed again.
    QCOMPARE(Hotel::dayEnd().onAccount,
             owed == QLatin1String("0.00") ? QStringLiteral("103.50") : QStringLiteral("0.00"));
    QCOMPARE(server.received.size(), step == QLatin1String("preview") ? 2 : 3);
    QCOMPARE(signedIn.exits, QList<int>());
    // Neither program made, moved or changed anything where both accounts write, nor in the root's home.
    QCOMPARE(contents(accounts.machine.temp).filter(QStringLiteral("kelvarin")),
             tempBefore.filter(QStringLiteral("kelvarin")));
    QCOMPARE(contents(accounts.rootHome), homeBefore);
    QCOMPARE(contents(elsewhere.path()), QStringList());
}

// A till is killed while its cashier is asked whether HOUSE BAR was charged. Programs of both accounts
// start on that machine, the killed till's first: one of them asks, once, and its answer is carried out
// once; the other asks nothing, at its start or later.
void TestTillAccounts::killedUnderOneAccount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("killed");        // the account the killed till ran as
    QTest::addColumn<QString>("answer");    // at the program that asks
    QTest::addColumn<QStringList>("later"); // its boxes then
    QTest::addColumn<QStringList>("receipts");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "root's till killed, No").constData())
            << b << 0 << "No" << QStringList{box(kTakenBackLater)} << QStringList();
        QTest::newRow((n + "nobody's till killed, Yes").constData())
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
    SignedIn signedIn(t.db()); // Sam's, at the till's machine
    QVERIFY(signedIn.ok);
    Accounts accounts;
    QVERIFY(accounts.make());
    const StationProcess::Apart killedAccount = accounts.as(killed);
    const StationProcess::Apart otherAccount = accounts.as(killed == 0 ? kNobody : 0);

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    {
        Till till(startStation(t, QStringLiteral("answer"), server.port(), {}, {}, &killedAccount));
        QVERIFY(till.started());
        QCOMPARE(till.until(QStringLiteral("done")), QStringList{asked(QStringLiteral("103.50"))});
        till.process()->kill();
        QVERIFY(till.process()->waitForFinished(60000));
    }
    QCOMPARE(server.received.size(), 3);
    {
        // Once the server has let the killed till's session go.
        SessionLock gone(t.db(), SessionLock::Kind::Receipt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(gone.tryLock(), 60000);
    }
    QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});

    Till first(startStation(t, QStringLiteral("start"), 0, {}, {}, &killedAccount));
    Till other(startStation(t, QStringLiteral("start"), 0, {}, {}, &otherAccount));
    QVERIFY(first.started() && other.started());
    QCOMPARE(first.until(QStringLiteral("ready")), QStringList());
    QCOMPARE(other.until(QStringLiteral("ready")), QStringList());
    // They tick together: whichever takes the receipt over asks; the other finds it taken.
    first.tell(QStringLiteral("tick"));
    other.tell(QStringLiteral("tick"));
    // The other account's program may tick first: where processes are hidden, it tells of the receipt
    // whose till it cannot see, and asks nothing.
    QStringList said[2] = {besideNotice(first.until(QStringLiteral("ticked"))),
                           besideNotice(other.until(QStringLiteral("ticked")))};
    Till* programs[2] = {&first, &other};
    int asking = -1;
    for (int i = 0; i < 2; ++i) {
        if (said[i] == QStringList{asked(QStringLiteral("103.50"))}) {
            QVERIFY2(asking < 0, "both asked");
            asking = i;
        } else {
            QCOMPARE(said[i], QStringList());
        }
    }
    QVERIFY2(asking >= 0, "nobody asked");
    programs[asking]->tell(answer);
    QCOMPARE(programs[asking]->until(QStringLiteral("ticked")), later);
    for (Till* program : programs) {
        QCOMPARE(program->tick(), QStringList()); // asked once
        QCOMPARE(program->stop(), 0);
    }

    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")), receipts);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(signedIn.exits, QList<int>());
}

// A till and a second program of its machine, each in the system's namespaces or in one of its own, as a
// sandbox gives a program (a pid namespace with the machine's process table or one of its own, a time
// namespace whose clock since the boot is set a day ahead, a desktop sandbox with a user namespace of its
// own), or where the process table hides each account's processes from the others. The second program
// runs before the till charges BLOGGS's 103.50 to HOUSE BAR; the hotel does not answer, and while the
// till's cashier is asked, the till's database session ends. The second asks nothing while the till runs.
// The till is killed at the question: then exactly one program asks, once, and its answer is carried out
// once. That is the second, already running, where it can tell that the till has stopped; where it cannot,
// the till's own restart.
void TestTillAccounts::tillApart_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("till"); // where each runs, as Sandbox::within() reads it
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("reused");     // once killed, the till's number is a program's of root's
    QTest::addColumn<QString>("restart"); // where the till's restart runs ("here": outside); none: the second asks
    QTest::addColumn<QString>("answer");
    // Where the second cannot tell: why, in its words; and whether a day-end runs beside it before the
    // restart asks.
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("dayEnd");
    const QString none;
    const QString sandboxed = QStringLiteral(
        "This program runs in a sandbox with a process table of its own, which does not show that till.");
    const QString hiddenFromOther =
        QStringLiteral("The system hides other accounts' processes from this program, which runs as uid 65533.");
    const QString outside = QStringLiteral("here");
    const QString pid = QStringLiteral("pid");         // the machine's process table
    const QString pidOwn = QStringLiteral("pid proc"); // one of its own
    const QString time = QStringLiteral("time");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "the till in a pid namespace of its own; the second outside").constData())
            << b << pidOwn << outside << false << none << "No" << none << false;
        QTest::newRow((n + "the second in a pid namespace over the machine's process table").constData())
            << b << outside << pid << false << none << "Yes" << none << false;
        QTest::newRow((n + "the second in a pid namespace of its own: the till's restart asks").constData())
            << b << outside << pidOwn << false << outside << "No" << sandboxed << false;
        QTest::newRow((n + "every program in a pid namespace of its own, a day-end beside the second; the till's "
                           "restart outside asks")
                          .constData())
            << b << pidOwn << pidOwn << false << outside << "Yes" << sandboxed << true;
        QTest::newRow((n + "the till in a time namespace a day ahead").constData())
            << b << time << outside << false << none << "Yes" << none << false;
        QTest::newRow((n + "the second in a time namespace a day ahead").constData())
            << b << outside << time << false << none << "No" << none << false;
        QTest::newRow(
            (n + "hidden: nobody's till, its number root's; another account's second, nobody's restart").constData())
            << b << QStringLiteral("hidden nobody") << QStringLiteral("hidden other") << true
            << QStringLiteral("hidden nobody") << "No" << hiddenFromOther << false;
        // Started as desktop sandboxes start programs, every start a new sandbox: its account outside tells
        // it has stopped, another account cannot.
        QTest::newRow((n + "nobody's till in a sandbox (-c); another account's second, nobody's restart outside")
                          .constData())
            << b << QStringLiteral("sandbox nobody") << QStringLiteral("other") << false << QStringLiteral("nobody")
            << "No" << hiddenFromOther << false;
        QTest::newRow((n + "nobody's till in a sandbox (-U -r); another account's second, nobody's restart outside")
                          .constData())
            << b << QStringLiteral("sandbox root nobody") << QStringLiteral("other") << false
            << QStringLiteral("nobody") << "Yes" << hiddenFromOther << false;
        QTest::newRow((n + "nobody's till in a sandbox (-U -r); nobody's second outside").constData())
            << b << QStringLiteral("sandbox root nobody") << QStringLiteral("nobody") << false << none << "No" << none
            << false;
    }
}

void TestTillAccounts::tillApart()
{
    QFETCH(Backend, backend);
    QFETCH(QString, till);
    QFETCH(QString, second);
    QFETCH(bool, reused);
    QFETCH(QString, restart);
    QFETCH(QString, answer);
    QFETCH(QString, why);
    QFETCH(bool, dayEnd);
    const QString notHere = Sandbox::unavailable(QStringLiteral("nobody ") + till + QLatin1Char(' ') + second);
    if (!notHere.isEmpty())
        QSKIP(qPrintable(notHere));
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("admin"), &error), qPrintable(error));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    QVERIFY(openServices(t.db()));
    utils->host = kHere;
    SignedIn signedIn(t.db()); // Sam's, at the till's machine
    QVERIFY(signedIn.ok);
    Accounts accounts;
    QVERIFY(accounts.make());
    Sandbox::HiddenTable hiddenTable;
    if ((till + second).contains(QLatin1String("hidden"))) {
        const QString notMade = hiddenTable.make();
        if (!notMade.isEmpty())
            QSKIP(qPrintable(notMade));
    }
    const auto at = [&](const QString& where) {
        StationProcess::Apart apart = accounts.as(qMax(0, Sandbox::account(where)));
        apart.within = Sandbox::within(where, hiddenTable.holder());
        if (Sandbox::accountWithin(where))
            apart.uid = apart.gid = -1;
        return apart;
    };

    const StationProcess::Apart secondAt = at(second);
    Till secondProgram(startStation(t, QStringLiteral("start"), 0, {}, {}, &secondAt));
    QVERIFY(secondProgram.started());
    QCOMPARE(secondProgram.until(QStringLiteral("ready")), QStringList());
    QCOMPARE(secondProgram.tick(), QStringList());

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    const StationProcess::Apart tillAt = at(till);
    Till tillProgram(startStation(t, QStringLiteral("charge"), server.port(), {}, {}, &tillAt));
    QVERIFY(tillProgram.started());
    const QString session = tillProgram.next();
    QVERIFY2(session.startsWith(QLatin1String("session ")), qPrintable(session));
    const qint64 tillSession = session.section(QLatin1Char(' '), 1).toLongLong();
    QCOMPARE(tillProgram.until(QStringLiteral("done")), QStringList{asked(QStringLiteral("103.50"))});
    QVERIFY(endSession(backend, admin, t.db(), tillSession));
    // Where the second cannot tell whether the till runs, it says so in its window, once, in words: the
    // receipt, the account, what went to the hotel, since when, the till's machine, account and process,
    // why it cannot tell and who can.
    const auto notice = [&] {
        const QStringList named = rows(t.db(), QStringLiteral("SELECT HotelTill FROM Receipt")).value(0).split(' ');
        const int tillUid = qMax(0, Sandbox::account(till));
        const QString account = tillUid == 0 ? QStringLiteral("root (uid 0)") : QStringLiteral("nobody (uid 65534)");
        QSqlQuery q(t.db());
        const QDateTime posted = q.exec(QStringLiteral("SELECT MyDate FROM Receipt")) && q.next()
                                     ? q.value(0).toDateTime()
                                     : QDateTime();
        return QStringLiteral("notice Receipt # 1 of account 4 (BLOGGS) has waited since %1: nobody knows whether the "
                              "hotel charged 103.50 to account 7 (HOUSE BAR). The till that took it ran on %2 "
                              "(machine %3) as %4, process %5. %6 If that till still runs, its cashier is asked "
                              "there. Once it has stopped, Kelvarin started on that machine outside any sandbox, as "
                              "%7, asks about the receipt; until then nobody is asked, and it stands as paid.")
            .arg(posted.toString(QStringLiteral("yyyy-MM-dd hh:mm")), kHere, named.value(0), account, named.value(2),
                 why, tillUid == 0 ? QStringLiteral("root") : account + QStringLiteral(" or as root"));
    };
    QCOMPARE(secondProgram.tick(), why.isEmpty() ? QStringList() : QStringList{notice()}); // the till runs
    QCOMPARE(secondProgram.tick(), QStringList());
    if (dayEnd) {
        // A day-end beside the second, while the till runs, counts the receipt as paid, and says the same
        // first.
        const QString words = notice().mid(int(qstrlen("notice ")));
        std::unique_ptr<QProcess> dayEndThere(startStation(t, QStringLiteral("dayend"), 0, {}, {}, &secondAt));
        QVERIFY(dayEndThere->waitForFinished(120000));
        QCOMPARE(dayEndThere->exitCode(), 0);
        const QString output = QString::fromUtf8(dayEndThere->readAllStandardOutput());
        const QStringList lines = output.split(QLatin1Char('\n'));
        QVERIFY2(lines.filter(QStringLiteral("box ")).size() == 1,
                 qPrintable(output + QString::fromUtf8(dayEndThere->readAllStandardError())));
        const QString box = lines.filter(QStringLiteral("box ")).first();
        QVERIFY2(box.startsWith(QLatin1String("box Kelvarin - Cash Up|Whether the hotel took the charge of the "
                                              "receipts below is not known")),
                 qPrintable(box));
        QVERIFY2(box.contains(words), qPrintable(box));
        QVERIFY(lines.contains(QStringLiteral("receipts 1")));
    }
    QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});

    QVERIFY(Sandbox::kill(tillProgram.process()));
    Sandbox::NumberTaken rootsProgram;
    if (reused) {
        const QString named = rootsProgram.take(rows(t.db(), QStringLiteral("SELECT HotelTill FROM Receipt")).value(0));
        QVERIFY(!named.isEmpty());
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Receipt SET HotelTill=:till"),
                              {{QStringLiteral("till"), named}}));
    }
    const QStringList later = answer == QLatin1String("No") ? QStringList{box(kTakenBackLater)} : QStringList();
    if (restart.isEmpty()) {
        QCOMPARE(secondProgram.tick(), QStringList{asked(QStringLiteral("103.50"))});
        secondProgram.tell(answer);
        QCOMPARE(secondProgram.until(QStringLiteral("ticked")), later);
    } else {
        // The second cannot tell whether the till runs: it never asks. Its words stand, once (they name
        // the program the receipt names now).
        QCOMPARE(secondProgram.tick(), reused ? QStringList{notice()} : QStringList());
        QCOMPARE(secondProgram.tick(), QStringList());
        const StationProcess::Apart restartAt = at(restart);
        Till restarted(startStation(t, QStringLiteral("start"), 0, {}, {}, &restartAt));
        QVERIFY(restarted.started());
        QCOMPARE(restarted.until(QStringLiteral("ready")), QStringList());
        QCOMPARE(restarted.tick(), QStringList{asked(QStringLiteral("103.50"))});
        restarted.tell(answer);
        QCOMPARE(restarted.until(QStringLiteral("ticked")), later);
        QCOMPARE(restarted.tick(), QStringList()); // asked once
        QCOMPARE(restarted.stop(), 0);
        // Decided: the second's words go.
        QCOMPARE(secondProgram.tick(), QStringList{"notice"});
    }
    QCOMPARE(secondProgram.tick(), QStringList()); // asked once, or never
    QCOMPARE(secondProgram.stop(), 0);

    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             answer == QLatin1String("Yes") ? QStringList{"1|0"} : QStringList());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    // Counted once: by the day-end beside the second, where one ran.
    QCOMPARE(Hotel::dayEnd().onAccount,
             answer == QLatin1String("Yes") && !dayEnd ? QStringLiteral("103.50") : QStringLiteral("0.00"));
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(signedIn.exits, QList<int>());
}

KELVARIN_TEST_MAIN_WITH_STATIONS(TestTillAccounts, stationMain)

#include "tst_tillaccounts.moc"
