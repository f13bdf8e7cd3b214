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
// was. A program that cannot tell whether the till runs (it cannot see the till's namespace, or the
// system hides another account's processes from it) says so, and does not ask.
namespace TillProcess {

// This program's identity: "<machine> <boot> <process> <start> <pid namespace> <user> <user namespace>",
// at most 255 characters. An earlier version wrote the first four alone.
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

// The system's facts as the tests play them: the machine's identity, the boot's and where the process
// table is read. An empty function (or folder) brings back the system's own.
void setMachine(std::function<QString()> machine);
void setBoot(std::function<QString()> boot);
void setProcessTable(const QString& folder);

} // namespace TillProcess
