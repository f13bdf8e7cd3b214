#pragma once

#include "core/SqlDialect.h"

#include <QSqlQuery>
#include <QString>

// The account's pending bill: the newest of its invoices with Status "P", leaving out `except` (0:
// none) and, when `waiter` is given, keeping only that waiter's. `invoice` is 0 when there is none.
// False when the query failed (the query holds the error).
inline bool pendingBill(QSqlQuery& q, int account, int* invoice, int except = 0, const QString* waiter = nullptr)
{
    *invoice = 0;
    QString sql = QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE AccountNumber=:account AND Status='P'");
    Sql::Bindings values = {{QStringLiteral("account"), account}};
    if (except != 0) {
        sql += QStringLiteral(" AND MyNumber<>:except");
        values.append({QStringLiteral("except"), except});
    }
    if (waiter) {
        sql += QStringLiteral(" AND Waiter=:waiter");
        values.append({QStringLiteral("waiter"), *waiter});
    }
    if (!Sql::exec(q, sql, values))
        return false;
    if (q.next() && !q.value(0).isNull())
        *invoice = q.value(0).toInt();
    q.finish();
    return true;
}
