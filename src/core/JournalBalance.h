#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// What an account's balance is made of, and where the database keeps it.
//
// An account's balance is the sum of Amount less Rounding over its Journal rows, leaving out quotes
// (Q) and voided documents (VI, VR); interest on arrears (IA) counts unless asked otherwise. The
// database keeps that sum per account in the table JournalBalance, which its triggers on Journal bring
// up to date with every row written, changed or removed (by any writer: posting, voids, interest,
// the day-end's archive, a restore), so a balance is one row to read however long the account's
// history. The table is derived from Journal and never backed up: a restore rebuilds it.
namespace JournalBalance {

inline constexpr const char* kTable = "JournalBalance";

// The triggers on Journal that keep the table, one per kind of change; the same names on every database.
inline constexpr const char* kInsertTrigger = "journalbalance_insert";
inline constexpr const char* kUpdateTrigger = "journalbalance_update";
inline constexpr const char* kDeleteTrigger = "journalbalance_delete";

// Each waiter's balance on an account, kept the same way in the table WaiterBalance (one row per
// AccountNumber and Journal.Waiter; rows without a waiter are kept under ''). Its triggers are named
// to sort before the account's: PostgreSQL fires a table's triggers in the order of their names (and
// MySQL's are made to precede them), so that a posting takes the waiter's row before the account's,
// the order in which a till that holds the waiter (WaiterAccount::hold) takes them.
inline constexpr const char* kWaiterTable = "WaiterBalance";
inline constexpr const char* kWaiterInsertTrigger = "balance_waiter_insert";
inline constexpr const char* kWaiterUpdateTrigger = "balance_waiter_update";
inline constexpr const char* kWaiterDeleteTrigger = "balance_waiter_delete";

// Whether the database `q` runs on keeps the accounts' balances (JournalBalance) or each waiter's
// (WaiterBalance): the table and its three triggers are there (an upgrade the server refused part of
// leaves them incomplete, and the balances are then read from Journal). False on ODBC and when the
// catalogue cannot be read. Asked with `q`, which may run in a transaction, once per connection (by
// its driver), and remembered until `forget`.
enum class Table { Accounts, Waiters };
bool remembered(QSqlQuery& q, Table table);
// Asks again next time for the connection of `driver`: after a read of a kept table failed, and
// before the connection is closed, opened again or removed.
void forget(const QSqlDriver* driver);

// The part a Journal row adds to its account's balance with interest, and the interest part of it, as
// SQL expressions over the row's columns; `row` is the qualifier ("NEW." in a trigger, empty in a
// query). Description is CHAR(2) and PostgreSQL pads it, so the code is trimmed before it is compared.
QString countedSql(const QString& row = QString());
QString interestSql(const QString& row = QString());

} // namespace JournalBalance
