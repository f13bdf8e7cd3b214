#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The comment lines of a backup file. They are SQL comments, so the file stays a list of statements
// that any SQL client can run; the restore reads them rather than runs them.
namespace BackupMark {

// The last line of a backup. It tells a whole backup from one that was cut short, and holds the number
// of row lines written before it, so that a restore also notices lines lost on the way.

// The mark after `rows` row lines, without its line end.
QString line(qint64 rows);

// Whether `text` (one line without its line end, blanks around it allowed) is a mark; `rows`, when
// given, gets the number it holds.
bool read(QStringView text, qint64* rows = nullptr);

// The counters whose numbers go on paper: a receipt's, and a bill's or invoice's (kitchen slips and
// invoices carry it). A number once printed is never given again, also when its row was taken back
// since (a refused room charge, a bill moved into another table's); the database's counter has passed
// it, and the backup carries what each counter has given, in a line before the mark, so that the
// restored shop goes on past it too. The tables as the schema names them.
const QStringList& counterTables();

// The line that says the counter of `table` has given the numbers up to `given`, without its line end.
QString counterLine(const QString& table, qint64 given);

// Whether `text` (one line without its line end, blanks around it allowed) is such a line for a table of
// counterTables() and a number a key column holds; `table` gets the table as counterTables() names it
// and `given` the number.
bool readCounter(QStringView text, QString* table, qint64* given);

} // namespace BackupMark
