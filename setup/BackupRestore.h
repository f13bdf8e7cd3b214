#pragma once

#include "Schema.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

// The lines of a backup file as the restore takes them. The program's backup writes one
// "REPLACE INTO <table> (<columns>) VALUES ('<value>',...)" line per row, each value quoted, with a
// quote written '' and a backslash, a line feed and a literal backslash-n escaped with a backslash.
// The restore runs nothing else: a line is read into a row of a table of the schema and stored
// through a statement with bound values, so no text of the file ever becomes SQL of its own. The comment
// lines the backup writes (core/BackupMark.h), what the counters of printed numbers had given and the end
// mark on the last line, are read rather than run.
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

// The longest line a backup can hold, in bytes: a row with the largest picture a MySQL column takes
// (16 MiB of picture text, in which the backup doubles every backslash) and its other columns. The
// restore reads no more of a longer line than this.
constexpr qsizetype kMaxLineBytes = 32 << 20;

// Reads a file line by line in blocks of a fixed size, so that what it holds at once is bounded by
// the longest line it keeps and two blocks, however long the lines of the file are. A line longer
// than `maxLine` bytes is read through to its end without being kept.
class LineReader
{
public:
    enum class Result {
        Line,    // `line` holds the next line, without its line end
        TooLong, // the next line was longer than `maxLine`; it has been passed over
        End,     // no more lines
        Error,   // the device failed to read
    };

    explicit LineReader(QIODevice* device, qsizetype maxLine = kMaxLineBytes, qsizetype block = 1 << 20);

    // The next line. `line` stays valid until the next call. A last line without its line end is a
    // line all the same.
    Result next(QByteArrayView* line);

    // The most bytes held at once so far.
    qsizetype largestHeld() const { return m_largestHeld; }

private:
    // Appends one block to the buffer; false at the end of the device or on an error.
    bool fill();

    QIODevice* m_device;
    qsizetype m_maxLine;
    qsizetype m_block;
    QByteArray m_buffer;
    qsizetype m_start = 0;    // where the next line begins in the buffer
    qsizetype m_searched = 0; // how far the buffer has been searched for a line end
    qsizetype m_largestHeld = 0;
    bool m_failed = false;
};

// PostgreSQL: the statement that moves the sequence of `table` past its highest key, past `given` (what
// the counter had given where the backup was taken) and never back from what it has given itself, so
// that new rows after a restore get new numbers, also in a database that was used before. Empty for a
// table without a sequence.
QString sequenceResetSql(const Schema::Table& table, qint64 given = 0);

// MySQL and SQLite: the statements that number new rows of `table` (a table of the schema with an
// automatic key) past `highest`, where its counter is not past that already: the highest key Journal
// kept in JournalArchive, so that a key stays unique across both after a restore, or what a counter had
// given where the backup was taken (PostgreSQL's sequence reset does both). Empty for other databases,
// and where `highest` is the highest number a key holds: no number is past it.
QStringList counterResetSql(DbFamily family, const QString& table, qint64 highest);

} // namespace Backup
