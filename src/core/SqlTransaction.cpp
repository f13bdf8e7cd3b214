#include "core/SqlTransaction.h"

#include "core/DbConnection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct Nesting {
    int depth = 0;
    bool doomed = false;
};

// One GUI thread runs everything, so a plain map keyed by connection name is enough.
QHash<QString, Nesting>& nestingTable()
{
    static QHash<QString, Nesting> table;
    return table;
}

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase& db)
    : m_db(db)
    , m_key(db.connectionName())
{
    Nesting& n = nestingTable()[m_key];
    if (n.depth == 0) {
        if (!begin()) {
            nestingTable().remove(m_key);
            return;
        }
        n.doomed = false;
        m_outer = true;
    }
    ++n.depth;
    m_active = true;
}

bool SqlTransaction::isOpen(const QSqlDatabase& db)
{
    return nestingTable().value(db.connectionName()).depth > 0;
}

// SQLite takes the write lock at the first write of a deferred transaction, and in WAL mode a
// station whose snapshot is older than another's commit then fails at once instead of waiting. The
// lock is taken at the start instead, where the busy time-out makes stations wait for each other.
bool SqlTransaction::begin()
{
    if (DbConnection::family(m_db) == DbFamily::Sqlite) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return true;
        m_sqlError = q.lastError();
    } else {
        if (m_db.transaction())
            return true;
        m_sqlError = m_db.lastError();
    }
    // A driver whose connection closed with its session (a statement before found it gone) refuses the
    // begin without an error of its own: the reason is the lost connection all the same.
    if (m_sqlError.type() == QSqlError::NoError)
        m_sqlError = QSqlError(QStringLiteral("The connection to the database was lost."), QString(),
                               QSqlError::ConnectionError);
    m_error = DbConnection::shownText(m_sqlError);
    return false;
}

SqlTransaction::~SqlTransaction()
{
    if (m_active && !m_done)
        finish(false);
}

bool SqlTransaction::commit()
{
    if (!m_active || m_done)
        return false;
    const bool doomedBefore = nestingTable().value(m_key).doomed;
    finish(true);
    return m_error.isEmpty() && !doomedBefore;
}

void SqlTransaction::rollback()
{
    if (m_active && !m_done)
        finish(false);
}

void SqlTransaction::finish(bool commitWanted)
{
    m_done = true;
    Nesting& n = nestingTable()[m_key];
    if (!commitWanted)
        n.doomed = true;
    --n.depth;
    if (!m_outer)
        return;
    const bool doomed = n.doomed;
    nestingTable().remove(m_key);
    if (doomed) {
        m_db.rollback();
        if (commitWanted)
            m_error = QStringLiteral("The transaction was rolled back because one of its steps failed");
        return;
    }
    if (!m_db.commit()) {
        m_sqlError = m_db.lastError();
        // A driver whose connection closed under the transaction refuses the commit without an error
        // of its own (it only warns): the commit failed all the same.
        if (m_sqlError.type() == QSqlError::NoError)
            m_sqlError = QSqlError(QStringLiteral("The connection to the database was closed before the transaction "
                                                  "was committed"),
                                   QString(), QSqlError::ConnectionError);
        m_error = DbConnection::shownText(m_sqlError);
        m_db.rollback();
    }
}
