#pragma once

#include <QString>

#include <functional>

// Who holds a receipt whose outcome is open, in words every program of the machine can check and none
// can forge: the till program that posted it writes its own identity with the receipt, and a program
// that would ask about the receipt checks that identity against the system. The database is what every
// account's programs share; the system's process table is what no account can fake for another.
//
// A program may run in a process namespace of its own (a sandbox, a container that keeps the machine's
// identity): its process number then means something only within that namespace, and the start of a
// process reads differently in a time namespace with a boot-time offset. So the identity names the
// namespace with the number, gives the start on the machine's own boot clock, and says whose the program
// was: its account as the machine counts it (a user namespace of its own, as a sandbox gives, may call it
// root), so that the same account outside any sandbox knows the till for its own once it has stopped. A
// program that cannot tell whether the till runs (it cannot see the till's namespace, or the system hides
// another account's processes from it) says so, and does not ask.
namespace TillProcess {

// This program's identity: "<machine> <boot> <process> <start> <pid namespace> <user> <user namespace>",
// at most 255 characters. The user is the account the program's user namespace maps its own to on the
// machine ("-" where the map does not say); an earlier version wrote the account as its user namespace
// counted it, and before that the first four words alone.
QString self();

enum class State {
    Runs,      // the program named runs on this machine now
    Stopped,   // it has stopped: another boot, no such process, or another process under its number
    Self,      // it is this program
    Elsewhere, // it runs, or ran, on another machine: this machine cannot tell
    Unknown,   // no identity (written by an earlier version) or none that can be read
    CannotTell, // on this machine, but this program cannot see whether it still runs
};
// What the system says of the program that `identity` names.
State state(const QString& identity);

// Why this program cannot tell (State::CannotTell) whether the program `identity` names still runs: it
// reads a process table of its own (a sandbox's), it is of another account than the till's (and not the
// machine's administrator), or the system does not say.
enum class Blindness { OwnTable, OtherAccount, Unsaid };
Blindness blindness(const QString& identity);

// One look at the process table for many identities, as a tick of the till window takes it: while a Look
// lives, state() finds the programs of other pid namespaces in one scan of the table, made when the first
// identity needs it, instead of scanning the whole table for each. A program that started after the scan
// is looked for in a new one. Only on the thread that made it; one at a time.
class Look
{
public:
    Look();
    ~Look();
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
};

// How many processes' entries the process table has been read for since the program started (each scan
// reads every entry's namespace, and more only of entries in a namespace it looks for): what the look costs,
// counted for the tests and the benchmark.
qint64 entriesRead();

// The system's facts as the tests play them: the machine's identity, the boot's and where the process
// table is read. An empty function (or folder) brings back the system's own.
void setMachine(std::function<QString()> machine);
void setBoot(std::function<QString()> boot);
void setProcessTable(const QString& folder);

} // namespace TillProcess
