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
    if (uid >= 0)
        c << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(uid) << QStringLiteral("--regid=%1").arg(uid)
          << QStringLiteral("--clear-groups") << QStringLiteral("--");
    return c << QCoreApplication::applicationFilePath() << QStringLiteral("--as");
}

// What a program started `where` finds of the till `identity`: "runs", "stopped", ... A program whose
// own pid namespace has the number the till's had (the till's has gone, and the system gave the number
// to the new one) can tell that the till has stopped: it says so as "stopped (its namespace gone)".
QString seenFrom(const QString& where, qint64 hidden, const QString& identity)
{
    QStringList c = command(where, hidden) << QStringLiteral("state") << identity;
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(c.takeFirst(), c);
    if (!reader.waitForFinished(60000))
        return QStringLiteral("hung");
    const QStringList said = QString::fromLatin1(reader.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    const QString tillNamespace = identity.section(QLatin1Char(' '), 4, 4);
    if (said.size() == 2 && said.first() == QLatin1String("stopped") && said.last().trimmed() == tillNamespace &&
        tillNamespace != TillProcess::self().section(QLatin1Char(' '), 4, 4))
        return QStringLiteral("stopped (its namespace gone)");
    return said.first();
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
        // Its own pid namespace after it: the system gives a new namespace the number of one that has gone.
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
    QTest::newRow("hidden: a till in a user namespace of its own, looked at by nobody")
        << "hidden user"
        << "hidden nobody" << false << "cannot tell"
        << "stopped";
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
    QStringList c = command(till, hidden) << QStringLiteral("identity");
    tillProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tillProgram.start(c.takeFirst(), c);
    QVERIFY(tillProgram.waitForStarted());
    while (!tillProgram.canReadLine() && tillProgram.waitForReadyRead(60000)) {
    }
    QVERIFY(tillProgram.canReadLine());
    QString identity = QString::fromLatin1(tillProgram.readLine()).trimmed();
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
    const QString seen = seenFrom(reader, hidden, identity);
    // Which number the looker's new namespace gets is the system's choice; with the till's it can tell.
    if (seen == QLatin1String("stopped (its namespace gone)") && stopped == QLatin1String("cannot tell"))
        return;
    QCOMPARE(seen, stopped);
}

KELVARIN_TEST_MAIN_WITH_CHILD(TestTillProcess, "--as", asMain)
#include "tst_tillprocess.moc"
