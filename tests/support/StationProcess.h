#pragma once

#include "TestDatabase.h"

#include <QStringList>

class QProcess;
class QTemporaryDir;

// A test program that also plays other stations: the same program started again with "--station" and
// the station's own arguments, on the test's database (named in KELVARIN_STATION_* variables), so that
// a station can be killed as a till is, at any moment. Its main() is KELVARIN_TEST_MAIN_WITH_STATIONS.
namespace StationProcess {

// Makes `home` the process's home and settings folder, with no serial devices opened.
void useHome(const QTemporaryDir& home);
// Opens the default connection on the test's database; false with the reason in `error`.
bool openDatabase(QString* error);
// How a station names the database, where that can differ between stations (an SQLite file through a
// link, or by a relative name): the name, and the folder it starts in. Empty: the test's own name, and
// the test's own folder.
struct Naming {
    QString database;
    QString folder;
};

// Starts this program as a station on `t`'s database with `arguments` after "--station", offscreen.
QProcess* start(const TestDatabase& t, const QStringList& arguments, const Naming& naming = {});

} // namespace StationProcess
