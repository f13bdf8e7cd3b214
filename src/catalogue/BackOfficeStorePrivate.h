#pragma once

#include "core/Prompt.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QApplication>
#include <QSqlQuery>

// What the back-office statements share: how a failure is shown.
namespace BackOffice::detail {

// Shows the query's error; always false, so a failing step can `return failed(q);`.
inline bool failed(const QSqlQuery& query)
{
    utils->showDBError(query);
    return false;
}

// The same inside a transaction: it is rolled back first, so that no other station waits on its locks
// (on SQLite, on the whole database) while the box is up.
inline bool failed(const QSqlQuery& query, SqlTransaction& transaction)
{
    transaction.rollback();
    return failed(query);
}

// A transaction that could not be begun, shown like a failed statement; always false.
inline bool notBegun(const SqlTransaction& transaction)
{
    Prompt::warning(QApplication::activeWindow(), QApplication::translate("BackOffice", "Database error"),
                    transaction.errorText());
    return false;
}

// Commits; a refused commit (everything rolled back) is shown like a failed statement.
inline bool commit(SqlTransaction& transaction)
{
    if (transaction.commit())
        return true;
    Prompt::warning(QApplication::activeWindow(), QApplication::translate("BackOffice", "Database error"),
                    transaction.errorText());
    return false;
}

} // namespace BackOffice::detail
