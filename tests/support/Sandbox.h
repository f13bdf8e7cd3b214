#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Programs a test starts apart, as a sandbox or container that keeps the machine's identity starts them:
// in namespaces of their own, as another account, where the process table hides other accounts'
// processes. Only the system's administrator (root) may start them so.
namespace Sandbox {

// `where` in words: "pid" a pid namespace (with "proc" a process table of its own, else the machine's),
// "user" a user namespace of its own (its root the test's account; with "unmapped" one that maps no
// account), "time" a time namespace whose clock since the boot is set a day ahead, "hidden" the mount
// namespace a HiddenTable holds; "nobody" or "other" the account (65534, 65533), else the test's own.
// "sandbox" starts it as a desktop sandbox starts a program, the account's own tool, every start a new
// sandbox: `unshare -c -p -f --mount-proc` (with "root": `unshare -U -r -p -f --mount-proc`), run by the
// account.
//
// The programs to start a program within, before the account's: each ends with the program after it.
// Where accountWithin(), they start the account's too.
QStringList within(const QString& where, qint64 hiddenTable);
// The account, -1 for the test's own.
int account(const QString& where);
// Whether within() already runs the program as account().
bool accountWithin(const QString& where);
// Why this test cannot start a program `where` here (not root, a tool or the time namespaces missing);
// empty when it can.
QString unavailable(const QString& where);

// A mount namespace whose process table shows each account its own processes alone (hidepid=2), held
// while this lives.
class HiddenTable
{
public:
    HiddenTable() = default;
    ~HiddenTable();
    HiddenTable(const HiddenTable&) = delete;
    HiddenTable& operator=(const HiddenTable&) = delete;
    // Empty when made; else why not.
    QString make();
    qint64 holder() const { return m_holder.processId(); }

private:
    QProcess m_holder;
};

// A program of root's that has the number a killed till had, as the system may give a number again.
class NumberTaken
{
public:
    NumberTaken() = default;
    ~NumberTaken();
    NumberTaken(const NumberTaken&) = delete;
    NumberTaken& operator=(const NumberTaken&) = delete;
    // `identity` (a till's, as the till wrote it) naming this program's number instead, with the till's
    // start ten seconds before it ran (as it had run a while when it was killed); empty when the program
    // could not be started or the identity is not of this version.
    QString take(const QString& identity);

private:
    QProcess m_program;
};

// Writes into `folder` a process table as the system shows one: `count` processes numbered from 100, each
// started `start` ticks after the boot; the first `tills` of them in the pid namespace numbered
// `pidNamespace` (1, 2, ... there), the rest in the machine's. False when it could not be written.
bool writeTable(const QString& folder, int count, int tills, const QString& pidNamespace, qint64 start);

// Kills the program started as `process` (the innermost of its chain: unshare starts it as a child) as a
// till is killed, and waits until the chain has ended.
bool kill(QProcess* process);

} // namespace Sandbox
