#include "core/LockFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LockFile", text);
}

std::function<void(LockFile::MakingStep)>& makingPause()
{
    static std::function<void(LockFile::MakingStep)> pause;
    return pause;
}

// A copy runs, so that the pause may end itself.
void pause(LockFile::MakingStep step)
{
    const auto stop = makingPause();
    if (stop)
        stop(step);
}

// The name of the program that runs as process `pid` (as the system tells it to its owner), empty when
// it cannot be told.
QString programName(qint64 pid)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0)
        return QString();
    QByteArray path(target, int(length));
    // A program whose file was replaced while it ran (an update) is still that program.
    static const QByteArray replaced(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return QFileInfo(QFile::decodeName(path)).fileName();
}

// What a lock file says of its holder, in the words QLockFile writes and reads (process number, program,
// host), then the machine and boot ids.
QByteArray ownWords()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programName(pid).toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

bool writeAll(int fd, const QByteArray& words)
{
    qint64 written = 0;
    while (written < words.size()) {
        const ssize_t n = ::write(fd, words.constData() + written, size_t(words.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        written += n;
    }
    return true;
}

// Who holds the lock file open as `fd`, from what it says: a sentence for a box.
QString holderOf(int fd)
{
    char buffer[4096];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    const QList<QByteArray> lines = QByteArray(buffer, int(qMax<ssize_t>(n, 0))).split('\n');
    bool numbered = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&numbered);
    if (!numbered || pid <= 0)
        return tr("It is held by another program on this machine.");
    QString program = QString::fromUtf8(lines.value(1).trimmed());
    if (program.isEmpty())
        program = tr("a program");
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return tr("It is held by %1 (process %2) on this machine.").arg(program).arg(pid);
    return tr("It is held by %1 (process %2) on %3.").arg(program).arg(pid).arg(host);
}

// What stands at a lock's name when it is no file, as the reason in a box.
QString whatStands(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return tr("a symbolic link stands at its name");
    if (S_ISDIR(status.st_mode))
        return qt_error_string(EISDIR);
    if (S_ISFIFO(status.st_mode))
        return tr("a fifo stands at its name");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return tr("a device stands at its name");
    if (S_ISSOCK(status.st_mode))
        return tr("a socket stands at its name");
    return tr("something that is no file stands at its name");
}

const char kMaking[] = ".new-";

// Every till of the shop reads it, whatever account it runs as; only its maker writes it.
constexpr mode_t kMode = 0644;

// A name of this program's own beside `name`: `kind`, the process number and a count.
QByteArray besideName(const QByteArray& name, const char* kind)
{
    static std::atomic<int> serial{0};
    return name + kind + QByteArray::number(QCoreApplication::applicationPid()) + '-' + QByteArray::number(serial++);
}

} // namespace

LockFile::LockFile(QString folder, QString name)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
{
}

LockFile::~LockFile()
{
    release();
}

QString LockFile::path() const
{
    return m_folder + QLatin1Char('/') + m_name;
}

void LockFile::fail(const QString& reason)
{
    m_failure = tr("The lock file %1 could not be made: %2.").arg(QDir::toNativeSeparators(path()), reason);
}

bool LockFile::atName(int dir, int fd) const
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 &&
           ::fstatat(dir, QFile::encodeName(m_name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool LockFile::held() const
{
    return m_fd >= 0 && atName(m_dir, m_fd);
}

bool LockFile::take()
{
    m_failure.clear();
    m_holder.clear();
    if (held())
        return true;
    release(); // a file removed from its name meanwhile is nobody's lock
    const QByteArray folder = QFile::encodeName(m_folder);
    const QByteArray name = QFile::encodeName(m_name);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail(qt_error_string(errno));
        return false;
    }
    // Each round looks at what stands at the name once; another program may change it in between.
    for (int round = 0; round < 8; ++round) {
        struct stat status = {};
        Look look = Look::Failed;
        if (::fstatat(dir, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                look = make(dir);
            else
                fail(qt_error_string(errno));
        } else if (S_ISREG(status.st_mode)) {
            look = lookAtFile(dir);
        } else {
            fail(whatStands(status));
        }
        if (look == Look::Free) {
            m_dir = dir;
            return true;
        }
        if (look != Look::Again)
            break;
        if (round == 7)
            m_holder = tr("Another program is taking it at this moment.");
    }
    ::close(dir);
    return false;
}

LockFile::Look LockFile::lookAtFile(int dir)
{
    const QByteArray name = QFile::encodeName(m_name);
    // Read only: the kernel's lock needs no more, and a file of another account is never opened to write.
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP)
            return Look::Again; // changed since it was looked at
        fail(tr("it cannot be read: %1").arg(qt_error_string(errno)));
        return Look::Failed;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return Look::Again;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            m_holder = holderOf(fd);
            return Look::Held;
        }
        fail(qt_error_string(errno));
        return Look::Failed;
    }
    // Nobody holds it: its program has stopped, whatever it names. Removed while this one holds it, so
    // that a second taker finds it gone from the name once it gets the lock in turn.
    if (atName(dir, fd) && ::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT) {
        fail(tr("it was left by a program that has stopped, and it cannot be removed: %1").arg(qt_error_string(errno)));
        return Look::Failed;
    }
    return Look::Again;
}

LockFile::Look LockFile::make(int dir)
{
    const QByteArray name = QFile::encodeName(m_name);
    const QByteArray making = besideName(name, kMaking);
    // Made, locked and named under a name of its own, then linked to the lock's name: whoever finds a
    // file at the name finds it locked and named.
    const int fd = ::openat(dir, making.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kMode);
    if (fd < 0) {
        if (errno == EEXIST)
            return Look::Again; // the name is taken: the next try has another
        fail(qt_error_string(errno));
        return Look::Failed;
    }
    const auto gone = qScopeGuard([dir, making] { ::unlinkat(dir, making.constData(), 0); });
    pause(MakingStep::Made);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // taken away as a stopped program's file meanwhile
        return Look::Again;
    }
    if (!writeAll(fd, ownWords())) {
        fail(qt_error_string(errno));
        ::close(fd);
        return Look::Failed;
    }
    pause(MakingStep::Locked);
    if (::linkat(dir, making.constData(), dir, name.constData(), 0) == 0) {
        if (atName(dir, fd)) {
            m_fd = fd;
            return Look::Free;
        }
        ::close(fd);
        return Look::Again;
    }
    const int error = errno;
    ::close(fd);
    if (error == EEXIST || error == ENOENT)
        return Look::Again; // another program's lock stands there now, or this file was taken away
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK)
        return makeInPlace(dir); // a file system without hard links
    fail(qt_error_string(error));
    return Look::Failed;
}

LockFile::Look LockFile::makeInPlace(int dir)
{
    const QByteArray name = QFile::encodeName(m_name);
    const int fd = ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kMode);
    if (fd < 0) {
        if (errno == EEXIST)
            return Look::Again;
        fail(qt_error_string(errno));
        return Look::Failed;
    }
    // A taker that finds it before it is locked takes it for a stopped program's and removes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !atName(dir, fd)) {
        ::close(fd);
        return Look::Again;
    }
    if (!writeAll(fd, ownWords())) {
        fail(qt_error_string(errno));
        ::unlinkat(dir, name.constData(), 0);
        ::close(fd);
        return Look::Failed;
    }
    m_fd = fd;
    return Look::Free;
}

void LockFile::release()
{
    if (m_fd >= 0) {
        // Removed while still locked: nobody removes a locked file, so it is this one's.
        if (atName(m_dir, m_fd))
            ::unlinkat(m_dir, QFile::encodeName(m_name).constData(), 0);
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_dir >= 0) {
        ::close(m_dir);
        m_dir = -1;
    }
}

QString LockFile::lockNameOf(const QString& name)
{
    const qsizetype making = name.indexOf(QLatin1String(kMaking));
    return making < 0 ? name : name.left(making);
}

void LockFile::removeStale(const QString& folder, const QString& name)
{
    LockFile file(folder, name);
    if (lockNameOf(name) == name) {
        // Taking over a stale lock and giving it up removes its file; a held one stays.
        if (file.take())
            file.release();
        return;
    }
    // A file a program was making: removed once nobody holds it, as a stale lock file is.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    struct stat status = {};
    if (::fstatat(dir, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode))
        file.lookAtFile(dir);
    ::close(dir);
}

void LockFile::setMakingPause(std::function<void(MakingStep)> pause)
{
    makingPause() = std::move(pause);
}
