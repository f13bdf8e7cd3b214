/*
 * Inspects and provokes file locking for tests. It counts a process's POSIX locks from
 * /proc/locks, writes or plants things where a lock file goes, holds a flock on a file, and
 * watches folders through inotify. It also drives a modal file dialog to a folder and then rejects
 * it. Lastly, it opens an SQLite database on the connection "shop" so that its -wal and -shm files
 * exist.
 */
#include "FileLocks.h"

#include "core/DbConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileLocks {

int posixLocksOn(qint64 pid, const QString& path, qint64 at)
{
    struct stat st {
    };
    // Entries are matched to the file by its inode. A file that cannot be stat'ed gives -1.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // /proc/locks is given a page at a time, by position: a lock another program takes or gives up
    // between two pages shifts the list, so one read may show an entry twice or not at all. A process
    // never holds two locks over one byte of a file, so its entries count once each, by their range,
    // and the count is taken once two reads in a row agree on it.
    int last = -2;
    // Stops after ten reads even when no two reads agreed, and returns the last count.
    for (int read = 0; read < 10; ++read) {
        QFile file(QStringLiteral("/proc/locks"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        QSet<QString> held;
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"; a wait reads "1: -> POSIX ...".
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            // Field 1 reads POSIX only for granted locks; a waiting entry has "->" there and is
            // left out. The inode is the third colon part of field 5. With at, the range from
            // field 6 to field 7 (or EOF) must include that byte: 128 128 covers byte 128.
            if (f.size() >= 8 && f.at(1) == QLatin1String("POSIX") && f.at(4).toLongLong() == pid &&
                f.at(5).section(QLatin1Char(':'), 2).toULongLong() == quint64(st.st_ino) &&
                (at < 0 ||
                 (f.at(6).toLongLong() <= at && (f.at(7) == QLatin1String("EOF") || f.at(7).toLongLong() >= at))))
                held.insert(f.at(6) + QLatin1Char('-') + f.at(7));
        }
        // last starts at -2, which no count equals, so at least two reads are made.
        if (int(held.size()) == last)
            break;
        last = int(held.size());
    }
    return last;
}

bool nameThisProgram(const QString& path, bool anotherBoot)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QByteArray boot = anotherBoot ? QByteArray("5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00") : QSysInfo::bootUniqueId();
    // The fixed id cannot stand for another boot when it happens to be this one's.
    if (anotherBoot && boot == QSysInfo::bootUniqueId())
        return false;
    // Five lines, each ended by a newline: process number, program file name, host name, machine
    // id, boot id.
    const QByteArray words =
        QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
        QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + boot + '\n';
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(words) == words.size();
}

bool plant(const QString& kind, const QString& path, const QString& target)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0666) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("device"))
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == QLatin1String("link"))
        return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0;
    if (kind == QLatin1String("lock file"))
        return !QFileInfo::exists(path) && nameThisProgram(path, false);
    // An unknown kind makes nothing.
    return false;
}

bool Holder::hold(const QString& path)
{
    // Releases any earlier lock first, so one Holder holds one file at a time.
    letGo();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB fails at once when someone else has the lock. The opened descriptor still stays in
    // m_fd until letGo().
    return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

void Holder::letGo()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Non-blocking, so events() can drain the queue and return once it is empty.
Watch::Watch()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

Watch::~Watch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Watch::add(const QString& folder)
{
    // IN_DONT_FOLLOW and IN_ONLYDIR refuse a symbolic link or a non-folder. IN_ACCESS is not asked
    // for, so reading a folder raises no event.
    const int wd =
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                            IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR);
    if (wd < 0)
        return false;
    m_folders.insert(wd, folder);
    return true;
}

QStringList Watch::events()
{
    QStringList seen;
    // Aligned so that each record can be read in place.
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // With the descriptor non-blocking, an empty queue makes read fail and returns what was
        // gathered. A failed inotify_init1 ends it the same way.
        if (n <= 0)
            return seen;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // Each record is the fixed header followed by len bytes of padded name.
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            const bool named = event->len > 0 && event->name[0] != '\0';
            const uint32_t itself = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
            // Events without a name are about the folder itself. They are kept only for writes,
            // attribute changes, removal or moving, so a bare IN_OPEN of the folder is dropped.
            if (!named && (event->mask & itself) == 0)
                continue;
            seen << QStringLiteral("%1/%2 %3")
                        .arg(m_folders.value(event->wd), named ? QFile::decodeName(event->name) : QString())
                        .arg(event->mask, 0, 16);
        }
    }
}

void rejectFileDialogOnceListed(const QString& folder)
{
    // The counters are shared among the lambdas, and the timer deletes itself after it rejects the
    // dialog.
    auto* timer = new QTimer;
    auto turns = std::make_shared<int>(0);
    auto listed = std::make_shared<int>(-1); // the turn the listing ended; 0 while under way
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ++*turns;
        // Only on the first turn that finds a dialog is the folder set and the listing hook
        // connected.
        if (dialog && *listed < 0) {
            *listed = 0;
            if (auto* model = dialog->findChild<QFileSystemModel*>())
                QObject::connect(model, &QFileSystemModel::directoryLoaded, timer, [=](const QString& path) {
                    // The listing counts as ended at the turn its own folder has loaded.
                    if (QDir(path) == QDir(folder))
                        *listed = *turns;
                });
            dialog->setDirectory(folder);
        }
        // A few more turns after the listing for what it sends on.
        if (dialog && ((*listed > 0 && *turns > *listed + 10) || *turns > 1500)) {
            // With turns 20 ms apart, 1500 turns bound the wait at about 30 s. A listing that ends
            // on turn 7 is rejected on turn 18.
            dialog->reject();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

bool OpenShop::open()
{
    // Fails when the folder cannot take the file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE3");
    p.database = path;
    QString error;
    // The error text is dropped; the caller sees only false.
    if (!DbConnection::open(p, QStringLiteral("shop"), &error))
        return false;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("shop")));
    // True only when the insert has left both -wal and -shm beside the database.
    return q.exec(QStringLiteral("CREATE TABLE T (a INTEGER)")) && q.exec(QStringLiteral("INSERT INTO T VALUES (1)")) &&
           QFile::exists(path + QStringLiteral("-wal")) && QFile::exists(path + QStringLiteral("-shm"));
}

OpenShop::~OpenShop()
{
    // Unregisters "shop", so a later OpenShop can use the name again.
    QSqlDatabase::removeDatabase(QStringLiteral("shop"));
}

} // namespace FileLocks
