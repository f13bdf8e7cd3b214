/*
 * Gives back a receipt's stale day-end hold. It counts the receipt's held Journal rows and, only
 * when there are any, tries the day-end lock once without waiting. While that lock is held, it
 * clears the rows' status.
 */
#include "core/ReceiptHold.h"

#include "core/SessionLock.h"
#include "core/SqlDialect.h"

#include <QSqlQuery>

namespace ReceiptHold {

bool releaseStale(const QSqlDatabase& db, qint64 receipt, QSqlError* error, QString* lockFailure)
{
    *error = QSqlError();
    if (lockFailure)
        lockFailure->clear();
    const Sql::Bindings number = {{QStringLiteral("n"), receipt}};
    QSqlQuery q(db);
    if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=:n AND Description='R' AND "
                                     "Status='H'"),
                   number)) {
        *error = q.lastError();
        return false;
    }
    const bool held = q.next() && q.value(0).toInt() > 0;
    // Ends the count's result set so the same query can run the update.
    q.finish();
    if (!held)
        return true;
    // Lives until return, so no run starts between taking it and the update.
    SessionLock dayEnd(db, SessionLock::Kind::DayEnd);
    if (!dayEnd.tryLock()) {
        // Its run is under way, or whether it is cannot be told.
        if (lockFailure)
            *lockFailure = dayEnd.failure();
        // The hold stays; this is not a statement failure.
        return true;
    }
    if (!Sql::exec(q, QStringLiteral("UPDATE Journal SET Status='' WHERE MyNumber=:n AND Description='R' AND "
                                     "Status='H'"),
                   number)) {
        *error = q.lastError();
        return false;
    }
    return true;
}

} // namespace ReceiptHold
