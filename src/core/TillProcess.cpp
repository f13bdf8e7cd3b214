#include "core/TillProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <optional>

#include <dirent.h>
#include <unistd.h>

namespace {

// The system's own namespaces, the ones every process of the machine descends from: their numbers are
// fixed by the kernel.
const QString kInitialPidNamespace = QStringLiteral("4026531836");
const QString kInitialUserNamespace = QStringLiteral("4026531837");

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

QString table()
{
    return processTable().isEmpty() ? QStringLiteral("/proc") : processTable();
}

// A fact the system does not give is written "-": it then matches nothing but another "-".
QString fact(const QByteArray& value)
{
    const QString text = QString::fromLatin1(value).trimmed();
    return text.isEmpty() || text.contains(QLatin1Char(' ')) ? QStringLiteral("-") : text;
}

// What a look reads once for all the identities it judges, read again at the next.
struct LookFacts {
    bool open = false;
    QString machine;
    QString boot;
    int tableIsOwn = -1;
};

LookFacts& lookFacts()
{
    static LookFacts facts;
    return facts;
}

// `value` as read once within a look (`kept` holds it), or as read now outside one.
template <typename T, typename Read>
T keptInLook(T& kept, const T& unread, Read read)
{
    if (!lookFacts().open)
        return read();
    if (kept == unread)
        kept = read();
    return kept;
}

QString machine()
{
    return keptInLook(lookFacts().machine, QString(), [] {
        return machineFn() ? fact(machineFn()().toLatin1()) : fact(QSysInfo::machineUniqueId());
    });
}

QString boot()
{
    return keptInLook(lookFacts().boot, QString(), [] {
        return bootFn() ? fact(bootFn()().toLatin1()) : fact(QSysInfo::bootUniqueId());
    });
}

// What a process's line in the process table says of it: when it started, in the system's ticks since
// the boot as this program's clock reads them, and whether it has ended and waits only for its parent to
// collect it (it runs no more). Nothing when the table does not show it (no such process, or one the
// system hides from this account).
struct Line {
    qint64 start = 0;
    bool ended = false;
};

std::optional<Line> lineAt(const QString& path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    // The program's name, in brackets, may hold blanks and brackets of its own: the fields after it count
    // from its last closing bracket. The start is the 22nd field, the 20th after the name.
    const int name = line.lastIndexOf(')');
    if (name < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(name + 1).simplified().split(' ');
    bool read = false;
    Line seen;
    seen.start = fields.value(19).toLongLong(&read);
    seen.ended = fields.value(0) == "Z" || fields.value(0) == "X";
    return read ? std::optional<Line>(seen) : std::nullopt;
}

std::optional<Line> lineOf(const QString& entry)
{
    return lineAt(table() + QLatin1Char('/') + entry + QStringLiteral("/stat"));
}

// The number of the namespace that the link at `path` ("/proc/<process>/ns/pid") names; empty when the
// system does not show it to this program.
QString namespaceAt(const QString& path)
{
    const QString name = QFileInfo(QFile::symLinkTarget(path)).fileName(); // "pid:[4026531836]"
    const int open = name.indexOf(QLatin1Char('['));
    if (open < 0 || !name.endsWith(QLatin1Char(']')))
        return QString();
    return name.mid(open + 1, name.size() - open - 2);
}

// How far this program's clock of the time since the boot is set ahead of the machine's (a time
// namespace's boot-time offset), in the system's ticks. Every start this program reads in the process
// table is read on its own clock.
qint64 bootOffset()
{
    static const qint64 offset = [] {
        QFile offsets(QStringLiteral("/proc/self/timens_offsets"));
        if (!offsets.open(QIODevice::ReadOnly))
            return qint64(0); // no time namespaces on this system
        const qint64 hz = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
        for (const QByteArray& line : offsets.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 3 && (fields.at(0) == "boottime" || fields.at(0) == "7"))
                return fields.at(1).toLongLong() * hz + fields.at(2).toLongLong() * hz / 1000000000;
        }
        return qint64(0);
    }();
    return offset;
}

// Two starts on the machine's clock: each side's offset is turned into whole ticks apart from the start,
// so one tick apart is the same start.
bool sameStart(qint64 a, qint64 b)
{
    return qAbs(a - b) <= 1;
}

// This program's own facts, as the system gives them to it (never through its number, which a process
// table of another namespace may give to another process).
struct Own {
    QString start = QStringLiteral("-");       // on the machine's clock
    QString startAsRead = QStringLiteral("-"); // on this program's
    QString pidNamespace = QStringLiteral("-");
    QString userNamespace = QStringLiteral("-");
    QString account = QStringLiteral("-"); // as the machine counts it
};

// The account `uid` of this program's user namespace as the namespace above it counts it, from the
// namespace's map ("<first inside> <first outside> <how many>" a line); "-" where the map does not say.
// The system's own namespace maps every account to itself; a sandbox's maps to the account that started
// it, which is the machine's own count where the sandbox was started outside any other.
QString accountOutside(uid_t uid)
{
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    for (const QByteArray& line : map.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool read[3] = {false, false, false};
        const quint64 inside = fields.value(0).toULongLong(&read[0]);
        const quint64 outside = fields.value(1).toULongLong(&read[1]);
        const quint64 count = fields.value(2).toULongLong(&read[2]);
        if (fields.size() == 3 && read[0] && read[1] && read[2] && uid >= inside && uid - inside < count)
            return QString::number(outside + (uid - inside));
    }
    return QStringLiteral("-");
}

const Own& own()
{
    static const Own facts = [] {
        Own o;
        if (const std::optional<Line> line = lineAt(QStringLiteral("/proc/self/stat"))) {
            o.start = QString::number(line->start - bootOffset());
            o.startAsRead = QString::number(line->start);
        }
        const auto named = [](const QString& kind) {
            const QString number = namespaceAt(QStringLiteral("/proc/self/ns/") + kind);
            return number.isEmpty() ? QStringLiteral("-") : number;
        };
        o.pidNamespace = named(QStringLiteral("pid"));
        o.userNamespace = named(QStringLiteral("user"));
        o.account = accountOutside(::getuid());
        return o;
    }();
    return facts;
}

// Whether the till's `account` (as the machine counts it) in `userNamespace` is this program's, looking
// from the machine's user namespace or from the till's own (a program in a user namespace of its own sees
// no other namespace's processes).
bool isOwnAccount(const QString& account, const QString& userNamespace)
{
    const Own& o = own();
    return account != QLatin1String("-") && account == o.account &&
           (o.userNamespace == kInitialUserNamespace ||
            (userNamespace != QLatin1String("-") && userNamespace == o.userNamespace));
}

// Whether this program is the machine's administrator, to whom every account's processes show.
bool seesEveryAccount()
{
    return ::geteuid() == 0 && own().userNamespace == kInitialUserNamespace;
}

// Whether the process table this program reads numbers processes as its own namespace does.
bool tableIsOwn()
{
    return keptInLook(lookFacts().tableIsOwn, -1, [] {
               return int(QFileInfo(QFile::symLinkTarget(table() + QStringLiteral("/self"))).fileName() ==
                          QString::number(::getpid()));
           }) == 1;
}

// A process numbered `pid` in this program's namespace exists, whoever's it is: a signal of none asks,
// and the system answers "no permission" only for a process that exists (whatever the table shows).
enum class Number { None, Ours, Another };
Number numberIn(qint64 pid)
{
    if (::kill(pid_t(pid), 0) == 0)
        return Number::Ours;
    return errno == EPERM ? Number::Another : Number::None;
}

qint64& readCount()
{
    static qint64 count = 0;
    return count;
}

// The machine's clock since the boot now, in the system's ticks (as a start in an identity reads).
qint64 machineNow()
{
    timespec now = {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const qint64 hz = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
    return qint64(now.tv_sec) * hz + qint64(now.tv_nsec) * hz / 1000000000 - bootOffset();
}

// One scan of the process table: each process's pid namespace, read from its entry's link alone, and of
// the entries in a namespace looked for, their number there and their line, read once when first needed.
class Scan
{
public:
    Scan()
        : m_taken(machineNow())
    {
        const QByteArray folder = QFile::encodeName(table());
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            ++readCount();
            const QByteArray path = folder + '/' + entry->d_name;
            char link[64] = {};
            const ssize_t size = ::readlink((path + "/ns/pid").constData(), link, sizeof link - 1);
            const QByteArray target = size > 0 ? QByteArray(link, int(size)) : QByteArray();
            // "pid:[4026531836]"
            if (target.startsWith("pid:[") && target.endsWith(']'))
                m_entries[QString::fromLatin1(target.mid(5, target.size() - 6))] << QString::fromLatin1(entry->d_name);
        }
        ::closedir(dir);
    }

    // Whether a program that started at `start` (on the machine's clock) ran when the scan was made.
    bool covers(qint64 start) const { return start + 2 < m_taken; }
    QStringList entries(const QString& pidNamespace) const { return m_entries.value(pidNamespace); }

    static constexpr qint64 kGone = -2;

    qint64 number(const QString& entry)
    {
        auto found = m_numbers.constFind(entry);
        if (found == m_numbers.constEnd())
            found = m_numbers.insert(entry, innermostNumber(entry));
        return *found;
    }
    std::optional<Line> line(const QString& entry)
    {
        auto found = m_lines.constFind(entry);
        if (found == m_lines.constEnd())
            found = m_lines.insert(entry, lineOf(entry));
        return *found;
    }

private:
    // A process's number in its own namespace: the last of the "NSpid:" line of its status; kGone when
    // the process has ended since the scan, -1 when the system does not say it.
    static qint64 innermostNumber(const QString& entry)
    {
        const QString folder = table() + QLatin1Char('/') + entry;
        QFile status(folder + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            return QFileInfo::exists(folder) ? -1 : kGone;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("NSpid:")) {
                const QList<QByteArray> numbers = line.mid(6).simplified().split(' ');
                bool read = false;
                const qint64 number = numbers.last().toLongLong(&read);
                return read ? number : -1;
            }
        }
        return -1;
    }

    qint64 m_taken;
    QHash<QString, QStringList> m_entries; // by pid namespace
    QHash<QString, qint64> m_numbers;
    QHash<QString, std::optional<Line>> m_lines;
};

// The look that lives now, and its scan once made.
struct CurrentLook {
    bool open = false;
    std::unique_ptr<Scan> scan;
};

CurrentLook& currentLook()
{
    static CurrentLook look;
    return look;
}

// A scan that shows the program started at `start`: the look's while it does, else a new one (kept by the
// look, when one lives, for the identities after).
Scan& scanFor(qint64 start, std::unique_ptr<Scan>& own)
{
    CurrentLook& look = currentLook();
    if (!look.open) {
        own = std::make_unique<Scan>();
        return *own;
    }
    if (!look.scan || !look.scan->covers(start))
        look.scan = std::make_unique<Scan>();
    return *look.scan;
}

// An identity an earlier version wrote: number and start as the till's own namespaces gave them.
TillProcess::State earlierState(qint64 pid, const QString& start)
{
    using S = TillProcess::State;
    if (pid == ::getpid() && start == own().startAsRead)
        return S::Self;
    if (numberIn(pid) == Number::None)
        return S::Stopped;
    const std::optional<Line> line = lineOf(QString::number(pid));
    // A process the system hides from this account may be the till.
    if (!line)
        return S::CannotTell;
    return QString::number(line->start) == start && !line->ended ? S::Runs : S::Stopped;
}

} // namespace

namespace TillProcess {

QString self()
{
    const Own& o = own();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(machine(), boot())
        .arg(::getpid())
        .arg(o.start, o.pidNamespace, o.account, o.userNamespace)
        .left(255);
}

State state(const QString& identity)
{
    const QStringList parts = identity.split(QLatin1Char(' '));
    bool pidRead = false;
    const qint64 pid = parts.value(2).toLongLong(&pidRead);
    if ((parts.size() != 4 && parts.size() != 7) || !pidRead || pid <= 0 || pid > 0x7fffffff)
        return State::Unknown;
    const QString hisMachine = parts.at(0);
    if (hisMachine != machine())
        return State::Elsewhere;
    // Without the machine's identity, a boot of another identity may as well be another machine's.
    if (parts.at(1) != boot())
        return hisMachine == QLatin1String("-") ? State::Elsewhere : State::Stopped;
    if (parts.size() == 4)
        return earlierState(pid, parts.at(3));

    bool startRead = false;
    const qint64 start = parts.at(3).toLongLong(&startRead);
    const QString& pidNamespace = parts.at(4);
    const QString& userNamespace = parts.at(6);
    if (!startRead || pidNamespace == QLatin1String("-"))
        return State::Unknown;
    const Own& o = own();
    if (pidNamespace == o.pidNamespace && pid == ::getpid() && sameStart(start, o.start.toLongLong()))
        return State::Self;
    // Whether every process of the till's account shows itself to this program: it is of that account as
    // the machine counts it, looking from the machine's user namespace or from the till's own (a program
    // in a user namespace of its own sees no other namespace's processes), or the machine's administrator.
    // The user namespace in the identity is what still tells the two apart: a sandbox's program may go by
    // the machine's count of its account and yet see nothing outside its sandbox.
    const bool ownAccount = isOwnAccount(parts.at(5), userNamespace);
    const bool seesAll = seesEveryAccount();
    const bool seesAccount = ownAccount || seesAll;
    const auto matches = [&](const Line& line) {
        return sameStart(line.start - bootOffset(), start) && !line.ended ? State::Runs : State::Stopped;
    };

    if (pidNamespace == o.pidNamespace && tableIsOwn()) {
        const Number number = numberIn(pid);
        if (number == Number::None)
            return State::Stopped;
        // Another account's process under the till's number is not the till of this account.
        if (number == Number::Another && ownAccount)
            return State::Stopped;
        const std::optional<Line> line = lineOf(QString::number(pid));
        if (!line)
            return seesAccount ? State::Stopped : State::CannotTell;
        return matches(*line);
    }

    // The till runs in another namespace (or this program reads another namespace's table): it shows in
    // this table only where its namespace descends from the table's, under another number there.
    std::unique_ptr<Scan> ownScan;
    Scan& scan = scanFor(start, ownScan);
    const QStringList entries = scan.entries(pidNamespace);
    bool numbersUnsaid = false;
    for (const QString& entry : entries) {
        // One that has ended meanwhile runs no more, whoever it was.
        const qint64 number = scan.number(entry);
        numbersUnsaid = numbersUnsaid || (number < 0 && number != Scan::kGone);
        if (number != pid)
            continue;
        const std::optional<Line> line = scan.line(entry);
        if (!line)
            return State::CannotTell;
        return matches(*line);
    }
    // Not there. Stopped only where the till would show if it ran: the table shows its namespace (or
    // shows every namespace of the machine), and every process of the till's account, each with its
    // namespace.
    const bool seesEveryNamespace = o.pidNamespace == kInitialPidNamespace && tableIsOwn();
    return seesAccount && !numbersUnsaid && (!entries.isEmpty() || seesEveryNamespace)
               ? State::Stopped
               : State::CannotTell;
}

Blindness blindness(const QString& identity)
{
    const QStringList parts = identity.split(QLatin1Char(' '));
    if (own().pidNamespace != kInitialPidNamespace || !tableIsOwn())
        return Blindness::OwnTable;
    if (!seesEveryAccount() && !(parts.size() == 7 && isOwnAccount(parts.at(5), parts.at(6))))
        return Blindness::OtherAccount;
    return Blindness::Unsaid;
}

Look::Look()
{
    currentLook().open = true;
    lookFacts().open = true;
}

Look::~Look()
{
    currentLook() = CurrentLook();
    lookFacts() = LookFacts();
}

qint64 entriesRead()
{
    return readCount();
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
