#include "core/SessionLock.h"

#include "core/DbConnection.h"
#include "core/LockFile.h"
#include "core/ShopFile.h"
#include "core/SqlDialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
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

// The receipts' locks on the servers that lock objects of this program have taken and not given up, by
// key, whatever became of the sessions they were taken on. Call with registryMutex held.
QHash<QString, const SessionLock*>& claims()
{
    static QHash<QString, const SessionLock*> taken;
    return taken;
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
        database = QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex());
    return database + suffix;
}

// An SQLite database's lock file for `kind` and `number`, beside the database's own file.
std::unique_ptr<LockFile> sqliteLockFile(const QSqlDatabase& db, SessionLock::Kind kind, qint64 number)
{
    const QFileInfo database(sqliteFile(db));
    return std::make_unique<LockFile>(database.absolutePath(),
                                      database.fileName() + QStringLiteral(".lock-%1-%2").arg(int(kind)).arg(number));
}

// A receipt whose outcome is open belongs to the program that posted it for as long as that program
// runs: on the servers, a lock that ends with the database session cannot say so (the session may end
// while the program runs on), so this program keeps it from its other windows until it is given up.
bool claimedUntilUnlocked(const QSqlDatabase& db, SessionLock::Kind kind)
{
    return kind == SessionLock::Kind::Receipt && DbConnection::family(db) != DbFamily::Sqlite;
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
    m_holder.clear();
    const bool claimed = claimedUntilUnlocked(m_db, m_kind);
    if (heldHereByAnother()) {
        m_holder = QCoreApplication::translate("SessionLock", "It is held by another window of this program.");
        return false;
    }
    const quint64 session = DbConnection::session(m_db);
    bool taken = false;
    switch (DbConnection::family(m_db)) {
    case DbFamily::MySql: {
        const auto got = firstValue(m_db, QStringLiteral("SELECT GET_LOCK(:name, 0)"),
                                    {{QStringLiteral("name"), serverName(m_db, m_kind, m_number)}});
        taken = got && !got->isNull() && got->toInt() == 1;
        if (got && !taken)
            m_holder = QCoreApplication::translate("SessionLock", "It is held by another station.");
        break;
    }
    case DbFamily::PostgreSql: {
        const auto got = firstValue(
            m_db, QStringLiteral("SELECT pg_try_advisory_lock(CAST(:kind AS integer), CAST(:number AS integer))"),
            advisoryKeys(m_kind, m_number));
        taken = got && got->toBool();
        if (got && !taken)
            m_holder = QCoreApplication::translate("SessionLock", "It is held by another station.");
        break;
    }
    default: {
        if (!m_file)
            m_file = sqliteLockFile(m_db, m_kind, m_number);
        taken = m_file->take();
        if (!taken) {
            m_failure = m_file->failure();
            m_holder = m_file->holder();
        }
        break;
    }
    }
    if (!taken)
        return false;
    QMutexLocker guard(&registryMutex);
    registry().insert(m_key, {m_db.connectionName(), session});
    if (claimed) {
        claims().insert(m_key, this);
        m_claimed = true;
    }
    m_session = session;
    m_locked = true;
    return true;
}

bool SessionLock::heldHereByAnother() const
{
    QMutexLocker guard(&registryMutex);
    if (heldHere(m_key))
        return true;
    const auto claim = claims().constFind(m_key);
    return claim != claims().constEnd() && *claim != this;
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
        if (heldHereByAnother() || !m_failure.isEmpty() || clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(ulong(qBound(qint64(1), qint64(waitMs) - clock.elapsed(), qint64(20))));
    }
}

void SessionLock::unlock()
{
    // The claim is this program's whatever became of its session: it goes last, once the server's lock
    // has gone.
    const auto claim = qScopeGuard([this] {
        if (!m_claimed)
            return;
        m_claimed = false;
        QMutexLocker guard(&registryMutex);
        const auto found = claims().constFind(m_key);
        if (found != claims().constEnd() && *found == this)
            claims().erase(found);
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
    if (!isLocked())
        return false;
    switch (DbConnection::family(m_db)) {
    case DbFamily::MySql: {
        const auto mine = firstValue(m_db, QStringLiteral("SELECT IS_USED_LOCK(:name) = CONNECTION_ID()"),
                                     {{QStringLiteral("name"), serverName(m_db, m_kind, m_number)}});
        return mine && !mine->isNull() && mine->toInt() == 1;
    }
    case DbFamily::PostgreSql: {
        const auto mine =
            firstValue(m_db,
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
        const auto holders =
            firstValue(db,
                       QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype='advisory' AND granted AND "
                                      "database=(SELECT oid FROM pg_database WHERE datname=current_database()) AND "
                                      "classid=CAST(CAST(:kind AS integer) AS oid) AND "
                                      "objid=CAST(CAST(:number AS integer) AS oid) AND objsubid=2"),
                       advisoryKeys(kind, number));
        return !holders || holders->toInt() > 0;
    }
    default:
        // Asked by taking it for a moment: a lock file whose program has stopped is taken over.
        return !sqliteLockFile(db, kind, number)->take();
    }
}

void SessionLock::removeStale(const QSqlDatabase& db)
{
    if (DbConnection::family(db) != DbFamily::Sqlite)
        return;
    const QFileInfo database(sqliteFile(db));
    const QString prefix = database.fileName() + QStringLiteral(".lock-");
    const QString folder = database.absolutePath();
    const QStringList names =
        QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // <prefix><kind>-<number>, or a file a program was making on its way there; nothing else
        // (QLockFile's own ".rmlock" files among them).
        const QStringList parts = LockFile::lockNameOf(name).mid(prefix.size()).split(QLatin1Char('-'));
        bool kindRead = false;
        bool numberRead = false;
        const int kind = parts.value(0).toInt(&kindRead);
        parts.value(1).toLongLong(&numberRead);
        if (parts.size() != 2 || !kindRead || !numberRead || (kind != int(Kind::DayEnd) && kind != int(Kind::Receipt)))
            continue;
        LockFile::removeStale(folder, name);
    }
}

void SessionLock::setMakingPause(std::function<void(MakingStep)> pause)
{
    LockFile::setMakingPause(std::move(pause));
}
