#include "core/SessionLock.h"

#include "core/DbConnection.h"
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
#include <QSqlQuery>
#include <QThread>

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

QString keyOf(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(db.hostName())
        .arg(db.port())
        .arg(db.databaseName())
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

QString filePath(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    return db.databaseName() + QStringLiteral(".lock-%1-%2").arg(int(kind)).arg(number);
}

// Why the lock file at `path` could not be taken, when that is not because another program holds it:
// QLockFile tells only an error code, and the same taken by hand gives the system's words. Empty when
// the file is another program's lock, or the cause has gone meanwhile (it is tried again).
QString fileFault(const QLockFile& lock, const QString& path)
{
    QFile probe(path);
    QString reason;
    if (lock.error() == QLockFile::LockFailedError) {
        // Something stands at the path: a lock another program holds, or what no lock file can be (a
        // folder, a file this user may not read).
        qint64 pid = 0;
        QString host, program;
        if (lock.getLockInfo(&pid, &host, &program) || !probe.exists())
            return QString();
        if (!probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            reason = probe.errorString();
    } else if (lock.error() != QLockFile::NoError) {
        // A file made meanwhile is another program's lock.
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            probe.remove();
        else if (!probe.exists())
            reason = probe.errorString();
    }
    if (reason.isEmpty())
        return QString();
    return QCoreApplication::translate("SessionLock", "The lock file %1 could not be made: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Whether the lock file `lock` stands for is stale though it names no program: a file (not what no
// lock file can be) that is empty or garbled, as one is whose program stopped between making it and
// writing into it, and was made longer ago than a lock being made takes. File times are the system's,
// so the system's clock measures the age; a time far ahead of it (a clock set back) is as old.
bool unnamedAndOld(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, program;
    if (lock.getLockInfo(&pid, &host, &program))
        return false;
    const QFileInfo file(lock.fileName());
    if (!file.isFile())
        return false;
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTimeUtc());
    return qAbs(age) > qint64(SessionLock::kUnnamedStaleSeconds) * 1000;
}

// Takes the lock file `lock` if no running program holds it: QLockFile itself takes over the file of a
// program that has stopped, and this also one that names no program and is old (see unnamedAndOld).
// Such a file goes only while no program has it open and locked, so a program that still holds its
// lock keeps it whatever its file says.
bool takeFile(QLockFile& lock)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !unnamedAndOld(lock))
        return false;
    // Two takers never both remove a file: the second finds the first's new lock, which names it.
    QLockFile removal(lock.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0) || !unnamedAndOld(lock))
        return false;
    lock.removeStaleLockFile();
    return lock.tryLock(0);
}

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
        if (!m_file) {
            m_file = std::make_unique<QLockFile>(filePath(m_db, m_kind, m_number));
            // Never stale by age alone: only a lock whose program has stopped is, or an old one that
            // names no program (takeFile).
            m_file->setStaleLockTime(0);
        }
        taken = takeFile(*m_file);
        if (!taken)
            m_failure = fileFault(*m_file, m_file->fileName());
        break;
    }
    }
    if (!taken)
        return false;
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
            m_file->unlock();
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
    if (!isLocked())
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
        return m_file && m_file->isLocked();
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
        QLockFile file(filePath(db, kind, number));
        file.setStaleLockTime(0);
        if (takeFile(file)) {
            file.unlock();
            return false;
        }
        return true;
    }
    }
}

void SessionLock::removeStale(const QSqlDatabase& db)
{
    if (DbConnection::family(db) != DbFamily::Sqlite)
        return;
    const QFileInfo database(db.databaseName());
    const QString prefix = database.fileName() + QStringLiteral(".lock-");
    const QDir folder = database.absoluteDir();
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // <database>.lock-<kind>-<number>, nothing else (QLockFile's own ".rmlock" files among them).
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        bool kindRead = false;
        bool numberRead = false;
        const int kind = parts.value(0).toInt(&kindRead);
        const qint64 number = parts.value(1).toLongLong(&numberRead);
        if (parts.size() != 2 || !kindRead || !numberRead || (kind != int(Kind::DayEnd) && kind != int(Kind::Receipt)))
            continue;
        // Asking takes over a stale lock and gives it up, which removes its file; a held one stays.
        isHeld(db, Kind(kind), number);
    }
}
