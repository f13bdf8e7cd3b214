#include "StationProcess.h"

#include "core/DbConnection.h"
#include "core/SessionLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace StationProcess {

void useHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("KELVARIN_TEST_NO_SERIAL", "1");
    // The stations of a test are programs of one account on one machine: they share its lock folder.
    const QString locks = qEnvironmentVariable("KELVARIN_STATION_LOCKS");
    if (!locks.isEmpty())
        SessionLock::setMachineFolder(locks);
}

bool openDatabase(QString* error)
{
    ConnectionParams params;
    params.driver = qEnvironmentVariable("KELVARIN_STATION_DRIVER");
    params.host = qEnvironmentVariable("KELVARIN_STATION_HOST");
    params.database = qEnvironmentVariable("KELVARIN_STATION_DATABASE");
    params.user = qEnvironmentVariable("KELVARIN_STATION_USER");
    params.password = qEnvironmentVariable("KELVARIN_STATION_PASSWORD");
    params.port = qEnvironmentVariableIntValue("KELVARIN_STATION_PORT");
    return DbConnection::open(params, QString(), error);
}

QProcess* start(const TestDatabase& t, const QStringList& arguments, const Naming& naming)
{
    const ConnectionParams p = t.params();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVARIN_STATION_DRIVER"), p.driver);
    env.insert(QStringLiteral("KELVARIN_STATION_HOST"), p.host);
    env.insert(QStringLiteral("KELVARIN_STATION_DATABASE"), naming.database.isEmpty() ? p.database : naming.database);
    env.insert(QStringLiteral("KELVARIN_STATION_USER"), p.user);
    env.insert(QStringLiteral("KELVARIN_STATION_PASSWORD"), p.password);
    env.insert(QStringLiteral("KELVARIN_STATION_PORT"), QString::number(p.port));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELVARIN_STATION_LOCKS"), SessionLock::machineFolder());
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments(QStringList{QStringLiteral("--station")} + arguments);
    if (!naming.folder.isEmpty())
        process->setWorkingDirectory(naming.folder);
    process->start();
    return process;
}

} // namespace StationProcess
