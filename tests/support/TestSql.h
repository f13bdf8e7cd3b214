#pragma once

#include "core/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Small database helpers for tests: statements that report their own failure, and query results as
// texts that compare the same on every backend.
namespace TestSql {

// Runs `sql` with its bound values (Sql::exec); a failure is reported with qWarning.
bool exec(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {});

// A statement without values, run as it is (PostgreSQL prepares no DDL); a failure is reported with
// qWarning.
bool ddl(const QSqlDatabase& db, const QString& sql);

// Ends the database session of `victim` from the connection `admin`, as a dropped network, a server
// restart or an administrator would: KILL on MariaDB, pg_terminate_backend on PostgreSQL. The server
// lets go of what the session held; `victim` fails its next statement until it is opened again. False
// on SQLite, which has no sessions to end, and when the server refused.
bool endSession(const QSqlDatabase& victim, const QSqlDatabase& admin);

// Whether `table` can be read: a quiet query, false when the table is not there.
bool readable(const QSqlDatabase& db, const QString& table);

// One column value as text: dates as "yyyy-MM-dd", date-times as "yyyy-MM-dd hh:mm:ss", anything else
// trimmed like a CHAR code.
QString cell(const QVariant& value);

// Every row of a query, its columns read by cell() and joined by "|"; one row "failed: <error>" when
// the query fails.
QStringList rows(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {});

// The number of rows in `table`; -1 when it cannot be counted.
int count(const QSqlDatabase& db, const QString& table);

// Where each waiter's kept balance on an account (WaiterBalance) differs from the sum of her Journal
// rows by the one balance definition, one "account|waiter: kept K, Journal J" each (a missing row counts
// as nothing); empty when all agree. One "failed: <error>" when a query failed.
QStringList waiterBalanceDifferences(const QSqlDatabase& db);

} // namespace TestSql
