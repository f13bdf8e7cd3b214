#pragma once

#include <QString>
#include <QStringView>

// The last line of a backup file. It tells a whole backup from one that was cut short, and holds the
// number of row lines written before it, so that a restore also notices lines lost on the way. It is
// an SQL comment, so the file stays a list of statements that any SQL client can run.
namespace BackupMark {

// The mark after `rows` row lines, without its line end.
QString line(qint64 rows);

// Whether `text` (one line without its line end, blanks around it allowed) is a mark; `rows`, when
// given, gets the number it holds.
bool read(QStringView text, qint64* rows = nullptr);

} // namespace BackupMark
