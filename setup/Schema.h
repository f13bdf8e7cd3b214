#pragma once

#include "core/DbConnection.h"

#include <QString>
#include <QStringList>

#include <vector>

// The database of the whole system: 23 tables, kept as one column table (SchemaTables.cpp) in the
// MySQL spelling, from which the three dialects' CREATE statements are made.
namespace Schema {

enum class Key {
    None,
    Primary, // the table's key, named in a PRIMARY KEY clause
    Auto,    // an automatically numbered key
    Unique,
};

// How a column differs outside the MySQL reference dialect.
enum ColumnFlag {
    WideInSqlite = 1 << 0,         // SQLite: VARCHAR(255)
    PlainOutsideMySql = 1 << 1,    // SQLite and PostgreSQL: plain VARCHAR(255), no default, NULL allowed
    DateOutsideMySql = 1 << 2,     // SQLite and PostgreSQL: date, not datetime
    NotNullOutsideMySql = 1 << 3,  // SQLite and PostgreSQL: NOT NULL
    EmptyDefaultInSqlite = 1 << 4, // SQLite: DEFAULT ''
    NoDefaultInSqlite = 1 << 5,    // SQLite: no default
};

enum Nullability { Null = 0, NotNull = 1 };

struct Column {
    const char* name;
    const char* type;         // MySQL spelling
    const char* defaultValue; // the DEFAULT clause's value as written; nullptr for none
    Nullability nullability;
    Key key;
    int flags;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

// The tables in the order they are created.
const std::vector<Table>& tables();
QStringList tableNames();
const Table* table(const QString& name);

// The PostgreSQL sequence that numbers a table's automatic key; empty for tables without one.
QString sequenceName(const QString& table);

// The statement lists, one statement per entry, run in order.
const QStringList& MySqlCmds();  // 23 CREATE TABLE
const QStringList& SqLiteCmds(); // 23 CREATE TABLE
const QStringList& PgSqlCmds();  // BEGIN, 13 CREATE SEQUENCE, 23 CREATE TABLE, COMMIT

// The list for a driver name as stored in the settings: MySQL's for the MySQL family, SQLite's for
// SQLite, and the PostgreSQL list for every other driver.
const QStringList& commandsFor(const QString& driver);

// The five sample rows of a new database: the accounts CASH, Table 1 and Table 2, the business
// details and the user Admin with the login code "kqz" (stored hashed). MySQL and SQLite take
// REPLACE INTO; PostgreSQL gets the INSERT ... ON CONFLICT equivalent.
QStringList BlankData(DbFamily family);

// The login code of the sample user Admin.
inline constexpr const char* kAdminCode = "kqz";

} // namespace Schema
