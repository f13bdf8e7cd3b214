#pragma once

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
