// The till window's look at the process table at a tick: whether the till programs that hold this
// machine's undecided receipts still run, for 0, 1, 50 and 200 receipts held by a till in a sandbox (a pid
// namespace other than this program's), against one bare scan of the table, the least any look can do.
#include "Bench.h"

#include "core/TillProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <dirent.h>
#include <unistd.h>

namespace Bench {

namespace {

// One scan of the process table: every process's pid namespace link.
int bareScan()
{
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return 0;
    int read = 0;
    char link[64];
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const QByteArray path = QByteArray("/proc/") + entry->d_name + "/ns/pid";
        if (::readlink(path.constData(), link, sizeof link) > 0)
            ++read;
    }
    ::closedir(dir);
    return read;
}

// A till in a sandbox of its own, as long as this lives: a program in a pid namespace of its own with its
// own process table, and the identity it would write. Without the right to start one (not root, no
// unshare), the identity names a namespace the machine has no more, which every look still scans for.
struct SandboxedTill {
    QProcess program;
    QString identity;
    QString remark;

    SandboxedTill()
    {
        const QString self = TillProcess::self();
        QStringList parts = self.split(QLatin1Char(' '));
        parts[2] = QStringLiteral("1");
        parts[4] = QStringLiteral("4026599999");
        identity = parts.join(QLatin1Char(' '));
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
            remark = QStringLiteral("no sandbox could be started here: the till named is one that has stopped");
            return;
        }
        program.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"),
                                                  QStringLiteral("--mount-proc"), QStringLiteral("sleep"),
                                                  QStringLiteral("3600")});
        if (!program.waitForStarted())
            return;
        // Its child, the till: number 1 in the sandbox.
        for (int wait = 0; wait < 500; ++wait) {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(program.processId()));
            const QByteArray child =
                children.open(QIODevice::ReadOnly) ? children.readAll().simplified().split(' ').value(0) : QByteArray();
            const QString ns = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/ns/pid").arg(
                                             QString::fromLatin1(child))))
                                   .fileName();
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
            if (!child.isEmpty() && ns.startsWith(QLatin1String("pid:[")) && stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                parts[3] = QString::fromLatin1(line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19));
                parts[4] = ns.mid(5).chopped(1);
                if (parts[4] != self.section(QLatin1Char(' '), 4, 4)) {
                    identity = parts.join(QLatin1Char(' '));
                    return;
                }
            }
            ::usleep(10000);
        }
        remark = QStringLiteral("the sandbox did not start: the till named is one that has stopped");
    }
    ~SandboxedTill()
    {
        program.kill();
        program.waitForFinished();
    }
};

} // namespace

QList<Measured> tillLook(Context& c)
{
    const SandboxedTill till;
    const int runs = qMax(5, c.options.reports * 4);
    QList<Measured> rows;
    for (const int receipts : {0, 1, 50, 200}) {
        Measured m{QStringLiteral("the tick's look at %1 receipt(s) held by a sandboxed till").arg(receipts),
                   {},
                   QStringLiteral("one scan of the process table"),
                   {},
                   till.remark};
        qint64 entries = 0;
        QList<double> alone;
        for (int r = 0; r < runs; ++r) {
            const qint64 before = TillProcess::entriesRead();
            QElapsedTimer timer;
            timer.start();
            {
                const TillProcess::Look look;
                for (int receipt = 0; receipt < receipts; ++receipt)
                    TillProcess::state(till.identity);
            }
            m.samples << elapsedMs(timer);
            entries = TillProcess::entriesRead() - before;
            timer.restart();
            bareScan();
            m.floor << elapsedMs(timer);
            // As each receipt was looked at before: a scan of its own, for the first few runs.
            if (r < 2 && receipts > 0 && receipts <= 50) {
                timer.restart();
                for (int receipt = 0; receipt < receipts; ++receipt)
                    TillProcess::state(till.identity);
                alone << elapsedMs(timer);
            }
        }
        const QString read = QStringLiteral("%1 process entries read a look").arg(entries);
        const QString before =
            alone.isEmpty() ? QString()
                            : QStringLiteral("; a scan for each receipt took %1 ms").arg(alone.last(), 0, 'f', 2);
        m.remark = m.remark.isEmpty() ? read + before : m.remark + QStringLiteral("; ") + read + before;
        rows << m;
    }
    return rows;
}

} // namespace Bench
