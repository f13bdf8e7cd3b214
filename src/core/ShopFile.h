#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The SQLite file the settings name as the shop's database, looked at before the program opens it:
// opening it for writing switches it to WAL mode and makes files beside it, which would change a file
// that is not the shop's database, and a database that cannot be written would let the till start
// and then fail at the first login or sale.
namespace ShopFile {

// Why the file `name` (a relative name is the file in the current folder) cannot be the shop's
// database, in the words of the start-up box, with the file's full path and what to do; empty when it
// can: an SQLite database with one name (namesProblem()) that holds every table of `tables` (compared
// as SQLite compares names), that this user can write, with the files SQLite keeps beside it ("-wal",
// "-shm") either not there or files this user can read and write, in a folder where SQLite and the
// station locks can make their files. A file that is not there gets DbConnection::missingFileText().
// No name and ":memory:" name no file: empty. Only reads: it writes, locks and makes nothing, whatever
// the file is.
QString problem(const QString& name, const QStringList& tables);

// Why the file `name` cannot hold a database because it has more than one name (hard links; a
// symlink is no name of its own), with how many, what that costs and what to do; empty when it has one
// or is not there. SQLite keeps its "-wal" beside the name it was opened by, so tills that open one
// file by two names write two WALs into it and lose each other's sales. Only looks at the file.
QString namesProblem(const QString& name);

// The database file `name` names, as the file system knows it: links resolved (of the file and of its
// folders), a relative name made absolute. Beside it SQLite keeps its "-wal" and "-shm", whatever name
// a program opens the database by, and the station locks keep their files. A name whose file is not
// there is only made absolute; no name and ":memory:" stay as they are.
QString realPath(const QString& name);

// The tables of the SQLite database file `path` (a full path), read as problem() reads them: without
// writing into the file or leaving anything beside it. False with SQLite's reason when the file cannot
// be read as a database.
bool tables(const QString& path, QStringList* tables, QString* reason);

// The 16 bytes every SQLite database file begins with.
QByteArray sqliteHeader();

// The journal mode of the SQLite database file `path` as a program left it, read from its header and
// the journal beside it (only WAL mode is kept in the file; a program in another mode shows it by the
// journal it leaves): "wal"; "truncate" with an empty journal beside it; "persist" with one that holds
// bytes; else "delete". Empty when the file is no SQLite database. Only reads.
QString journalMode(const QString& path);

} // namespace ShopFile
