#include "Sandbox.h"
#include "TestMain.h"

#include "core/TillProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// When process `pid` started, as the system's process table says: the 22nd field of its stat line.
QString startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19));
}

// The state letter of process `pid` ("Z" for one that has ended and waits to be collected).
QChar stateOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QChar();
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(0);
    return state.isEmpty() ? QChar() : QLatin1Char(state.at(0));
}

// The identity of a process of this program's namespaces and account; an earlier version's (`earlier`)
// without them.
QString identity(const QString& machine, const QString& boot, qint64 pid, const QString& start, bool earlier = false)
{
    const QString mine = earlier ? QString() : QLatin1Char(' ') + TillProcess::self().section(QLatin1Char(' '), 4);
    return QStringLiteral("%1 %2 %3 %4").arg(machine, boot).arg(pid).arg(start) + mine;
}

// This program as a till ("identity": it says its identity, then runs until killed) or as a program that
// looks at one ("state <identity>": it says what it finds), started `where` (Sandbox::within).
QStringList command(const QString& where, qint64 hidden)
{
    QStringList c = Sandbox::within(where, hidden);
    const int uid = Sandbox::account(where);
    if (uid >= 0 && !Sandbox::accountWithin(where))
        c << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(uid) << QStringLiteral("--regid=%1").arg(uid)
          << QStringLiteral("--clear-groups") << QStringLiteral("--");
    return c << QCoreApplication::applicationFilePath() << QStringLiteral("--as");
}

// What a program started `where` finds of the till `identity`: "runs", "stopped", ...; with
// `readerNamespace`, the number of the pid namespace it looked from.
QString seenFrom(const QString& where, qint64 hidden, const QString& identity, QString* readerNamespace = nullptr)
{
    QStringList c = command(where, hidden) << QStringLiteral("state") << identity;
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(c.takeFirst(), c);
    if (!reader.waitForFinished(60000))
        return QStringLiteral("hung");
    const QStringList said = QString::fromLatin1(reader.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    if (readerNamespace)
        *readerNamespace = said.value(1);
    return said.value(0);
}

// Starts this program as a till `where` in `process`; its identity, empty when it said none.
QString startTill(QProcess* process, const QString& where, qint64 hidden)
{
    QStringList c = command(where, hidden) << QStringLiteral("identity");
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(c.takeFirst(), c);
    if (!process->waitForStarted())
        return QString();
    while (!process->canReadLine() && process->waitForReadyRead(60000)) {
    }
    return QString::fromLatin1(process->readLine()).trimmed();
}

// The program started by `--as`.
int asMain(int argc, char* argv[])
{
    const QByteArray what = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (what == "identity") {
        std::printf("%s\n", qPrintable(TillProcess::self()));
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (what == "state" && argc > 3) {
        static const char* const names[] = {"runs", "stopped", "self", "elsewhere", "unknown", "cannot tell"};
        std::printf("%s\n", names[int(TillProcess::state(QString::fromLocal8Bit(argv[3])))]);
        std::printf("%s\n", qPrintable(TillProcess::self().section(QLatin1Char(' '), 4, 4)));
        return 0;
    }
    return 2;
}

} // namespace

// Whether the till program a receipt names still runs, as every program of the machine tells it from
// the system: this machine, this boot, a process of that number that started when the named one did.
class TestTillProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void selfNamesThisProgram();
    void state_data();
    void state();
    void namespaces_data();
    void namespaces();
    void accountAsTheMachineCountsIt_data();
    void accountAsTheMachineCountsIt();
    void oneLookForMany();
};

void TestTillProcess::cleanup()
{
    TillProcess::setMachine({});
    TillProcess::setBoot({});
    TillProcess::setProcessTable(QString());
}

void TestTillProcess::selfNamesThisProgram()
{
    const QStringList parts = TillProcess::self().split(QLatin1Char(' '));
    QCOMPARE(parts.size(), 7);
    QCOMPARE(parts.at(2), QString::number(QCoreApplication::applicationPid()));
    QCOMPARE(parts.at(3), startOf(QCoreApplication::applicationPid()));
    QCOMPARE(parts.at(4),
             QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/ns/pid"))).fileName().mid(5).chopped(1));
    QCOMPARE(parts.at(5), QString::number(::getuid()));
    QCOMPARE(TillProcess::state(TillProcess::self()), TillProcess::State::Self);
    QVERIFY(TillProcess::self().size() <= 255);
}

void TestTillProcess::state_data()
{
    // Who the identity names: "running" a program that runs (started here), "stopped" one that ran
    // here and has ended, "self" this one. How its words differ from the truth. Whether the process
    // table is hidden from this account (the system still answers whether the number is in use).
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<TillProcess::State>("state");
    using S = TillProcess::State;
    QTest::newRow("a program that runs") << "running"
                                         << "" << false << S::Runs;
    QTest::newRow("a program that has stopped") << "stopped"
                                                << "" << false << S::Stopped;
    QTest::newRow("a program that has ended, not collected") << "zombie"
                                                             << "" << false << S::Stopped;
    QTest::newRow("its number taken by another program") << "running"
                                                         << "other start" << false << S::Stopped;
    QTest::newRow("another boot of this machine") << "running"
                                                  << "other boot" << false << S::Stopped;
    QTest::newRow("another machine") << "running"
                                     << "other machine" << false << S::Elsewhere;
    QTest::newRow("no identity of the machine, this boot") << "running"
                                                           << "no machine" << false << S::Runs;
    QTest::newRow("no identity of the machine, another boot") << "running"
                                                              << "no machine, other boot" << false << S::Elsewhere;
    QTest::newRow("this program") << "self"
                                  << "" << false << S::Self;
    QTest::newRow("this program's number, another start") << "self"
                                                          << "other start" << false << S::Stopped;
    QTest::newRow("nothing (an earlier version)") << "none"
                                                  << "" << false << S::Unknown;
    // An earlier version named the process by number and start alone; the process table hidden from this
    // account then leaves a program under that number to run.
    QTest::newRow("an earlier version's name, a program that runs") << "running"
                                                                    << "earlier" << false << S::Runs;
    QTest::newRow("an earlier version's name, its number taken") << "running"
                                                                 << "earlier, other start" << false << S::Stopped;
    QTest::newRow("an earlier version's name, hidden, a program that runs") << "running"
                                                                            << "earlier" << true << S::CannotTell;
    QTest::newRow("an earlier version's name, hidden, a program that has stopped") << "stopped"
                                                                                   << "earlier" << true << S::Stopped;
    QTest::newRow("not a number") << "running"
                                  << "garbled" << false << S::Unknown;
}

void TestTillProcess::state()
{
    QFETCH(QString, who);
    QFETCH(QString, words);
    QFETCH(bool, hidden);
    QFETCH(TillProcess::State, state);
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    const QString boot = QString::fromLatin1(QSysInfo::bootUniqueId());
    if (machine.isEmpty() || boot.isEmpty())
        QSKIP("this system does not tell its machine or boot");
    std::unique_ptr<QProcess> child;
    pid_t reap = 0;
    const auto collect = qScopeGuard([&reap] {
        if (reap > 0)
            ::waitpid(reap, nullptr, 0);
    });
    qint64 pid = QCoreApplication::applicationPid();
    QString start = startOf(pid);
    if (who == QLatin1String("zombie")) {
        // A child that has ended and is not collected: its number and line stay in the table meanwhile.
        const pid_t forked = ::fork();
        if (forked == 0)
            ::_exit(0);
        QVERIFY(forked > 0);
        reap = forked;
        pid = forked;
        QTRY_COMPARE(stateOf(pid), QLatin1Char('Z'));
        start = startOf(pid);
        QVERIFY(!start.isEmpty());
    } else if (who == QLatin1String("running") || who == QLatin1String("stopped")) {
        child = std::make_unique<QProcess>();
        child->start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(child->waitForStarted());
        pid = child->processId();
        start = startOf(pid);
        QVERIFY(!start.isEmpty());
        if (who == QLatin1String("stopped")) {
            child->kill();
            QVERIFY(child->waitForFinished());
        }
    }
    QString named = identity(machine, boot, pid, start);
    if (words == QLatin1String("earlier"))
        named = identity(machine, boot, pid, start, true);
    else if (words == QLatin1String("earlier, other start"))
        named = identity(machine, boot, pid, QString::number(start.toULongLong() + 5), true);
    else if (words == QLatin1String("other start"))
        named = identity(machine, boot, pid, QString::number(start.toULongLong() + 5));
    else if (words == QLatin1String("other boot"))
        named = identity(machine, QStringLiteral("5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00"), pid, start);
    else if (words == QLatin1String("other machine"))
        named = identity(QStringLiteral("0123456789abcdef0123456789abcdef"), boot, pid, start);
    else if (words == QLatin1String("garbled"))
        named = identity(machine, boot, pid, start).replace(QString::number(pid), QStringLiteral("12a"));
    else if (who == QLatin1String("none"))
        named.clear();
    if (words.startsWith(QLatin1String("no machine"))) {
        TillProcess::setMachine([] { return QString(); });
        named = identity(QStringLiteral("-"), words.endsWith(QLatin1String("boot")) ? QStringLiteral("other") : boot,
                         pid, start);
    }
    QTemporaryDir empty;
    if (hidden)
        TillProcess::setProcessTable(empty.path());
    QCOMPARE(TillProcess::state(named), state);
    if (child && child->state() != QProcess::NotRunning) {
        child->kill();
        child->waitForFinished();
    }
}

// A till and a program that looks at it, each in the system's namespaces or in one of its own (as a
// sandbox or container that keeps the machine's identity gives a program), of one account or two, with the
// process table hiding other accounts' processes: the till is taken for stopped only once it has stopped,
// and where the program cannot see whether it has, it does not take it for stopped.
void TestTillProcess::namespaces_data()
{
    QTest::addColumn<QString>("till");   // where the till runs, as command() says
    QTest::addColumn<QString>("reader"); // where the program that looks runs
    QTest::addColumn<bool>("reused"); // once stopped, its number is a program's of root's (the reader's is the till's)
    QTest::addColumn<QString>("whileRuns");
    QTest::addColumn<QString>("stopped");
    QTest::newRow("the till in a pid namespace, the machine's table; looked at outside") << "pid"
                                                                                         << "" << false << "runs"
                                                                                         << "stopped";
    QTest::newRow("the till in a pid namespace with a table of its own; looked at outside") << "pid proc"
                                                                                            << "" << false << "runs"
                                                                                            << "stopped";
    QTest::newRow("looked at in a pid namespace with a table of its own; the till outside: cannot tell")
        << ""
        << "pid proc" << false << "cannot tell"
        << "cannot tell";
    QTest::newRow("looked at in a pid namespace, the machine's table; the till outside") << ""
                                                                                         << "pid" << false << "runs"
                                                                                         << "stopped";
    QTest::newRow("each in a pid namespace of its own: cannot tell") << "pid proc"
                                                                     << "pid proc" << false << "cannot tell"
                                                                     << "cannot tell";
    QTest::newRow("the till in a time namespace a day ahead; looked at outside") << "time"
                                                                                 << "" << false << "runs"
                                                                                 << "stopped";
    QTest::newRow("looked at in a time namespace a day ahead; the till outside") << ""
                                                                                 << "time" << false << "runs"
                                                                                 << "stopped";
    QTest::newRow("the till in a pid and a time namespace; looked at outside") << "pid proc time"
                                                                               << "" << false << "runs"
                                                                               << "stopped";
    QTest::newRow("hidden: nobody's till, looked at by nobody") << "hidden nobody"
                                                                << "hidden nobody" << false << "runs"
                                                                << "stopped";
    QTest::newRow("hidden: nobody's till, looked at by another account: cannot tell while its number is used")
        << "hidden nobody"
        << "hidden other" << false << "cannot tell"
        << "stopped";
    QTest::newRow("hidden: nobody's till, its number root's now; looked at by nobody") << "hidden nobody"
                                                                                       << "hidden nobody" << true << ""
                                                                                       << "stopped";
    QTest::newRow("hidden: nobody's till, its number root's now; looked at by another account: cannot tell")
        << "hidden nobody"
        << "hidden other" << true << ""
        << "cannot tell";
    QTest::newRow("hidden: nobody's till, its number root's now; looked at by root") << "hidden nobody"
                                                                                     << "hidden" << true << ""
                                                                                     << "stopped";
    // Root's till, which nobody's program is not shown: it cannot tell while the number is used.
    QTest::newRow("hidden: a till in a user namespace of its own, looked at by nobody")
        << "hidden user"
        << "hidden nobody" << false << "cannot tell"
        << "stopped";
    // Started as a desktop sandbox starts a program, by its account, every start a new sandbox: its account
    // outside, which sees the machine's whole process table, tells; another account cannot.
    QTest::newRow("nobody's till in a sandbox (-c); looked at by nobody outside") << "sandbox nobody"
                                                                                << "nobody" << false << "runs"
                                                                                << "stopped";
    QTest::newRow("nobody's till in a sandbox (-U -r); looked at by nobody outside") << "sandbox root nobody"
                                                                                     << "nobody" << false << "runs"
                                                                                     << "stopped";
    QTest::newRow("nobody's till in a sandbox (-U -r); looked at by root") << "sandbox root nobody"
                                                                           << "" << false << "runs"
                                                                           << "stopped";
    QTest::newRow("nobody's till in a sandbox (-c); looked at by another account: cannot tell")
        << "sandbox nobody"
        << "other" << false << "cannot tell"
        << "cannot tell";
    QTest::newRow("nobody's till outside; looked at by nobody in a sandbox (-U -r): cannot tell")
        << "nobody"
        << "sandbox root nobody" << false << "cannot tell"
        << "cannot tell";
}

void TestTillProcess::namespaces()
{
    QFETCH(QString, till);
    QFETCH(QString, reader);
    QFETCH(bool, reused);
    QFETCH(QString, whileRuns);
    QFETCH(QString, stopped);
    const QString unavailable = Sandbox::unavailable(QStringLiteral("pid ") + till + QLatin1Char(' ') + reader);
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    if (QSysInfo::machineUniqueId().isEmpty() || QSysInfo::bootUniqueId().isEmpty())
        QSKIP("this system does not tell its machine or boot");
    Sandbox::HiddenTable hiddenTable;
    if ((till + reader).contains(QLatin1String("hidden"))) {
        const QString why = hiddenTable.make();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    const qint64 hidden = hiddenTable.holder();

    QProcess tillProgram;
    const auto stopTill = qScopeGuard([&tillProgram] {
        tillProgram.kill();
        tillProgram.waitForFinished();
    });
    QString identity = startTill(&tillProgram, till, hidden);
    QCOMPARE(identity.split(QLatin1Char(' ')).size(), 7);
    if (!whileRuns.isEmpty())
        QCOMPARE(seenFrom(reader, hidden, identity), whileRuns);

    // The till ends as a killed till does.
    QVERIFY(Sandbox::kill(&tillProgram));
    Sandbox::NumberTaken rootsProgram;
    if (reused) {
        identity = rootsProgram.take(identity);
        QVERIFY(!identity.isEmpty());
    }
    QString readerNamespace;
    const QString seen = seenFrom(reader, hidden, identity, &readerNamespace);
    // The system gives the number of a namespace that has ended to the next one it makes: a reader in a
    // namespace of its own may have the till's, and then finds its own processes under it, not the till.
    const bool tillApart = till.contains(QLatin1String("pid")) || till.contains(QLatin1String("sandbox"));
    if (tillApart && readerNamespace == identity.section(QLatin1Char(' '), 4, 4))
        QCOMPARE(seen, QStringLiteral("stopped"));
    else
        QCOMPARE(seen, stopped);
}

// The account a till names is the machine's count of it, whatever its user namespace calls it; where the
// namespace's map does not say, none ("-"), which no program takes for its own.
void TestTillProcess::accountAsTheMachineCountsIt_data()
{
    QTest::addColumn<QString>("till");
    QTest::addColumn<QString>("account");
    QTest::newRow("root's, outside") << ""
                                     << "0";
    QTest::newRow("nobody's, outside") << "nobody"
                                       << "65534";
    QTest::newRow("root's, root of a user namespace") << "user"
                                                      << "0";
    QTest::newRow("nobody's, in a sandbox (-c)") << "sandbox nobody"
                                                 << "65534";
    QTest::newRow("nobody's, root of a sandbox (-U -r)") << "sandbox root nobody"
                                                         << "65534";
    QTest::newRow("a user namespace that maps no account") << "user unmapped"
                                                           << "-";
}

void TestTillProcess::accountAsTheMachineCountsIt()
{
    QFETCH(QString, till);
    QFETCH(QString, account);
    const QString unavailable = Sandbox::unavailable(till);
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QProcess tillProgram;
    const auto stopTill = qScopeGuard([&tillProgram] {
        tillProgram.kill();
        tillProgram.waitForFinished();
    });
    const QStringList identity = startTill(&tillProgram, till, 0).split(QLatin1Char(' '));
    QCOMPARE(identity.size(), 7);
    QCOMPARE(identity.at(5), account);
    // Its user namespace is still named: this program's, or one of its own.
    const QString ours = TillProcess::self().section(QLatin1Char(' '), 6);
    QCOMPARE(identity.at(6) == ours, !till.contains(QLatin1String("user")) && !till.contains(QLatin1String("sandbox")));
}

// Tills of another pid namespace, many identities looked at in one look: the process table is read once,
// entry by entry, however many there are, and each is still judged as alone. A program that started after
// the look's scan is looked for in a new one.
void TestTillProcess::oneLookForMany()
{
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    const QString boot = QString::fromLatin1(QSysInfo::bootUniqueId());
    if (machine.isEmpty() || boot.isEmpty())
        QSKIP("this system does not tell its machine or boot");
    // A machine's table of 30 processes: three of them tills of a sandbox's pid namespace, numbered 1 to 3
    // there, started 500 ticks after the boot.
    QTemporaryDir table;
    const QString sandbox = QStringLiteral("4026599999");
    QVERIFY(Sandbox::writeTable(table.path(), 30, 3, sandbox, 500));
    TillProcess::setProcessTable(table.path());
    // Of this program's account and user namespace.
    const QString account = TillProcess::self().section(QLatin1Char(' '), 5);
    const auto named = [&](int pid, qint64 start) {
        return QStringLiteral("%1 %2 %3 %4 %5 ").arg(machine, boot).arg(pid).arg(start).arg(sandbox) + account;
    };
    QFile uptime(QStringLiteral("/proc/uptime"));
    QVERIFY(uptime.open(QIODevice::ReadOnly));
    const qint64 later = qint64((uptime.readAll().split(' ').value(0).toDouble() + 3600) * ::sysconf(_SC_CLK_TCK));
    using S = TillProcess::State;
    // Each of the three that runs, one whose number is another program's, one not there: 50 receipts' worth.
    const QList<QPair<QString, S>> cases = {{named(1, 500), S::Runs},
                                            {named(2, 500), S::Runs},
                                            {named(3, 500), S::Runs},
                                            {named(2, 450), S::Stopped},
                                            {named(7, 500), S::Stopped}};
    for (const auto& alone : cases)
        QCOMPARE(TillProcess::state(alone.first), alone.second);
    const qint64 before = TillProcess::entriesRead();
    {
        const TillProcess::Look look;
        for (int receipt = 0; receipt < 50; ++receipt)
            QCOMPARE(TillProcess::state(cases.at(receipt % 5).first), cases.at(receipt % 5).second);
    }
    QCOMPARE(TillProcess::entriesRead() - before, 30);
    // A till that started after the look's scan: looked for again.
    {
        const TillProcess::Look look;
        QCOMPARE(TillProcess::state(named(1, 500)), S::Runs);
        QCOMPARE(TillProcess::entriesRead() - before, 60);
        QCOMPARE(TillProcess::state(named(9, later)), S::Stopped);
        QCOMPARE(TillProcess::entriesRead() - before, 90);
    }
}

KELVARIN_TEST_MAIN_WITH_CHILD(TestTillProcess, "--as", asMain)
#include "tst_tillprocess.moc"
