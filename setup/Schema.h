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
    IgnoresCase = 1 << 6,          // MySQL: compared without regard to case (see kExactCollation)
};

// Text equality, one rule on every database. Text compares exactly: a letter's case and trailing
// blanks count, in names of people and accounts, descriptions, codes, notes and references alike, as
// SQLite and PostgreSQL compare it anyway. MySQL's own collations ignore case and trailing blanks, so
// every MySQL text column is declared in a binary collation that pads nothing. The one exception is
// what the till's item lookup searches, the catalogue's Code and Description (flag IgnoresCase): they
// compare without regard to case (still counting trailing blanks), which MySQL's index serves as it
// stands; SQLite and PostgreSQL get the same answers from the lookup's UPPER() and their indexes on
// the upper-cased columns. Where an exact column meets a case-blind one, MySQL compares exactly.
inline constexpr const char* kExactCollation = "utf8mb4_nopad_bin";
inline constexpr const char* kCaseBlindCollation = "utf8mb4_general_nopad_ci";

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

// Where a plain index is made.
enum IndexDialects {
    OnMySql = 1 << 0,
    OnSqlite = 1 << 1,
    OnPostgreSql = 1 << 2,
    OnEvery = OnMySql | OnSqlite | OnPostgreSql,
};

// A plain index for what the till, the posting, the cash-up and the reports read by something other
// than the key. It changes no result, only how a row is found. `columns` is the index's column list as
// written in CREATE INDEX (expressions where the dialect indexes them).
struct Index {
    const char* name; // unique in the database (PostgreSQL and SQLite name indexes per database)
    const char* table;
    const char* columns;
    int dialects;
    const char* where = nullptr; // a partial index: the rows it holds (not on MySQL, which has none)
};

// The indexes in the order they are created, each after every table.
const std::vector<Index>& indexes();
QString createIndexSql(const Index& index);
// Whether the schema makes `index` on a database of `family`.
bool indexMadeFor(const Index& index, DbFamily family);
QStringList tableNames();
const Table* table(const QString& name);

// The PostgreSQL sequence that numbers a table's automatic key; empty for tables without one.
QString sequenceName(const QString& table);

// Each account's balance as the database keeps it (core/JournalBalance.h): the table JournalBalance,
// derived from Journal and not one of the tables above, and the triggers on Journal that keep it,
// each with the statements that make it (on PostgreSQL its function, then the trigger).
struct BalanceTrigger {
    QString name;
    QStringList statements;
};
QString balanceTableSql(DbFamily family);
QList<BalanceTrigger> balanceTriggers(DbFamily family);
// Fills the empty table from Journal.
QString balanceFillSql(DbFamily family);
// Each waiter's balance on an account, kept the same way: the table WaiterBalance and its triggers.
QString waiterBalanceTableSql(DbFamily family);
QList<BalanceTrigger> waiterBalanceTriggers(DbFamily family);
QString waiterBalanceFillSql(DbFamily family);
// The kept tables, each with what makes it, its triggers and what fills it empty, the account's first.
struct KeptBalance {
    QString table;
    QString createSql;
    QList<BalanceTrigger> triggers;
    QString fillSql;
};
QList<KeptBalance> keptBalances(DbFamily family);
// Each kept table, then its triggers.
QStringList balanceStatements(DbFamily family);

// The mark of a finished update (core/UpdateMark.h): the statement that makes its table, and the one
// that writes the mark of this version, which runs after every other step of an install or an update.
QString markTableSql(DbFamily family);
QString markSql();

// The statement lists, one statement per entry, run in order.
// 23 CREATE TABLE, the kept balances, the CREATE INDEX of the dialect, then the mark's table and the mark
const QStringList& MySqlCmds();
const QStringList& SqLiteCmds();
// BEGIN, 14 CREATE SEQUENCE, 23 CREATE TABLE, the kept balances, the CREATE INDEX, the mark, COMMIT
const QStringList& PgSqlCmds();

// The list for a driver name as stored in the settings: MySQL's for the MySQL family, SQLite's for
// SQLite, and the PostgreSQL list for every other driver.
const QStringList& commandsFor(const QString& driver);

// One column's definition in a dialect, as CREATE TABLE writes it.
QString columnDefinition(const Column& column, DbFamily family, const QString& table);

// What adds the columns `missing` of `table` to a database of `family` whose table holds the columns
// `present`: ALTER TABLE ... ADD COLUMN, existing rows taking the column's default (an automatic key
// numbers them in the order they were written). SQLite cannot add a key to a table: there the table
// is made again and its rows copied, which drops its indexes and triggers (to be made again).
QStringList addColumnSql(const Table& table, const QStringList& missing, const QStringList& present, DbFamily family);

// The MySQL collation of a text column (kExactCollation or kCaseBlindCollation); empty for other types.
QString mySqlCollation(const Column& column);

// The statements that fill Journal.Waiter (or JournalArchive's, by `table`) for rows written before
// the column was there: on the shared cash accounts, a bill's row takes the bill's waiter, a receipt's
// the waiter of the bills it paid (or of the bill a part payment named, or the name it was taken under).
// Only rows without a waiter ('', the column's default) are filled: run again, they give what one run
// gives, and a waiter a row was written with stays.
QStringList waiterFillSql(const QString& table);

// The statement that fills Receipt.CounterOf for counter receipts posted before the column was there:
// a receipt whose reference names a receipt of the same account as the refused charge it counters, and
// whose figures are that receipt's below zero, is linked to it. Only a receipt not linked yet (0) is
// filled: run again, it gives what one run gives, and a link a receipt was written with stays.
QString counterFillSql(DbFamily family);

// A column a later schema added whose value earlier rows carry elsewhere, and the statements that fill
// it from there once all the rows are in: the upgrade runs them for a column it adds, the restore for a
// column that rows of a backup came without, so both leave the same rows.
struct FilledColumn {
    QString table;
    QString column;
    QString what;         // what is filled, in words, for a failure
    QStringList fillSql;
};

// The columns filled that way, in the order their statements run: Journal's and JournalArchive's
// Waiter (waiterFillSql), Receipt's CounterOf (counterFillSql).
std::vector<FilledColumn> filledColumns(DbFamily family);

// What brings a database made by an earlier set-up up to this schema: the columns it lacks (Journal's
// Waiter filled by waiterFillSql, Receipt's CounterOf by counterFillSql), the kept balances (the table,
// the triggers it lacks, and the table filled again from Journal when anything was missing), the
// indexes it lacks, the
// DECIMAL columns whose scale it keeps smaller than the schema's (widened, never narrowed) and, on
// MySQL, the text columns in another collation than the schema's (its rule of text equality). Only
// tables that exist are touched; an up-to-date database gives an empty list. SQLite keeps any number
// in a DECIMAL column whatever its declared scale, so there only indexes are added; an ODBC database
// is left as it is. Until the database carries the mark of this version's finished update (an update
// cut midway on MariaDB, whose changes commit one by one; a database an earlier set-up brought up to
// date), every fill runs again, judged by the data and never by what this run adds: the filled
// columns' rows that hold their default, and the kept balances made again from Journal; the mark is
// the last statement. False, with the database's error, when the catalogue could not be read.
bool upgradeStatements(const QSqlDatabase& db, QStringList* statements, QString* error = nullptr);

// What a database lacks of this schema: its own tables, which no upgrade makes (a database that is not
// a whole Kelvarin database), and what the upgrade adds to a database made by an earlier set-up, the
// columns of its tables (as "Table.Column") and the kept balances' tables, and whether it lacks the mark
// of this version's finished update (`unfinished`: an update cut midway, or one of an earlier set-up).
// Apart from those, the schema's tables the account may not read (no right to SELECT the whole table; on
// MySQL, whose catalogue hides them, also such a table that may not be there): a right the account
// lacks, which none of the others counts. Read from the catalogue in a few statements (and the mark in
// one more), whatever the rows the tables hold; the same reading upgradeStatements() makes. The tables
// are those the program's statements find (on PostgreSQL, through the search path). All empty for a
// database of this schema, and for an ODBC database, whose catalogue is not read.
struct Lacking {
    QStringList tables;
    QStringList columns;
    QStringList keptTables;
    QStringList unreadable;
    bool unfinished = false;
    bool upToDate() const
    {
        return tables.isEmpty() && columns.isEmpty() && keptTables.isEmpty() && unreadable.isEmpty() && !unfinished;
    }
};
// False, with the server's reason (no statement), when the catalogue could not be read.
bool lacking(const QSqlDatabase& db, Lacking* found, QString* error = nullptr);

// What the account `account` needs when it may not read the tables `unreadable` of the database named
// `database` (as a box names it): the right it lacks and what to grant, in words.
QString unreadableText(const QString& account, const QString& database, const QStringList& unreadable);

// The five sample rows of a new database: the accounts CASH, Table 1 and Table 2, the business
// details and the user Admin with the login code "kqz" (stored hashed). MySQL and SQLite take
// REPLACE INTO; PostgreSQL gets the INSERT ... ON CONFLICT equivalent.
QStringList BlankData(DbFamily family);

// The login code of the sample user Admin.
inline constexpr const char* kAdminCode = "kqz";

} // namespace Schema
