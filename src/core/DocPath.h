#pragma once

#include <QByteArray>
#include <QString>

// The user's documents folder, where the report export's save dialog starts: $HOME + "/Documents"
// ("/Documents" when HOME is unset). The folder is neither checked nor created.
QString getDocPath();

// The debug dump `name` ("ondrema.xml", say): a file in the user's own folder of the program
// ($HOME/.Ondrema/Kelvarin), never a fixed name in a folder that others share.
QString debugDumpPath(const QString& name);

// Writes `data` to the debug dump `name`, replacing it, readable and writable by the user only; the
// folder is made when missing. False when it cannot be written.
bool writeDebugDump(const QString& name, const QByteArray& data);
