/*
 * Time, waiting, exiting and the host name each go through a function-local static std::function.
 * An empty slot means the real system call is used. Each setter swaps in a replacement and returns
 * the previous one, so a test can put it back afterwards. Serial ports first check a hash of
 * overrides, keyed by the trimmed, upper-cased port name, before any fixed mapping applies.
 */
#include "core/Platform.h"

#include <QHash>
#include <QHostInfo>
#include <QSysInfo>
#include <QThread>

#include <cstdlib>

namespace Platform {

namespace {

std::function<QDateTime()>& clockFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}

std::function<void(int)>& sleeperFn()
{
    static std::function<void(int)> fn;
    return fn;
}

std::function<void(int)>& exitFn()
{
    static std::function<void(int)> fn;
    return fn;
}

std::function<QString()>& hostFn()
{
    static std::function<QString()> fn;
    return fn;
}

QHash<QString, QString>& deviceOverrides()
{
    static QHash<QString, QString> map;
    return map;
}

// The old function is moved out before the new one goes in, so the caller gets back whatever was
// installed, possibly an empty function.
template <typename F>
F swapIn(F& slot, F replacement)
{
    F previous = std::move(slot);
    slot = std::move(replacement);
    return previous;
}

} // namespace

QDateTime now()
{
    return clockFn() ? clockFn()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

std::function<QDateTime()> setClock(std::function<QDateTime()> clock)
{
    return swapIn(clockFn(), std::move(clock));
}

void sleepSeconds(int seconds)
{
    // An installed sleeper receives every value, zero and negative included; the real thread only
    // sleeps for a positive count.
    if (sleeperFn())
        sleeperFn()(seconds);
    else if (seconds > 0)
        QThread::sleep(static_cast<unsigned long>(seconds));
}

std::function<void(int)> setSleeper(std::function<void(int)> sleeper)
{
    return swapIn(sleeperFn(), std::move(sleeper));
}

void exit(int code)
{
    // With a handler the process keeps running, so control comes back to the caller.
    if (exitFn()) {
        exitFn()(code);
        return;
    }
    std::exit(code);
}

std::function<void(int)> setExitHandler(std::function<void(int)> handler)
{
    return swapIn(exitFn(), std::move(handler));
}

QString hostName()
{
    if (hostFn())
        return hostFn()();
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty())
        return QStringLiteral("unknown");
    // A local name is kept only if the resolver can look it up; a name that fails to resolve is
    // reported as "unknown" like an empty one.
    const QHostInfo info = QHostInfo::fromName(name);
    return info.error() == QHostInfo::NoError ? name : QStringLiteral("unknown");
}

QString machineMark(const QString& host)
{
    if (host != QLatin1String("unknown"))
        return host;
    // The identity the system keeps for the machine; without one, the name it gives itself.
    QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName();
    // For host "unknown" and a machine id "abc", the mark is "unknown abc". When neither the id
    // nor the system host name is known, it stays plain "unknown".
    return machine.isEmpty() ? host : host + QLatin1Char(' ') + machine;
}

std::function<QString()> setHostNameLookup(std::function<QString()> lookup)
{
    return swapIn(hostFn(), std::move(lookup));
}

QString serialDevice(const QString& portName)
{
    const QString name = portName.trimmed();
    // Upper-cased keys make " com1" and "COM1" one entry. An override wins even over a path and
    // over the test variable below.
    const auto it = deviceOverrides().constFind(name.toUpper());
    if (it != deviceOverrides().constEnd())
        return it.value();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // Tests never reach the machine's own serial devices (the first is often its console).
    static const bool noRealDevices = qEnvironmentVariableIsSet("KELVARIN_TEST_NO_SERIAL");
    // Being a static, the variable is read once, at the first lookup that gets this far; later
    // changes to the environment are not seen.
    if (noRealDevices)
        return QString();
    if (name.compare(QLatin1String("COM1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS0");
    if (name.compare(QLatin1String("COM2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS1");
    return QString();
}

void setSerialDevice(const QString& portName, const QString& device)
{
    if (device.isEmpty())
        deviceOverrides().remove(portName.trimmed().toUpper());
    else
        deviceOverrides().insert(portName.trimmed().toUpper(), device);
}

} // namespace Platform
