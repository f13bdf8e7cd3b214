#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What tells whether a program still holds SQLite's locks on a database, and what could take them.
namespace FileLocks {

// The POSIX record locks process `pid` holds (granted, not waited for) on the file `path`, read from
// /proc/locks: SQLite's locks on its database and its "-shm". With `at`, only those that cover that
// byte. -1 when either cannot be read.
int posixLocksOn(qint64 pid, const QString& path, qint64 at = -1);

// Writes the lock file at `path` as this program writes one (its process number, program name, host
// name, machine id and boot id), naming this test process and this machine, but with `anotherBoot` a
// boot id that is not this boot's: a file left from before the machine restarted whose number a program
// of the same name has now, as a till started at boot may have the number its stopped self had.
bool nameThisProgram(const QString& path, bool anotherBoot);

// Makes at `path` what `kind` names, as another program or account may leave it where a lock file goes:
// "fifo", "folder", "device" (a character device, as /dev/null), "link" (a symbolic link to `target`), or
// "lock file" (one naming this program, as nameThisProgram() writes it). False when the system would not.
bool plant(const QString& kind, const QString& path, const QString& target = QString());

// Keeps the kernel's lock on a lock file, as the program that made it does while it runs: the lock ends
// at letGo(), or when the object goes, as it ends when a program stops.
class Holder
{
public:
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { letGo(); }
    bool hold(const QString& path);
    void letGo();

private:
    int m_fd = -1;
};

// What happens in some folders, as the kernel tells it: every name in them opened, written, made,
// removed, moved or changed, and every write or change of the folders themselves. Looking at a folder
// itself (opening it to read) is no event here.
class Watch
{
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    bool add(const QString& folder);
    // What happened since the watch began, as "<folder>/<name> <events in hex>".
    QStringList events();

private:
    int m_fd;
    QHash<int, QString> m_folders;
};

// Byte 128 of an SQLite "-shm": every connection in WAL mode holds a read lock on it while it is open,
// and one that finds no other lock there takes itself for the last user (and checkpoints and deletes
// the WAL files when it closes). The locks a reading transaction takes for a moment lie elsewhere.
constexpr qint64 kSqliteInUseByte = 128;

// Once a file dialog is up (modal), sends it to `folder`, as a person browsing there would, and
// rejects it when it has listed that folder; bounded by a count of turns of the event loop, for a
// listing that never says it ended.
void rejectFileDialogOnceListed(const QString& folder);

// An SQLite database in WAL mode in a folder of its own, open on the connection "shop" as the program
// opens it, with a row written so that its "-wal" and "-shm" are there.
struct OpenShop {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Kelvarin.db"));
    bool open();
    ~OpenShop();
};

} // namespace FileLocks
