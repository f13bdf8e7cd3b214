/*
 * Starts copies of the test program as stations and talks to them by lines. On the test side,
 * start() builds the environment from the TestDatabase's parameters and launches the program with
 * "--station", either directly or wrapped for another account. On the station side, useHome and
 * openDatabase read that environment back, and tickWhenTold exchanges lines through say() on
 * stdout and heard() on stdin. Talk owns the process, sends with tell(), and reads with next() and
 * until(), which stop at a question, "silent" or "ended: ".
 */
#include "StationProcess.h"

#include "core/DbConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace StationProcess {

namespace {

// The home a station started apart keeps.
const char kKeptHome[] = "KELVARIN_STATION_HOME";

QProcessEnvironment stationEnvironment(const TestDatabase& t, const Naming& naming)
{
    // The system environment is copied whole. Naming can replace only the database name.
    const ConnectionParams p = t.params();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVARIN_STATION_DRIVER"), p.driver);
    env.insert(QStringLiteral("KELVARIN_STATION_HOST"), p.host);
    env.insert(QStringLiteral("KELVARIN_STATION_DATABASE"), naming.database.isEmpty() ? p.database : naming.database);
    env.insert(QStringLiteral("KELVARIN_STATION_USER"), p.user);
    env.insert(QStringLiteral("KELVARIN_STATION_PASSWORD"), p.password);
    env.insert(QStringLiteral("KELVARIN_STATION_PORT"), QString::number(p.port));
    // With the offscreen platform, a station's windows need no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

void useHome(const QTemporaryDir& home)
{
    // A station started apart has its kept home in this variable and stays there. Its settings
    // still go under the given folder's .config.
    const QString kept = qEnvironmentVariable(kKeptHome);
    qputenv("HOME", (kept.isEmpty() ? home.path() : kept).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("KELVARIN_TEST_NO_SERIAL", "1");
}

bool openDatabase(QString* error)
{
    ConnectionParams params;
    params.driver = qEnvironmentVariable("KELVARIN_STATION_DRIVER");
    params.host = qEnvironmentVariable("KELVARIN_STATION_HOST");
    params.database = qEnvironmentVariable("KELVARIN_STATION_DATABASE");
    params.user = qEnvironmentVariable("KELVARIN_STATION_USER");
    params.password = qEnvironmentVariable("KELVARIN_STATION_PASSWORD");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number.
    params.port = qEnvironmentVariableIntValue("KELVARIN_STATION_PORT");
    return DbConnection::open(params, QString(), error);
}

QProcess* start(const TestDatabase& t, const QStringList& arguments, const Naming& naming)
{
    QProcessEnvironment env = stationEnvironment(t, naming);
    // The caller owns the returned process; Talk takes it into a unique_ptr.
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments(QStringList{QStringLiteral("--station")} + arguments);
    if (!naming.folder.isEmpty())
        process->setWorkingDirectory(naming.folder);
    process->start();
    return process;
}

QProcess* start(const TestDatabase& t, const QStringList& arguments, const Apart& apart)
{
    // An empty Naming keeps the test's own database name.
    QProcessEnvironment env = stationEnvironment(t, {});
    env.insert(QString::fromLatin1(kKeptHome), apart.home);
    // Setting both the kept home and HOME lets useHome inside the station keep this home.
    env.insert(QStringLiteral("HOME"), apart.home);
    env.insert(QStringLiteral("TMPDIR"), apart.temp);
    // The test's own session folders are not another account's.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    QStringList command = {QCoreApplication::applicationFilePath(), QStringLiteral("--station")};
    command += arguments;
    // The command is built from the inside out: the program, then setpriv around it, then
    // apart.within in front. With uid 1001 this gives: setpriv --reuid=1001 --regid=<gid>
    // --clear-groups -- <program> --station <arguments>.
    if (apart.uid >= 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // No process is created when setpriv is not found.
        if (setpriv.isEmpty())
            return nullptr;
        command = QStringList{setpriv, QStringLiteral("--reuid=%1").arg(apart.uid),
                              QStringLiteral("--regid=%1").arg(apart.gid), QStringLiteral("--clear-groups"),
                              QStringLiteral("--")} +
                  command;
    }
    command = apart.within + command;
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    // The first word of the finished command becomes the program, and the rest become its
    // arguments.
    process->setProgram(command.takeFirst());
    process->setArguments(command);
    process->setWorkingDirectory(apart.temp);
    process->start();
    return process;
}

void say(const QString& line)
{
    // Newlines become spaces, so each call yields exactly one line for the test's readLine.
    std::printf("%s\n", qPrintable(QString(line).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::fflush(stdout);
}

QString heard()
{
    // stdin is wrapped once and reused across calls. The result is empty when stdin cannot be
    // opened or the input has ended.
    static QFile in;
    if (!in.isOpen() && !in.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readLine()).trimmed();
}

void tickWhenTold(const std::function<void()>& tick)
{
    say(QStringLiteral("ready"));
    // Any other line, or the end of input, ends the loop.
    while (heard() == QLatin1String("tick")) {
        tick();
        say(QStringLiteral("ticked"));
    }
}

Talk::Talk(QProcess* process, Events events)
    : m_process(process)
    , m_events(events)
{
}

Talk::~Talk()
{
    // Only a running station is killed, with up to 60 seconds to exit.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(60000);
    }
}

bool Talk::started()
{
    // A null process, from a start() that could not find setpriv, counts as not started.
    return m_process && m_process->waitForStarted(60000);
}

void Talk::tell(const QString& line)
{
    m_process->write((line + QLatin1Char('\n')).toUtf8());
}

QString Talk::next()
{
    // The wait lasts at most 90 seconds. Events::Run keeps the event loop turning in 20 ms steps;
    // Held blocks in waitForReadyRead for up to a second at a time.
    QDeadlineTimer deadline(90000);
    while (!m_process->canReadLine() && m_process->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (m_events == Events::Run)
            QTest::qWait(20);
        else
            m_process->waitForReadyRead(1000);
    }
    // A running station with no line gives "silent". One that has ended gives "ended: " and its
    // stderr, but lines left over after it exits are still returned first.
    if (!m_process->canReadLine() && m_process->state() == QProcess::Running)
        return QStringLiteral("silent");
    if (!m_process->canReadLine())
        return QStringLiteral("ended: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

QStringList Talk::until(const QString& last)
{
    QStringList said;
    for (;;) {
        const QString line = next();
        // The awaited line is left out, while a question, "silent" or "ended: " line is kept and
        // ends the list.
        if (line == last)
            return said;
        said << line;
        if (line.startsWith(QLatin1String("question ")) || line == QLatin1String("silent") ||
            line.startsWith(QLatin1String("ended: ")))
            return said;
    }
}

QStringList Talk::tick()
{
    tell(QStringLiteral("tick"));
    return until(QStringLiteral("ticked"));
}

int Talk::stop()
{
    // Closing the station's stdin makes heard() return empty, which ends tickWhenTold. A timeout
    // or a crash gives -1.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(60000) || m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

} // namespace StationProcess
