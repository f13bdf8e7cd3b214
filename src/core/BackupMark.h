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

// The highest number a key holds: the keys are INTEGER on all three databases, and the till reads them as
// such on SQLite too.
constexpr qint64 kHighestKey = 2147483647;

// The counters whose numbers go on paper: a receipt's, and a bill's or invoice's (kitchen slips and
// invoices carry it). A number once printed is never given again, also when its row was taken back
// since (a refused room charge, a bill moved into another table's); the database's counter has passed
// it, and the backup carries what each counter has given, in a line before the mark, so that the
// restored shop goes on past it too. The tables as the schema names them.
const QStringList& counterTables();

// What a counter of counterTables() numbers, as a person calls it: "receipt", "bill".
QString counterNoun(const QString& table);

// The line that says the counter of `table` has given the numbers up to `given`, without its line end.
QString counterLine(const QString& table, qint64 given);

enum class CounterRead {
    NotCounter, // not a counter line
    Taken,      // a counter of counterTables() that has given a number with a next one a key holds
    Refused,    // a counter line that says something else
};

// Reads `text` (one line without its line end, blanks around it allowed). Any line that begins as a
// counter line is one. When it is taken, `table` gets the table as counterTables() names it and `given`
// the number; when it is refused, `why` says why in words (a number below zero or not a whole one, a
// table that is no such counter, a number with no next one a key holds).
CounterRead readCounter(QStringView text, QString* table, qint64* given, QString* why);

} // namespace BackupMark
