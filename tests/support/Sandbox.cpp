/*
 * Builds the command prefixes that start a program in namespaces of its own or as another account,
 * and says whether this machine can run them. HiddenTable keeps alive a mount namespace whose
 * /proc hides other accounts' processes, by means of a sleeping holder. NumberTaken starts a
 * sleeper whose number it writes into a till's identity. writeTable fakes a process table in a
 * folder, and kill follows a process's chain of children down to the innermost one.
 */
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace Sandbox {

QStringList within(const QString& where, qint64 hiddenTable)
{
    const QStringList words = where.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList c;
    // nsenter comes first, so every later tool runs inside the holder's mount namespace.
    if (words.contains(QLatin1String("hidden")))
        c << QStringLiteral("nsenter") << QStringLiteral("--target=%1").arg(hiddenTable) << QStringLiteral("--mount")
          << QStringLiteral("--");
    // --kill-child: the program ends with unshare, as it would with its sandbox.
    if (words.contains(QLatin1String("pid"))) {
        c << QStringLiteral("unshare") << QStringLiteral("--pid") << QStringLiteral("--fork")
          << QStringLiteral("--kill-child");
        if (words.contains(QLatin1String("proc")))
            c << QStringLiteral("--mount-proc");
    }
    if (words.contains(QLatin1String("user"))) {
        // Without "unmapped", the test's account becomes root inside.
        c << QStringLiteral("unshare") << QStringLiteral("--user");
        if (!words.contains(QLatin1String("unmapped")))
            c << QStringLiteral("--map-root-user");
    }
    // The clock since boot moves 86400 seconds, one day ahead.
    if (words.contains(QLatin1String("time")))
        c << QStringLiteral("unshare") << QStringLiteral("--time") << QStringLiteral("--boottime")
          << QStringLiteral("86400") << QStringLiteral("--fork") << QStringLiteral("--kill-child");
    // setpriv switches to the account, when one is named, before unshare runs. With "root", -U -r
    // maps the account to root, otherwise -c maps it to itself. -p -f --mount-proc then gives the
    // program a pid namespace with its own /proc.
    if (accountWithin(where)) {
        const int uid = account(where);
        if (uid >= 0)
            c << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(uid)
              << QStringLiteral("--regid=%1").arg(uid) << QStringLiteral("--clear-groups") << QStringLiteral("--");
        c << QStringLiteral("unshare")
          << (words.contains(QLatin1String("root")) ? QStringList{QStringLiteral("-U"), QStringLiteral("-r")}
                                                    : QStringList{QStringLiteral("-c")})
          << QStringLiteral("-p") << QStringLiteral("-f") << QStringLiteral("--mount-proc");
    }
    return c;
}

bool accountWithin(const QString& where)
{
    return where.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("sandbox"));
}

int account(const QString& where)
{
    const QStringList words = where.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // When both words appear, "nobody" wins.
    return words.contains(QLatin1String("nobody")) ? 65534 : words.contains(QLatin1String("other")) ? 65533 : -1;
}

QString unavailable(const QString& where)
{
    // An empty where needs no namespace, so it is always available.
    if (where.isEmpty())
        return QString();
    if (::geteuid() != 0)
        return QStringLiteral("Programs in namespaces of their own, or of other accounts, are started only by the "
                              "system's administrator (root).");
    // Every tool is required, even when where uses only some of them.
    for (const char* tool : {"unshare", "nsenter", "setpriv"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed.").arg(QString::fromLatin1(tool));
    }
    // Only time namespaces need the kernel's support checked.
    if (where.contains(QLatin1String("time")) && !QFile::exists(QStringLiteral("/proc/self/ns/time")))
        return QStringLiteral("This system has no time namespaces.");
    return QString();
}

HiddenTable::~HiddenTable()
{
    // Killing the sleeper releases the namespace it holds.
    m_holder.kill();
    m_holder.waitForFinished();
}

QString HiddenTable::make()
{
    // Private propagation keeps the /proc mount made inside from reaching the machine's namespace.
    m_holder.start(QStringLiteral("unshare"),
                   {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                    QStringLiteral("sleep"), QStringLiteral("3600")});
    if (!m_holder.waitForStarted())
        return QStringLiteral("unshare could not be started");
    // Once unshare has made the namespace, it runs sleep in it.
    const QString ours = QFile::symLinkTarget(QStringLiteral("/proc/self/ns/mnt"));
    const QString its = QStringLiteral("/proc/%1/ns/mnt").arg(m_holder.processId());
    // Polls 10 ms apart, up to 6000 times (about 60 s), until the holder's namespace link differs
    // from this process's. A holder that has exited ends the wait at once.
    for (int wait = 0; QFile::symLinkTarget(its) == ours; ++wait) {
        if (wait > 6000 || m_holder.state() != QProcess::Running)
            return QStringLiteral("no mount namespace of its own was made");
        ::usleep(10000);
    }
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    mount.start(QStringLiteral("nsenter"),
                {QStringLiteral("--target=%1").arg(m_holder.processId()), QStringLiteral("--mount"),
                 QStringLiteral("--"), QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("proc"),
                 QStringLiteral("-o"), QStringLiteral("hidepid=2"), QStringLiteral("proc"), QStringLiteral("/proc")});
    // Channels are merged, so the message carries mount's own complaint.
    if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        return QStringLiteral("A process table that hides other accounts' processes cannot be mounted here: ") +
               QString::fromLocal8Bit(mount.readAll()).trimmed();
    return QString();
}

NumberTaken::~NumberTaken()
{
    m_program.kill();
    m_program.waitForFinished();
}

QString NumberTaken::take(const QString& identity)
{
    QStringList parts = identity.split(QLatin1Char(' '));
    // An identity that is not seven space-separated words is refused with an empty result.
    if (parts.size() != 7)
        return QString();
    m_program.start(QStringLiteral("sleep"), {QStringLiteral("3600")});
    if (!m_program.waitForStarted())
        return QString();
    // Word 2 becomes the sleeper's number. Word 3, the start, drops by 1000 and is clamped at 0,
    // so 5300 becomes 4300.
    parts[2] = QString::number(m_program.processId());
    parts[3] = QString::number(qMax(0LL, parts.at(3).toLongLong() - 1000));
    return parts.join(QLatin1Char(' '));
}

bool writeTable(const QString& folder, int count, int tills, const QString& pidNamespace, qint64 start)
{
    for (int i = 0; i < count; ++i) {
        // With count 3 and tills 2, processes 100 and 101 are tills numbered 1 and 2 inside, and
        // 102 is in the machine's namespace.
        const int number = 100 + i;
        const bool till = i < tills;
        const QString entry = folder + QStringLiteral("/%1").arg(number);
        // ns/pid is a symbolic link whose target text names the namespace, as the kernel shows it.
        if (!QDir().mkpath(entry + QStringLiteral("/ns")) ||
            !QFile::link(QStringLiteral("pid:[%1]").arg(till ? pidNamespace : QStringLiteral("4026531836")),
                         entry + QStringLiteral("/ns/pid")))
            return false;
        QFile status(entry + QStringLiteral("/status"));
        QFile stat(entry + QStringLiteral("/stat"));
        // NSpid lists the outer number and, for a till, its number inside after a tab.
        const QString inner = till ? QStringLiteral("\t%1").arg(i + 1) : QString();
        // In stat, the command name holds spaces and parentheses, and the start lands in field 22.
        if (!status.open(QIODevice::WriteOnly) ||
            status.write(QStringLiteral("Name:\tkelvarin\nNSpid:\t%1%2\n").arg(number).arg(inner).toLatin1()) < 0 ||
            !stat.open(QIODevice::WriteOnly) ||
            stat.write(QStringLiteral("%1 (Kelvarin (till)) S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 %2 0 0\n")
                           .arg(number)
                           .arg(start)
                           .toLatin1()) < 0)
            return false;
    }
    return true;
}

bool kill(QProcess* process)
{
    qint64 pid = process->processId();
    for (;;) {
        // Follows the first listed child at each level until a process has none. That innermost
        // process gets SIGKILL.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        const QByteArray first =
            children.open(QIODevice::ReadOnly) ? children.readAll().simplified().split(' ').value(0) : QByteArray();
        if (first.isEmpty())
            break;
        pid = first.toLongLong();
    }
    // Gives false for a pid of 0 or less, a failed kill, or an outer process that does not finish
    // within 60 s.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0 && process->waitForFinished(60000);
}

} // namespace Sandbox
