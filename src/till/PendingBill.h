#pragma once

#include "core/DbConnection.h"
#include "core/SqlDialect.h"

#include <QSqlDriver>

#include <QSqlQuery>
#include <QString>

// The account's pending bill: the newest of its invoices with Status "P", leaving out `except` (0:
// none) and, when `waiter` is given, keeping only that waiter's. `invoice` is 0 when there is none.
// False when the query failed (the query holds the error).
inline bool pendingBill(QSqlQuery& q, int account, int* invoice, int except = 0, const QString* waiter = nullptr)
{
    *invoice = 0;
    // SQLite, once a database has been analysed, knows only that most invoices of an account share its
    // status, and walks every invoice from the newest down instead of the account's few pending ones: a
    // read that grows with the history. It is told to take the account and status index.
    const bool sqlite = DbConnection::family(q.driver()) == DbFamily::Sqlite;
    QString sql = QStringLiteral("SELECT max(MyNumber) FROM Invoice")
                  + (sqlite ? QStringLiteral(" INDEXED BY invoice_account_status") : QString())
                  + QStringLiteral(" WHERE AccountNumber=:account AND Status='P'");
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
