#pragma once

#include <QString>

#include <functional>

// A lock file: held while its holder keeps the kernel's lock (flock) on the open file, which ends when
// the holder stops, however it stops and on any boot. What the file says (the holder's process number,
// program, host, machine id and boot id, in the words QLockFile writes, so that earlier versions of this
// program read it) only names the holder in a box: a file whose kernel lock can be taken is stale,
// whatever it names, and is taken over.
//
// Nothing at a lock's name is opened through a link or in a way that can block: a link, a fifo, a
// device, a folder or a socket there is no lock file, and the lock is refused in words that name it. A
// file of another account is never opened to write.
class LockFile
{
public:
    // `folder` is one every till of the shop writes (an SQLite database's).
    LockFile(QString folder, QString name);
    ~LockFile(); // gives the lock up when it holds it
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock if no running program holds it, taking over a stale file. False when another
    // program holds it (holder() says who) or when it cannot be taken (failure() says why).
    bool take();
    // Gives the lock up and removes the file.
    void release();
    // Held by this object, and its file still at the name.
    bool held() const;

    // Why the last take failed when no program holds the lock: a sentence that names the file.
    QString failure() const { return m_failure; }
    // Who holds the lock when the last take found it held: a sentence, from what the holder wrote.
    QString holder() const { return m_holder; }
    QString path() const;

    // Removes what a stopped program left at `name` in `folder`: its lock file once no program holds it,
    // or a file it was making when it stopped.
    static void removeStale(const QString& folder, const QString& name);
    // The lock file whose name is `name`, or that a file named `name` was made for (a program makes a
    // lock file under a name of its own first).
    static QString lockNameOf(const QString& name);

    // The steps of making a lock file after which a program may be stopped for long (a suspended
    // machine): made but not yet locked, locked and named but not yet at its name. `pause` runs after
    // each, as such a stop would (tests stand another taker there); empty: none.
    enum class MakingStep { Made, Locked };
    static void setMakingPause(std::function<void(MakingStep)> pause);

private:
    enum class Look { Free, Held, Again, Failed };
    Look lookAtFile(int dir);
    Look make(int dir);
    Look makeInPlace(int dir);
    bool atName(int dir, int fd) const;
    void fail(const QString& reason);

    QString m_folder;
    QString m_name;
    int m_dir = -1; // the folder, while the lock is held
    int m_fd = -1;
    QString m_failure;
    QString m_holder;
};
