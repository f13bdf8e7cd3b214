#include "core/SqlTransaction.h"

#include <QHash>
#include <QSqlError>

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
        if (!m_db.transaction()) {
            m_error = m_db.lastError().text();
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
        m_error = m_db.lastError().text();
        m_db.rollback();
    }
}
