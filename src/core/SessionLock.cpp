#include "core/SessionLock.h"

#include "core/DbConnection.h"
#include "core/ShopFile.h"
#include "core/SqlDialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

// The locks this program holds, by key, with the connection and its session each was taken on: the
// servers would give them again to the same session. One whose session has ended is forgotten.
QMutex registryMutex;
struct Taken {
    QString connection;
    quint64 session = 0;
};
QHash<QString, Taken>& registry()
{
    static QHash<QString, Taken> held;
    return held;
}

// Whether this program holds the lock `key` on a session that has not ended. Call with registryMutex
// held.
bool heldHere(const QString& key)
{
    const auto found = registry().constFind(key);
    if (found == registry().constEnd())
        return false;
    if (found->session == DbConnection::session(found->connection))
        return true;
    registry().erase(found);
    return false;
}

// The SQLite database's own file, by whatever name the connection opened it: SQLite keeps one "-wal"
// for it whatever name a program opens it by, and its locks are one set too, beside that file (where
// programs that name the file itself, earlier versions of this one among them, look for them).
QString sqliteFile(const QSqlDatabase& db)
{
    return ShopFile::realPath(db.databaseName());
}

QString keyOf(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(db.hostName())
        .arg(db.port())
        .arg(DbConnection::family(db) == DbFamily::Sqlite ? sqliteFile(db) : db.databaseName())
        .arg(int(kind))
        .arg(number);
}

// A MariaDB user lock is the server's, not the database's: its name carries the database's (at most
// 64 characters in all).
QString serverName(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    const QString suffix = QStringLiteral(".kelvarin.%1.%2").arg(int(kind)).arg(number);
    QString database = db.databaseName();
    if (database.size() + suffix.size() > 64)
        database = QString::fromLatin1(
            QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex());
    return database + suffix;
}

QString sqliteLockPath(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    return sqliteFile(db) + QStringLiteral(".lock-%1-%2").arg(int(kind)).arg(number);
}

// Where the programs of this machine keep their lock files for a database on a server: one folder for
// every program here, whatever its user, home or environment, so that one program sees another's.
const char kMachineFolder[] = "/tmp/kelvarin-locks";

QString& machineFolderOverride()
{
    static QString folder;
    return folder;
}

QString machineFolder()
{
    return machineFolderOverride().isEmpty() ? QString::fromLatin1(kMachineFolder) : machineFolderOverride();
}

// A server as the programs of this machine name it: the loopback by any of its names is one server, and
// a port left to the driver is the driver's.
QString serverOf(const QSqlDatabase& db)
{
    QString host = db.hostName().trimmed().toLower();
    if (host.isEmpty() || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"))
        host = QStringLiteral("localhost");
    int port = db.port();
    if (port <= 0)
        port = DbConnection::family(db) == DbFamily::MySql ? 3306 : 5432;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// The start of this machine's lock files for the database of `db` on its server: named by the server, its
// port and the database (hashed, so that any name makes a file name of its own).
QString machinePrefix(const QSqlDatabase& db)
{
    const QByteArray database = (QString::number(int(DbConnection::family(db))) + QLatin1Char('|') + serverOf(db) +
                                 QLatin1Char('|') + db.databaseName())
                                    .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(database, QCryptographicHash::Sha256).toHex().left(32)) +
           QStringLiteral(".lock-");
}

QString machineLockPath(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    return machineFolder() + QLatin1Char('/') + machinePrefix(db) + QStringLiteral("%1-%2").arg(int(kind)).arg(number);
}

// A receipt whose outcome is open belongs to the program that posted it for as long as that program
// runs: on the servers, a lock that ends with the database session cannot say so (the session may end
// while the program runs on), so the lock is held on the program's machine too.
bool onTheMachineToo(const QSqlDatabase& db, SessionLock::Kind kind)
{
    return kind == SessionLock::Kind::Receipt && DbConnection::family(db) != DbFamily::Sqlite;
}

// Makes this machine's lock folder where it is missing, open to every user as the system's own lock folders
// are (sticky: a user removes only the files it made); empty when it stands as a folder, else why not.
QString machineFolderFault()
{
    const QByteArray folder = QFile::encodeName(machineFolder());
    if (::mkdir(folder.constData(), 01777) == 0)
        ::chmod(folder.constData(), 01777); // the mask took some of it
    struct stat status = {};
    if (::lstat(folder.constData(), &status) != 0)
        return qt_error_string(errno);
    if (!S_ISDIR(status.st_mode))
        return qt_error_string(ENOTDIR);
    return QString();
}

std::function<void(SessionLock::MakingStep)>& makingPause()
{
    static std::function<void(SessionLock::MakingStep)> pause;
    return pause;
}

// Whether the file open as `fd` is the one at `path`, and not one removed from there meanwhile.
bool atPath(int fd, const QByteArray& path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The name of the program that runs as process `pid` (as the system tells it to its owner), empty when
// it cannot be told.
QString programName(qint64 pid)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0)
        return QString();
    QByteArray path(target, int(length));
    // A program whose file was replaced while it ran (an update) is still that program.
    static const QByteArray replaced(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return QFileInfo(QFile::decodeName(path)).fileName();
}

// What a lock file says of its program, in the words QLockFile writes and reads, so that every program
// that reads these files (this one's earlier versions among them) tells whose lock it is.
QByteArray ownWords()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           programName(QCoreApplication::applicationPid()).toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Whether the lock file at `path` was written on another boot of this machine: its machine id is this
// machine's (its host name, where it names no machine id) and its boot id is not this boot's. Files of
// earlier versions name neither (QLockFile wrote only the first three lines then), and a system that
// cannot tell its own ids tells nothing either.
bool writtenOnAnotherBoot(const QString& path, const QString& host)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const QByteArray machine = lines.value(3).trimmed();
    const QByteArray boot = lines.value(4).trimmed();
    const QByteArray thisMachine = QSysInfo::machineUniqueId().trimmed();
    const QByteArray thisBoot = QSysInfo::bootUniqueId().trimmed();
    if (boot.isEmpty() || thisBoot.isEmpty() || boot == thisBoot)
        return false;
    if (!machine.isEmpty() && !thisMachine.isEmpty())
        return machine == thisMachine;
    return host == QSysInfo::machineHostName();
}

// Whether the lock file at `path` names a program that has stopped: one of this machine that no process
// runs as now, the number it names being free or another program's, or one of an earlier boot of this
// machine, whatever process runs under its number now (a till started at boot may get the number its
// stopped self had).
bool namesStoppedProgram(const QString& path)
{
    qint64 pid = 0;
    QString host, program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program) || pid <= 0)
        return false;
    if (writtenOnAnotherBoot(path, host))
        return true;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return true;
    const QString running = programName(pid);
    return !running.isEmpty() && !program.isEmpty() && running != program;
}

// Whether the lock file at `path` is stale though it names no program: a file (not what no lock file can
// be) that is empty or garbled, as one is whose program stopped between making it and writing into it,
// and was made longer ago than a lock being made takes. File times are the system's, so the system's
// clock measures the age; a time far ahead of it (a clock set back) is as old.
bool unnamedAndOld(const QString& path)
{
    qint64 pid = 0;
    QString host, program;
    if (QLockFile(path).getLockInfo(&pid, &host, &program))
        return false;
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTimeUtc());
    return qAbs(age) > qint64(SessionLock::kUnnamedStaleSeconds) * 1000;
}

// Why the lock file at `path` could not be made, as a sentence to show.
QString lockFileFault(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("SessionLock", "The lock file %1 could not be made: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool stale(const QString& path)
{
    return namesStoppedProgram(path) || unnamedAndOld(path);
}

// Removes the lock file at `path` when it is stale, unless a program holds the system's lock on it: such
// a program runs, whatever its file says. The system's lock is held while the file goes, so that its
// maker, should it lock the file after all, finds it no longer at its path (SessionLock::File).
// True when the file has gone.
bool removeStaleFile(const QString& path)
{
    if (!stale(path))
        return false;
    // Two takers never both remove a file: the second finds the first's new lock, which names it.
    QLockFile removal(path + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool removed =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && atPath(fd, name) && stale(path) && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

// An SQLite lock file, made as QLockFile makes one (so that earlier versions of this program read and
// respect it), but held only by the program whose file stands at the path: a taker may remove a file that
// names no program and is old while its maker is stopped between making and locking it, and that maker
// must not take the removed file for its lock.
class SessionLock::File
{
public:
    explicit File(QString path)
        : m_path(std::move(path))
        , m_name(QFile::encodeName(m_path))
    {
    }
    ~File() { release(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Takes the lock if no running program holds it, taking over a stale file. On failure, failure()
    // says why when it is not that another program holds it.
    bool take()
    {
        m_failure.clear();
        if (held())
            return true;
        release(); // a file removed from its path meanwhile is nobody's lock
        for (int round = 0; round < 2; ++round) {
            const int fd = ::open(m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return made(fd);
            const int error = errno;
            if (error != EEXIST) {
                m_failure = fault(qt_error_string(error));
                return false;
            }
            if (round > 0 || !removeStaleFile(m_path))
                break;
        }
        m_failure = standing();
        return false;
    }

    void release()
    {
        if (m_fd < 0)
            return;
        // Removed while still locked: nobody removes a locked file, so it is this one's.
        if (atPath(m_fd, m_name))
            ::unlink(m_name.constData());
        ::close(m_fd);
        m_fd = -1;
    }

    bool held() const { return m_fd >= 0 && atPath(m_fd, m_name); }

    QString failure() const { return m_failure; }

private:
    bool made(int fd)
    {
        pause(MakingStep::Made);
        // A taker that locked the file meanwhile is removing it; one that did so and has ended has
        // removed it, and another file may stand at the path: either way the lock is not this program's.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !atPath(fd, m_name)) {
            ::close(fd);
            return false;
        }
        pause(MakingStep::Locked);
        const QByteArray words = ownWords();
        qint64 written = 0;
        while (written < words.size()) {
            const ssize_t n = ::write(fd, words.constData() + written, size_t(words.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failure = fault(qt_error_string(n < 0 ? errno : ENOSPC));
                ::unlink(m_name.constData());
                ::close(fd);
                return false;
            }
            written += n;
        }
        ::fdatasync(fd);
        m_fd = fd;
        return true;
    }

    // A copy runs, so that the pause may end itself.
    static void pause(MakingStep step)
    {
        const auto stop = makingPause();
        if (stop)
            stop(step);
    }

    // What stands at the path when it is no lock another program holds (a folder, a file this user may
    // not open): why the lock file cannot be made. Empty for another program's lock, or when the path
    // is free again (it is tried again).
    QString standing() const
    {
        qint64 pid = 0;
        QString host, program;
        QFile probe(m_path);
        if (QLockFile(m_path).getLockInfo(&pid, &host, &program) || !probe.exists() ||
            probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return QString();
        return fault(probe.errorString());
    }

    QString fault(const QString& reason) const { return lockFileFault(m_path, reason); }

    QString m_path;
    QByteArray m_name;
    int m_fd = -1;
    QString m_failure;
};

namespace {

Sql::Bindings advisoryKeys(SessionLock::Kind kind, qint64 number)
{
    return {{QStringLiteral("kind"), int(kind)}, {QStringLiteral("number"), int(number)}};
}

// The first value of a one-row statement (SQL NULL as a null value), or nothing when it failed.
std::optional<QVariant> firstValue(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values) || !q.next())
        return std::nullopt;
    return q.value(0);
}

} // namespace

SessionLock::SessionLock(const QSqlDatabase& db, Kind kind, qint64 number)
    : m_db(db)
    , m_kind(kind)
    , m_number(number)
    , m_key(keyOf(db, kind, number))
{
}

SessionLock::~SessionLock()
{
    unlock();
}

bool SessionLock::tryOnce()
{
    m_failure.clear();
    {
        QMutexLocker guard(&registryMutex);
        if (heldHere(m_key))
            return false;
    }
    const quint64 session = DbConnection::session(m_db);
    // This machine's lock file first: while the program that holds it runs, the lock is not taken here,
    // even where its session (and the server's lock with it) has ended. Kept when it was held already
    // (the lock taken again on a new session).
    bool madeNow = false;
    if (onTheMachineToo(m_db, m_kind)) {
        if (!m_machine)
            m_machine = std::make_unique<File>(machineLockPath(m_db, m_kind, m_number));
        madeNow = !m_machine->held();
        const QString folderFault = madeNow ? machineFolderFault() : QString();
        if (!folderFault.isEmpty()) {
            m_failure = lockFileFault(machineFolder(), folderFault);
            return false;
        }
        if (!m_machine->take()) {
            m_failure = m_machine->failure();
            return false;
        }
    }
    bool taken = false;
    switch (DbConnection::family(m_db)) {
    case DbFamily::MySql: {
        const auto got = firstValue(m_db, QStringLiteral("SELECT GET_LOCK(:name, 0)"),
                                        {{QStringLiteral("name"), serverName(m_db, m_kind, m_number)}});
        taken = got && !got->isNull() && got->toInt() == 1;
        break;
    }
    case DbFamily::PostgreSql: {
        const auto got = firstValue(
            m_db, QStringLiteral("SELECT pg_try_advisory_lock(CAST(:kind AS integer), CAST(:number AS integer))"),
            advisoryKeys(m_kind, m_number));
        taken = got && got->toBool();
        break;
    }
    default: {
        if (!m_file)
            m_file = std::make_unique<File>(sqliteLockPath(m_db, m_kind, m_number));
        taken = m_file->take();
        if (!taken)
            m_failure = m_file->failure();
        break;
    }
    }
    if (!taken) {
        if (madeNow)
            m_machine->release();
        return false;
    }
    QMutexLocker guard(&registryMutex);
    registry().insert(m_key, {m_db.connectionName(), session});
    m_session = session;
    m_locked = true;
    return true;
}

bool SessionLock::tryLock(int waitMs)
{
    if (isLocked())
        return true;
    m_locked = false; // taken on a session that has ended
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0;; ++attempt) {
        if (tryOnce())
            return true;
        // Held by this program: nothing it does can end while this one waits.
        const bool here = [this] {
            QMutexLocker guard(&registryMutex);
            return heldHere(m_key);
        }();
        if (here || !m_failure.isEmpty() || clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(ulong(qBound(qint64(1), qint64(waitMs) - clock.elapsed(), qint64(20))));
    }
}

void SessionLock::unlock()
{
    // This machine's lock file is this program's whatever became of its session: it goes last, once the
    // server's lock has gone.
    const auto machine = qScopeGuard([this] {
        if (m_machine)
            m_machine->release();
    });
    if (!m_locked)
        return;
    m_locked = false;
    // Taken on a session that has ended: the server let it go then, and the session open now may
    // hold it for another taker.
    if (m_session != DbConnection::session(m_db))
        return;
    switch (DbConnection::family(m_db)) {
    case DbFamily::MySql: {
        QSqlQuery q(m_db);
        Sql::exec(q, QStringLiteral("SELECT RELEASE_LOCK(:name)"),
                  {{QStringLiteral("name"), serverName(m_db, m_kind, m_number)}});
        break;
    }
    case DbFamily::PostgreSql: {
        QSqlQuery q(m_db);
        Sql::exec(q, QStringLiteral("SELECT pg_advisory_unlock(CAST(:kind AS integer), CAST(:number AS integer))"),
                  advisoryKeys(m_kind, m_number));
        break;
    }
    default:
        if (m_file)
            m_file->release();
        break;
    }
    QMutexLocker guard(&registryMutex);
    const auto found = registry().constFind(m_key);
    if (found != registry().constEnd() && found->session == m_session)
        registry().erase(found);
}

bool SessionLock::isLocked() const
{
    return m_locked && m_session == DbConnection::session(m_db);
}

bool SessionLock::stillHeld() const
{
    if (!isLocked() || (m_machine && !m_machine->held()))
        return false;
    switch (DbConnection::family(m_db)) {
    case DbFamily::MySql: {
        const auto mine = firstValue(m_db, QStringLiteral("SELECT IS_USED_LOCK(:name) = CONNECTION_ID()"),
                                     {{QStringLiteral("name"), serverName(m_db, m_kind, m_number)}});
        return mine && !mine->isNull() && mine->toInt() == 1;
    }
    case DbFamily::PostgreSql: {
        const auto mine = firstValue(
            m_db,
            QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype='advisory' AND granted AND "
                           "pid=pg_backend_pid() AND database=(SELECT oid FROM pg_database WHERE "
                           "datname=current_database()) AND classid=CAST(CAST(:kind AS integer) AS oid) AND "
                           "objid=CAST(CAST(:number AS integer) AS oid) AND objsubid=2"),
            advisoryKeys(m_kind, m_number));
        return mine && mine->toInt() > 0;
    }
    default:
        // The lock file is this process's for as long as it runs: no session of the database ends it.
        return m_file && m_file->held();
    }
}

bool SessionLock::isHeld(const QSqlDatabase& db, Kind kind, qint64 number)
{
    {
        QMutexLocker guard(&registryMutex);
        if (heldHere(keyOf(db, kind, number)))
            return true;
    }
    switch (DbConnection::family(db)) {
    case DbFamily::MySql: {
        const auto holder = firstValue(db, QStringLiteral("SELECT IS_USED_LOCK(:name)"),
                                           {{QStringLiteral("name"), serverName(db, kind, number)}});
        return !holder || !holder->isNull();
    }
    case DbFamily::PostgreSql: {
        const auto holders = firstValue(
            db,
            QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype='advisory' AND granted AND "
                           "database=(SELECT oid FROM pg_database WHERE datname=current_database()) AND "
                           "classid=CAST(CAST(:kind AS integer) AS oid) AND "
                           "objid=CAST(CAST(:number AS integer) AS oid) AND objsubid=2"),
            advisoryKeys(kind, number));
        return !holders || holders->toInt() > 0;
    }
    default: {
        // Asked by taking it for a moment: a lock file whose program has stopped, or an old one that
        // names no program, is taken over.
        File file(sqliteLockPath(db, kind, number));
        return !file.take();
    }
    }
}

QString SessionLock::machineFile(const QSqlDatabase& db, Kind kind, qint64 number)
{
    return onTheMachineToo(db, kind) ? machineLockPath(db, kind, number) : QString();
}

void SessionLock::removeStale(const QSqlDatabase& db)
{
    const bool server = DbConnection::family(db) != DbFamily::Sqlite;
    QString prefix = machinePrefix(db);
    QDir folder(machineFolder());
    if (!server) {
        const QFileInfo database(sqliteFile(db));
        prefix = database.fileName() + QStringLiteral(".lock-");
        folder = database.absoluteDir();
    }
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // <prefix><kind>-<number>, nothing else (QLockFile's own ".rmlock" files among them).
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        bool kindRead = false;
        bool numberRead = false;
        const int kind = parts.value(0).toInt(&kindRead);
        const qint64 number = parts.value(1).toLongLong(&numberRead);
        if (parts.size() != 2 || !kindRead || !numberRead || (kind != int(Kind::DayEnd) && kind != int(Kind::Receipt)))
            continue;
        // Taking over a stale lock and giving it up removes its file; a held one stays.
        if (server && onTheMachineToo(db, Kind(kind)))
            File(folder.filePath(name)).take();
        else if (!server)
            isHeld(db, Kind(kind), number);
    }
}

void SessionLock::setMachineFolder(const QString& folder)
{
    machineFolderOverride() = folder;
}

void SessionLock::setMakingPause(std::function<void(MakingStep)> pause)
{
    makingPause() = std::move(pause);
}
