#pragma once

#include <QFileDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QWidget;

// The program's file dialogs, and the files they must leave alone.
//
// SQLite keeps its locks as POSIX record locks, which belong to the process and the file: closing any
// descriptor of the database, its "-wal" or its "-shm" drops every lock the process holds on it. Then
// another program that closes the database takes itself for the last user and checkpoints and deletes
// the files this one still writes to, and what it writes afterwards is lost. So nothing but the
// database driver may open those files, by any name: not a dialog that lists their folder, not a file
// chosen in one, not a picture a setting names.
namespace FileDialogs {

// A file dialog that tells files apart by their names only and never opens one to guess its type (as
// Qt's own icon provider and the desktop's native dialog do), in `folder` (the current folder when
// empty), with `filters` as "Name (*.ext *.ext)". Every file dialog of the program is made here: the
// ones made once and shown often as much as those of the prompt facility.
QFileDialog* make(QWidget* parent, const QString& title, const QString& folder = {}, const QStringList& filters = {});

// True when `path` is the file of an SQLite database this program has open, or one of the files SQLite
// keeps beside it ("-wal", "-shm", "-journal") as they are at the call, by whatever name: the file is
// told by its device and inode (a symbolic or a hard link is the same file), and a name that is not
// there yet by the name SQLite would give it. Never opens a file.
bool isOpenDatabaseFile(const QString& path);

// The picture in the file `path`, a person's choice or a setting's. A file of the open database
// (isOpenDatabaseFile) is not opened: the picture is null and `refused` is set.
QPixmap readPicture(const QString& path, bool* refused = nullptr);

// Shows the picture in the file `path` (readPicture) on `button` at the picture's own size (0 by 0 for
// none), or on `label`. For a file of the open database they say in a word that the picture was not
// read, and why in their tool tip.
void showPicture(QAbstractButton* button, const QString& path);
void showPicture(QLabel* label, const QString& path);

// When `path` is such a file, says so in a warning titled `title` (refusing to open or write it) and
// returns true; otherwise false, showing nothing.
bool refuseDatabaseFile(QWidget* parent, const QString& title, const QString& path);

} // namespace FileDialogs
