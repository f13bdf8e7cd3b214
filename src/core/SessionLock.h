#pragma once

#include "core/LockFile.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

// A named lock that ends with the session that holds it: a step under way takes it, and once the step
// has ended (or its program has stopped, or lost its connection) it is free again, so that another
// station can tell a step under way from one that is no longer. The lock belongs to the database: on
// MariaDB a user lock of the server (named after the database), on PostgreSQL an advisory lock of the
// database, on SQLite a lock file beside the database file (LockFile: held while its program runs).
//
// A receipt's lock on the servers ends with its session, which may end (a dropped network) while the
// program that holds the receipt runs on: a lock object that took it keeps it in this program until it
// is given up, so that another window of this program does not take the receipt over meanwhile. Other
// programs tell a receipt's till still running from what the till wrote with the receipt in the
// database (TillProcess), not from this lock.
//
// The servers let one connection take its own lock again, and two windows of one program share a
// connection: a lock this program holds is refused to a second taker in this program too. A lock ends
// with the session it was taken on: once the connection has been opened again it is neither held nor
// given up by this program (the new session may hold it for another taker).
class SessionLock
{
public:
    enum class Kind {
        DayEnd = 1,  // a processed day-end cash-up under way
        Receipt = 2, // a receipt whose print or hotel charge is under way, by its number
    };

    SessionLock(const QSqlDatabase& db, Kind kind, qint64 number = 0);
    ~SessionLock(); // gives the lock up when it holds it
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // Takes the lock, trying again for up to `waitMs` while another program holds it. False when it
    // is held elsewhere (at once when this program holds it), or could not be asked for.
    bool tryLock(int waitMs = 0);
    void unlock();
    // Taken, and on the session of the connection that is open now: a lock taken on a session that
    // has ended since (the connection was opened again) is not held.
    bool isLocked() const;

    // Whether the server still grants this lock to the connection's current session, asked of the
    // server (inside the caller's transaction, when one is open): what a step writes on the strength of
    // the lock it writes only while this holds. False once the session it was taken on has ended, or
    // when the question failed.
    bool stillHeld() const;

    // Why the last try failed when the lock is not held elsewhere: the lock file that could not be made,
    // its path and the reason, as a sentence to show. Empty when another holds it.
    QString failure() const { return m_failure; }
    // Who holds the lock when the last try found it held, as far as this program can tell: another of
    // its windows, a program on this machine (by what its lock file beside an SQLite database says), or
    // another station. A sentence to show; empty when that could not be told.
    QString holder() const { return m_holder; }

    // Removes the lock files that programs since stopped have left beside an SQLite database (a receipt
    // voided after its till was stopped keeps its lock file otherwise). The servers keep no lock files.
    static void removeStale(const QSqlDatabase& db);

    // Whether anybody holds the lock, this program included. A lock that cannot be asked about
    // counts as held. On the servers the server is asked: a lock whose session has ended is not held
    // there.
    static bool isHeld(const QSqlDatabase& db, Kind kind, qint64 number = 0);

    // See LockFile::setMakingPause().
    using MakingStep = LockFile::MakingStep;
    static void setMakingPause(std::function<void(MakingStep)> pause);

private:
    bool tryOnce();
    // Whether this program holds the lock by another lock object (or another session).
    bool heldHereByAnother() const;

    QSqlDatabase m_db;
    Kind m_kind;
    qint64 m_number;
    QString m_key; // this program's name for it
    std::unique_ptr<LockFile> m_file;
    // On the servers, a receipt's lock is this program's from the moment it was taken until unlock(),
    // whatever becomes of the session: no other lock object of this program takes it meanwhile.
    bool m_claimed = false;
    bool m_locked = false;
    QString m_failure;
    QString m_holder;
    quint64 m_session = 0; // the connection's session it was taken on
};
