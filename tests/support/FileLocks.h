#pragma once

#include <QString>

// What tells whether a program still holds SQLite's locks on a database, and what could take them.
namespace FileLocks {

// The POSIX record locks process `pid` holds (granted, not waited for) on the file `path`, read from
// /proc/locks: SQLite's locks on its database and its "-shm". -1 when either cannot be read.
int posixLocksOn(qint64 pid, const QString& path);

// Once a file dialog is up (modal), sends it to `folder`, as a person browsing there would, and
// rejects it when it has listed that folder; bounded by a count of turns of the event loop, for a
// listing that never says it ended.
void rejectFileDialogOnceListed(const QString& folder);

} // namespace FileLocks
