#include "core/TillProcess.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

std::function<QString()>& machineFn()
{
    static std::function<QString()> fn;
    return fn;
}

std::function<QString()>& bootFn()
{
    static std::function<QString()> fn;
    return fn;
}

QString& processTable()
{
    static QString folder;
    return folder;
}

// A fact the system does not give is written "-": it then matches nothing but another "-".
QString fact(const QByteArray& value)
{
    const QString text = QString::fromLatin1(value).trimmed();
    return text.isEmpty() || text.contains(QLatin1Char(' ')) ? QStringLiteral("-") : text;
}

QString machine()
{
    return machineFn() ? fact(machineFn()().toLatin1()) : fact(QSysInfo::machineUniqueId());
}

QString boot()
{
    return bootFn() ? fact(bootFn()().toLatin1()) : fact(QSysInfo::bootUniqueId());
}

// When process `pid` started, in the system's ticks since the boot, from its line in the process table;
// nothing when the table does not show it (no such process, or one the system hides from this account).
// A process that has ended and waits only for its parent to collect it (`ended`) runs no more.
std::optional<qulonglong> startOf(qint64 pid, const QString& table, bool* ended = nullptr)
{
    QFile stat((table.isEmpty() ? QStringLiteral("/proc") : table) + QLatin1Char('/') + QString::number(pid) +
               QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    // The program's name, in brackets, may hold blanks and brackets of its own: the fields after it count
    // from its last closing bracket. The start is the 22nd field, the 20th after the name.
    const int name = line.lastIndexOf(')');
    if (name < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(name + 1).simplified().split(' ');
    if (ended)
        *ended = fields.value(0) == "Z" || fields.value(0) == "X";
    bool read = false;
    const qulonglong start = fields.value(19).toULongLong(&read);
    return read ? std::optional<qulonglong>(start) : std::nullopt;
}

// Whether a process numbered `pid` runs, whoever's it is: a signal of none asks, and the system answers
// "no permission" only for a process that exists (whatever the process table shows this account).
bool exists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString ownStart()
{
    static const QString start = [] {
        const std::optional<qulonglong> mine = startOf(::getpid(), QString());
        return mine ? QString::number(*mine) : QStringLiteral("-");
    }();
    return start;
}

} // namespace

namespace TillProcess {

QString self()
{
    return QStringLiteral("%1 %2 %3 %4").arg(machine(), boot()).arg(::getpid()).arg(ownStart()).left(255);
}

State state(const QString& identity)
{
    const QStringList parts = identity.split(QLatin1Char(' '));
    bool pidRead = false;
    const qint64 pid = parts.value(2).toLongLong(&pidRead);
    if (parts.size() != 4 || !pidRead || pid <= 0 || pid > 0x7fffffff)
        return State::Unknown;
    const QString hisMachine = parts.at(0);
    if (hisMachine != machine())
        return State::Elsewhere;
    // Without the machine's identity, a boot of another identity may as well be another machine's.
    if (parts.at(1) != boot())
        return hisMachine == QLatin1String("-") ? State::Elsewhere : State::Stopped;
    const QString start = parts.at(3);
    if (pid == ::getpid() && start == ownStart())
        return State::Self;
    if (!exists(pid))
        return State::Stopped;
    bool ended = false;
    const std::optional<qulonglong> started = startOf(pid, processTable(), &ended);
    // A process the system hides from this account may be the till: it is left to run.
    if (!started)
        return State::Runs;
    return QString::number(*started) == start && !ended ? State::Runs : State::Stopped;
}

void setMachine(std::function<QString()> fn)
{
    machineFn() = std::move(fn);
}

void setBoot(std::function<QString()> fn)
{
    bootFn() = std::move(fn);
}

void setProcessTable(const QString& folder)
{
    processTable() = folder;
}

} // namespace TillProcess
