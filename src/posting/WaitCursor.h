#pragma once

#include "core/Utility.h"

#include <QApplication>
#include <QCursor>
#include <QSqlQuery>

// The application's wait cursor for the length of a long operation, removed on every way out. The
// database-error box takes one level of the override cursor away itself, so errors go through
// dbError(): after a reported error the guard no longer owns a level, and set() takes one again for
// an operation that goes on.
class WaitCursor
{
public:
    WaitCursor() { set(); }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Shows the database-error box for `query`; true when it reported an error.
    bool dbError(const Utility& services, const QSqlQuery& query)
    {
        const bool hadCursor = QApplication::overrideCursor() != nullptr;
        const bool reported = services.showDBError(query);
        if (reported && hadCursor)
            m_set = false;
        return reported;
    }

    // A failure said by a box of its own (Utility::readBalance) took this guard's level away.
    void takenAway() { m_set = false; }

    // Gives the cursor back now (a preview runs without it); set() takes it again.
    void release()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }

    // The database-error box took the cursor away: the guard owns none any more.
    void forget() { m_set = false; }

    // After a step that may have shown the database-error box: takes the cursor again when the box
    // took it.
    void resync()
    {
        if (m_set && !QApplication::overrideCursor())
            m_set = false;
        set();
    }

    void set()
    {
        if (!m_set)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }

private:
    bool m_set = false;
};
