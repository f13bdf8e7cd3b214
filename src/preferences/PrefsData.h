#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The statements of the preferences dialog, apart from its widgets: each takes the values it needs
// and the query to run on (whose error the caller shows), returns false when the statement failed and
// hands back the rows it read.
namespace PrefsData {

// The SysInfo columns the dialog edits, in the order the values are read and written.
const QStringList& sysInfoColumns();
// The 32 right columns of Personel (Y/N).
const QStringList& rightColumns();

// The single SysInfo row, one value per column of sysInfoColumns(); empty when there is no row.
bool readSysInfo(QSqlQuery& q, QVariantList* values);
// Replaces the columns of the SysInfo row numbered in `columns` (positions in sysInfoColumns()) with
// their values from `values` (the order of sysInfoColumns()); the other columns stay as they are.
bool writeSysInfo(QSqlQuery& q, const QVariantList& values, const QList<int>& columns);
// The names of the cash accounts (clients named "CASH..." or "TILL...", in any letter case as MySQL
// compares them, on every database), in account-number order.
bool cashAccounts(QSqlQuery& q, QStringList* names);
// The name of client `account`; empty when there is none.
bool accountName(QSqlQuery& q, int account, QString* name);
// The number of the client named `name`; 0 when there is none.
bool accountNumber(QSqlQuery& q, const QString& name, int* account);

// The names of the users, in the database's order.
bool userNames(QSqlQuery& q, QStringList* names);
// The user whose name the till's rule for names (PersonName::key) takes for `name`, trailing blanks
// aside (two such names would be taken for one person at the till and in the reports); empty when
// there is none.
bool userNamedAlike(QSqlQuery& q, const QString& name, QString* existing);
// The row of user `name`: SP, Commision, Gross, CashAcc and the rights by column name; empty when
// there is none. The login code is not read: a stored code is never shown.
bool readUser(QSqlQuery& q, const QString& name, QVariantMap* row);
// Writes SP, Commision, Gross, CashAcc and the rights of every row named `name`. The login code is
// written only when `codeHash` is not empty.
bool writeUser(QSqlQuery& q, const QString& name, const QVariantMap& row, const QString& codeHash);
// Whether a user not named `name` has the login code whose hash is `codeHash`.
bool codeInUse(QSqlQuery& q, const QString& codeHash, const QString& name, bool* inUse);
// Adds a user with its name, initials and hashed login code; the rest takes the schema's defaults.
bool addUser(QSqlQuery& q, const QString& name, const QString& initials, const QString& codeHash);
bool deleteUser(QSqlQuery& q, const QString& name);
// Ends every open session of `name`, on every station.
bool deleteLogins(QSqlQuery& q, const QString& name);

} // namespace PrefsData
