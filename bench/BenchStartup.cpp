// The start-up case: the program started on the filled database until its login keypad comes up,
// against a one-window Qt program started the same way.
#include "Bench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace Bench {

namespace {

const int kTimeoutMs = 60000;

// Starts `program` and gives the milliseconds until `logFile` holds `marker`; -1 on a time-out. The
// program is ended (by its own process handle) once it is seen.
double timeUntilLogged(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                       const QString& logFile, const QByteArray& marker)
{
    QFile::remove(logFile);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double seen = -1;
    while (timer.elapsed() < kTimeoutMs) {
        QFile log(logFile);
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains(marker)) {
            seen = elapsedMs(timer);
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        QThread::usleep(200);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return seen;
}

} // namespace

int oneWindowProgram(int argc, char* argv[], const QString& logFile)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&logFile] {
        QFile log(logFile);
        if (log.open(QIODevice::WriteOnly))
            log.write("shown\n");
        QCoreApplication::quit();
    });
    return app.exec();
}

QList<Measured> startUpToKeypad(Context& c)
{
    Measured m{QStringLiteral("start-up to the login keypad"), {}, QStringLiteral("a one-window Qt program"), {}, {}};
    // The program's own settings in a home of its own: the filled database and the staged install folder.
    const QString home = c.folder->filePath(QStringLiteral("program-home"));
    QDir().mkpath(home + QStringLiteral("/.config/Ondrema"));
    {
        QSettings store(home + QStringLiteral("/.config/Ondrema/Kelvarin.conf"), QSettings::IniFormat);
        const ConnectionParams p = c.database->params();
        store.setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral(KELVARIN_STAGE_DIR));
        store.setValue(QStringLiteral("/Global/DBDriver"), p.driver);
        store.setValue(QStringLiteral("/Global/DBServer"), p.host);
        store.setValue(QStringLiteral("/Global/DBName"), p.database);
        store.setValue(QStringLiteral("/Global/DBUser"), p.user);
        store.setValue(QStringLiteral("/Global/DBPassword"), p.password);
        if (p.port > 0)
            store.setValue(QStringLiteral("/Global/DBPport"), p.port);
    }
    // No answers: the keypad is the first prompt; it is logged, and the program ends.
    const QString script = c.folder->filePath(QStringLiteral("no-answers.txt"));
    QFile(script).open(QIODevice::WriteOnly);
    const QString log = c.folder->filePath(QStringLiteral("prompts.log"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELVARIN_PROMPT_SCRIPT"), script);
    env.insert(QStringLiteral("KELVARIN_PROMPT_LOG"), log);

    int failures = 0;
    for (int i = 0; i < 1 + c.options.startups; ++i) {
        const double program = timeUntilLogged(QStringLiteral(KELVARIN_BIN_DIR "/Kelvarin"), {}, env, log, "NumEntry");
        const double floor = timeUntilLogged(QCoreApplication::applicationFilePath(),
                                             {QStringLiteral("--one-window"), log}, env, log, "shown");
        if (program < 0 || floor < 0) {
            ++failures;
            continue;
        }
        if (i >= 1) {
            m.samples << program;
            m.floor << floor;
        }
    }
    if (failures)
        m.remark = QStringLiteral("%1 starts did not reach the keypad within %2 s").arg(failures).arg(kTimeoutMs / 1000);
    return {m};
}

} // namespace Bench
