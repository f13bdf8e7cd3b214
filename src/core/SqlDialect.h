#pragma once

#include "core/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// Helpers for SQL that the three databases spell differently, and for binding values. Every value
// goes into SQL as a bound parameter; table and column names come from the code and are checked
// to be plain identifiers.
namespace Sql {

// Named values for a statement: the column (or placeholder name without the colon) and its value.
using Bindings = QList<QPair<QString, QVariant>>;

// True for a plain SQL identifier (letters, digits, underscore; not starting with a digit).
bool isIdentifier(const QString& name);

// Prepares `sql`, binds each value to the placeholder ":" + name and executes. The query keeps its
// error for the caller. A null QString binds as an empty text; bind QVariant() for SQL NULL.
bool exec(QSqlQuery& query, const QString& sql, const Bindings& values = {});

// The same for a statement that must not keep the window waiting (the rights timer's reads): it runs
// with lock and statement time-outs of about `waitMs` on `db` (the connection `query` was made on), and
// the session's own time-outs come back afterwards. A statement held up longer fails like any other.
bool execBriefly(const QSqlDatabase& db, QSqlQuery& query, const QString& sql, const Bindings& values, int waitMs);

// Inserts a row, or replaces the row that has the same `keyColumns`: REPLACE INTO on MySQL and
// SQLite, INSERT ... ON CONFLICT ... DO UPDATE on PostgreSQL. A table without a key (empty
// `keyColumns`) gets a plain insert, as REPLACE INTO does there.
QString upsertSql(DbFamily family, const QString& table, const QStringList& columns, const QStringList& keyColumns);
// The same statement with the given value texts in place of the placeholders (fixed rows of the
// set-up program; values from anywhere else are bound).
QString upsertStatement(DbFamily family, const QString& table, const QStringList& columns,
                        const QStringList& keyColumns, const QStringList& valueTexts);
bool upsert(QSqlQuery& query, const QString& table, const Bindings& values, const QStringList& keyColumns);

// Deletes at most one row that matches `where` (a condition with named placeholders), for tables
// without a key where two rows can be equal.
QString deleteOneRowSql(DbFamily family, const QString& table, const QString& where);
bool deleteOneRow(QSqlQuery& query, const QString& table, const QString& where, const Bindings& values = {});

// Runs `insertSql` (an INSERT with named placeholders) and gives the key the database numbered the
// new row with: RETURNING on PostgreSQL, the driver's last insert id elsewhere. Both are bound to this
// connection, so another station's insert never changes the number. False when the insert fails or
// no number comes back.
bool insertReturningKey(QSqlQuery& query, const QString& insertSql, const QString& keyColumn,
                        const Bindings& values, qint64* key);

// What became of a row that the database numbers.
enum class NewNumber {
    Given,  // the row is written; its number in `key`
    Failed, // a statement failed (its error on the query), or, with no error, no number came back
    UsedUp, // no next number fits the key (1 to 2147483647, or the end of the counter): the caller rolls
            // back its transaction, which takes back whatever the statement wrote
};

// insertReturningKey for a row whose number is printed (a receipt, a bill), inside the caller's
// transaction on `db`, the connection of `query`: when the counter of `table` has no number left that
// the key holds, that is told from any other failure. SQLite numbers on past the key's top (its row
// is then refused here); MySQL and PostgreSQL refuse the statement, and the counter is asked whether it
// is at its end.
NewNumber insertNumbered(const QSqlDatabase& db, QSqlQuery& query, const QString& table, const QString& insertSql,
                         const QString& keyColumn, const Bindings& values, qint64* key);

// The PostgreSQL sequence that numbers a table's automatic key ("receipt_seq" for Receipt); empty for a
// table without one.
QString sequenceName(const QString& table);

// The highest number the database's own counter of `table`'s automatic key has given: MySQL's
// AUTO_INCREMENT, PostgreSQL's sequence, SQLite's AUTOINCREMENT row in sqlite_sequence. It is past the
// highest key stored where the rows of the last numbers were taken back. 0 when the counter has given
// none, when the table is not there, and where the table keeps no counter past its rows (an SQLite
// table made without AUTOINCREMENT). False, with the error on `query` (a query on `db`), when it could
// not be read.
bool counterGiven(const QSqlDatabase& db, QSqlQuery& query, const QString& table, qint64* given);

// A half-open date range on `column`: "column >= :<fromName> AND column < :<nextName>". It holds for
// date and date-and-time columns alike on every database. Bind with bindDateRange().
QString dateRange(const QString& column, const QString& fromName = QStringLiteral("from"),
                  const QString& nextName = QStringLiteral("next"));
void bindDateRange(QSqlQuery& query, const QDate& from, const QDate& next,
                   const QString& fromName = QStringLiteral("from"), const QString& nextName = QStringLiteral("next"));

// The clause that makes a SELECT lock the rows it reads and read their latest committed state: " FOR
// UPDATE" on MySQL and PostgreSQL. Empty on SQLite, whose write transaction holds the whole file and
// always reads the latest state.
QString forUpdate(const QSqlDatabase& db);
QString forUpdate(const QSqlDriver* driver); // of the connection a query runs on

// How the server of a connection tells one table name from another, for names written unquoted as
// Kelvarin writes its own. PostgreSQL keeps such a name in lower case and tells it from a quoted
// "Inventory"; MariaDB and MySQL compare names as written or without regard to case, as the server's
// lower_case_table_names says (0, Debian's, tells inventory from Inventory); SQLite ignores case.
class TableNames
{
public:
    // Asks a MariaDB or MySQL server its rule; the others' rules are fixed.
    explicit TableNames(const QSqlDatabase& db);
    // A name as the catalogue keeps it, in the form in which names of one table are equal.
    QString key(const QString& stored) const;
    // The table that an unquoted name in a statement means, in the same form.
    QString keyOf(const QString& written) const;

private:
    bool m_caseBlind = true;
    bool m_foldsUnquoted = false;
};

// Whether a table exists, and its columns: the table that the unquoted name means on that server,
// never another that differs from it only in case.
bool hasTable(const QSqlDatabase& db, const QString& table);
QSqlRecord tableRecord(const QSqlDatabase& db, const QString& table);

// Dates and times as they are bound and stored: "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss".
QString dateText(const QDate& date);
QString timeText(const QDateTime& time);

// Money with two fixed decimals and quantities with three, for values written into SQL or files.
QString money(double amount);
QString quantity(double amount);

// A CHAR(n) code as text: PostgreSQL pads CHAR columns with blanks ("I " for "I", " " for an empty
// status), so short codes are trimmed when read.
QString code(const QVariant& value);

} // namespace Sql

namespace Sql {

// True for a failure that passes when the whole transaction is run again: a deadlock, a lock wait
// that timed out, a serialization failure, or a busy or locked SQLite database.
bool isTransient(const QSqlError& error);

// How many times an operation that writes shared rows is tried before its failure is shown.
inline constexpr int kWriteAttempts = 25;
// A short wait before the next try, longer with each attempt and spread a little, so that stations
// that collided do not collide again in step.
void backOff(int attempt);

// Typed text as a LIKE pattern that matches it literally: "%", "_" and the escape character "!" are
// escaped with "!". Use with likeEscape() after the pattern: "Name LIKE :p" + Sql::likeEscape().
QString likeLiteral(const QString& text);
// " ESCAPE '!'": the same escape clause on every database.
QString likeEscape();

// Text as people type it. A code or description a person typed, or one the program stores upper-cased
// (item codes and descriptions, the initials on sale lines), is matched against what is stored without
// regard to case; trailing blanks still count. Bind the other side through caseBlindValue() and compare
// it with caseBlind(), or compare two columns each through caseBlind(). People's names are matched by
// the program itself (core/PersonName.h): the databases' UPPER differs beyond ASCII.
//
// The column side: on MySQL the catalogue's Code and Description are declared case-blind
// (setup/Schema.h), so they are compared as they stand and their indexes serve; every other column
// is compared as UPPER(column) (PostgreSQL and SQLite index the catalogue's upper-cased columns).
// `column` may be qualified ("Personel.SP"); the bare column name is looked up in `table`.
QString caseBlind(DbFamily family, const QString& table, const QString& column);
// The columns compared case-blind as they stand on MySQL, as "Table.Column".
QStringList caseBlindColumns();
// The bound side of a case-blind match.
QString caseBlindValue(const QString& text);

} // namespace Sql
