#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The user's documents folder, where the report export's save dialog starts: $HOME + "/Documents"
// ("/Documents" when HOME is unset). The folder is neither checked nor created.
QString getDocPath();

// Opens a new file in `folder` for writing, readable and writable by the user only, named `base`
// (every character but letters, digits, ".", "_" and "-" made "_") and `suffix`, or `base`-2, -3 ...
// when that name is taken: an earlier file is never replaced. A folder made here is the user's only.
// False when no file could be made; `file` then names the file that failed.
bool openNewPrivateFile(const QString& folder, const QString& base, const QString& suffix, QFile* file);

// The debug dump `name` ("ondrema.xml", say): a file in the user's own folder of the program
// ($HOME/.Ondrema/Kelvarin), never a fixed name in a folder that others share.
QString debugDumpPath(const QString& name);

// Writes `data` to the debug dump `name`, replacing it, readable and writable by the user only; the
// folder is made when missing. False when it cannot be written.
bool writeDebugDump(const QString& name, const QByteArray& data);
