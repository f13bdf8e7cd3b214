#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// The program's file dialogs, and the files they must leave alone.
//
// SQLite keeps its locks as POSIX record locks, which belong to the process and the file: closing any
// descriptor of the database, its "-wal" or its "-shm" drops every lock the process holds on it. Then
// another program that closes the database takes itself for the last user and checkpoints and deletes
// the files this one still writes to, and what it writes afterwards is lost. So nothing but the
// database driver may open those files: not a dialog that lists their folder, not a file chosen in one.
namespace FileDialogs {

// A file dialog that tells files apart by their names only and never opens one to guess its type (as
// Qt's own icon provider and the desktop's native dialog do), in `folder` (the current folder when
// empty), with `filters` as "Name (*.ext *.ext)". Every file dialog of the program is made here: the
// ones made once and shown often as much as those of the prompt facility.
QFileDialog* make(QWidget* parent, const QString& title, const QString& folder = {}, const QStringList& filters = {});

// True when `path` names the file of an SQLite database this program has open, or one of the files
// SQLite keeps beside it ("-wal", "-shm", "-journal"), by whatever name (a link, a relative path).
bool isOpenDatabaseFile(const QString& path);

// When `path` is such a file, says so in a warning titled `title` (refusing to open or write it) and
// returns true; otherwise false, showing nothing.
bool refuseDatabaseFile(QWidget* parent, const QString& title, const QString& path);

} // namespace FileDialogs
