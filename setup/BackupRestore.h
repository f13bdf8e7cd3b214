#pragma once

#include "Schema.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"

#include <QString>
#include <QStringList>

// The lines of a backup file as the restore takes them. The program's backup writes one
// "REPLACE INTO <table> (<columns>) VALUES ('<value>',...)" line per row, each value quoted, with a
// quote written '' and a backslash, a line feed and a literal backslash-n escaped with a backslash.
// The restore runs nothing else: a line is read into a row of a table of the schema and stored
// through a statement with bound values, so no text of the file ever becomes SQL of its own.
namespace Backup {

struct Row {
    const Schema::Table* table = nullptr;
    QStringList columns; // as the schema spells them
    QStringList values;  // the values' texts, unescaped
};

// Reads one line (without its line end). True for a REPLACE INTO of a table of the schema that names
// columns of that table, each once, followed by exactly one VALUES list of as many quoted values and
// nothing after it but blanks and an optional semicolon. Table and column names match regardless of
// case (PostgreSQL reports them in lower case, so its backups name them that way). False for
// anything else.
bool parseLine(const QString& line, Row* row);

// The columns that identify a row of `table`: its primary or automatically numbered key.
QStringList keyColumns(const Schema::Table& table);

// Whether a column holds text (character and picture columns), as opposed to numbers and dates.
bool isTextColumn(const Schema::Column& column);

struct Statement {
    QString sql;
    Sql::Bindings values;
};

// The statement that stores `row`: REPLACE INTO on MySQL and SQLite, INSERT ... ON CONFLICT on
// PostgreSQL. Every value is bound, except that PostgreSQL, which refuses an empty text for a
// number or a date, gets DEFAULT in its place (the column's default, or NULL where it has none);
// MySQL turns such a value into zero itself and SQLite keeps it as it is.
Statement statementFor(DbFamily family, const Row& row);

// PostgreSQL: the statement that moves the sequence of `table` past its highest key, so that new rows
// after a restore get new numbers. Empty for a table without a sequence.
QString sequenceResetSql(const Schema::Table& table);

} // namespace Backup
