#pragma once

#include <QString>

// The user's documents folder, where the report export's save dialog starts: $HOME + "/Documents"
// ("/Documents" when HOME is unset). The folder is neither checked nor created.
QString getDocPath();
