#pragma once

#include "core/DbConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// Runs the statements of one operation as a single transaction: rolled back unless commit() is
// called, so a step that fails leaves nothing half-written.
//
// Guards nest per connection: only the outermost one begins and ends the database transaction.
// An inner guard that ends without commit() dooms the whole transaction, and the outer commit()
// then rolls back and returns false. (MySQL would otherwise commit silently on a second BEGIN.)
class SqlTransaction
{
public:
    explicit SqlTransaction(const QSqlDatabase& db = DbConnection::connection());
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // False when the transaction could not be begun; the guard then commits and rolls back nothing.
    bool isActive() const { return m_active; }

    // Commits (or, for an inner guard, hands over to the outer one). False when the transaction
    // was doomed or the database refused the commit; everything is rolled back then.
    bool commit();

    // Rolls back now. The destructor does the same for a guard that was neither committed nor
    // rolled back.
    void rollback();

    // The database's error text of a failed begin or commit.
    QString errorText() const { return m_error; }
    // The same as the database reported it (no error for a doomed transaction), so that a caller can
    // tell a deadlock or a busy database, which passes when the transaction is run again.
    QSqlError sqlError() const { return m_sqlError; }

    // Whether a guard holds a transaction open on this connection (work in progress, for example
    // behind a question box).
    static bool isOpen(const QSqlDatabase& db);

private:
    bool begin();
    void finish(bool commitWanted);

    QSqlDatabase m_db;
    QString m_key;
    bool m_active = false;
    bool m_done = false;
    bool m_outer = false;
    QString m_error;
    QSqlError m_sqlError;
};
