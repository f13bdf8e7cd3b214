#include "TestMain.h"

#include "core/TillProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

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

QString identity(const QString& machine, const QString& boot, qint64 pid, const QString& start)
{
    return QStringLiteral("%1 %2 %3 %4").arg(machine, boot).arg(pid).arg(start);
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
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(2), QString::number(QCoreApplication::applicationPid()));
    QCOMPARE(parts.at(3), startOf(QCoreApplication::applicationPid()));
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
    QTest::newRow("the process table hidden, a program that runs") << "running"
                                                                   << "" << true << S::Runs;
    QTest::newRow("the process table hidden, a program that has stopped") << "stopped"
                                                                          << "" << true << S::Stopped;
    QTest::newRow("nothing (an earlier version)") << "none"
                                                  << "" << false << S::Unknown;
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
    if (words == QLatin1String("other start"))
        named = identity(machine, boot, pid, QString::number(start.toULongLong() + 1));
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

KELVARIN_TEST_MAIN(TestTillProcess)
#include "tst_tillprocess.moc"
