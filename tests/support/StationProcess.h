#pragma once

#include "TestDatabase.h"

#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

// A test program that also plays other stations: the same program started again with "--station" and
// the station's own arguments, on the test's database (named in KELVARIN_STATION_* variables), so that
// a station can be killed as a till is, at any moment. Its main() is KELVARIN_TEST_MAIN_WITH_STATIONS.
namespace StationProcess {

// Makes `home` the process's home and settings folder, with no serial devices opened. A station started
// apart (below) keeps the home it was given, and `home` holds its settings alone.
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

// A station that is a program of its own on this machine, as a till of another account (or of the test's
// account, started apart) is: it keeps the home and temporary folder given here.
struct Apart {
    int uid = -1; // the account it runs as, its own group with it; -1: the test's
    int gid = -1;
    QString home;
    QString temp;
    QStringList within; // programs it is started within, each ending with the one after it (Sandbox::within)
};
// As start(), apart as `apart` says. A station of another account is started through setpriv, which
// only the system's administrator may do: nullptr when the program cannot be found.
QProcess* start(const TestDatabase& t, const QStringList& arguments, const Apart& apart);

// What a station tells the test, a line a call (flushed at once), and what the test tells a station: the
// next line, empty when the test has ended its input.
void say(const QString& line);
QString heard();
// A station's last part: it says "ready", then runs `tick` each time the test says "tick" and says
// "ticked" after it, until the test says anything else or ends its input.
void tickWhenTold(const std::function<void()>& tick);

// A station process the test talks to by lines, killed when the test is done with it.
class Talk
{
public:
    // Whether this program's events run while it waits for the station's lines: they must where a server
    // of the test's (the hotel's) answers the station meanwhile, and must not where a window of the test's
    // would tick and open a connection that the test ended.
    enum class Events { Held, Run };

    explicit Talk(QProcess* process, Events events = Events::Held);
    ~Talk();
    Talk(const Talk&) = delete;
    Talk& operator=(const Talk&) = delete;

    QProcess* process() const { return m_process.get(); }
    // Started (a station that could not be started is none).
    bool started();
    void tell(const QString& line);
    // The next line it says; "silent" or "ended: <its errors>" as below.
    QString next();
    // What it says up to the line `last` (left out), or up to a question (kept: it waits there for an
    // answer); "silent" when it said nothing more for long (a station that hangs), "ended: <its errors>"
    // when it ended.
    QStringList until(const QString& last);
    // Its window's timer ticks once: what it says meanwhile.
    QStringList tick();
    // Its input ended, as the test's end ends it: its exit code, -1 when it did not end normally.
    int stop();

private:
    std::unique_ptr<QProcess> m_process;
    Events m_events;
};

} // namespace StationProcess
