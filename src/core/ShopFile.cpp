#include "core/ShopFile.h"

#include "core/DbConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace ShopFile {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ShopFile", text);
}

QString fixName()
{
    return tr("Correct the database name in the settings to the shop's database file; to make a new database, "
              "run the set-up program dbsetup.");
}

// The header's byte that says the file is in WAL mode (2) rather than with a rollback journal (1).
constexpr int kWalModeByte = 18;

// Why this process cannot write `path`, as the system says it; empty when it can. The system's own
// check: it knows a read-only mount and an immutable file, which hold even for root.
QString writeRefusal(const QString& path, int mode)
{
    if (::access(QFile::encodeName(path).constData(), mode) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why SQLite cannot keep its file `path` (the "-wal" or "-shm" beside a database) there; empty when it
// can: nothing is there yet (SQLite makes it), or a file this process can read and write. Anything
// else there (a folder, a fifo, a symlink, dangling or not) SQLite either cannot use or would follow
// out of the database's folder, and a till started on it fails at every sale.
QString besideRefusal(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode))
        return tr("it is a symbolic link");
    if (S_ISDIR(st.st_mode))
        return tr("it is a folder");
    if (!S_ISREG(st.st_mode))
        return tr("it is not an ordinary file");
    return writeRefusal(path, R_OK | W_OK);
}

// The tables the database at `path` holds, read without SQLite writing into the file or leaving
// anything beside it. The file is opened read-only, which writes nothing into it. A WAL-mode file
// without its WAL file beside it holds all it has in itself: it is read as unchangeable, since a
// read-only open would make a WAL and shared-memory file beside it that it cannot remove again. With
// a WAL file there (a program has it open, and the WAL may hold what the file does not yet), it is
// read through that WAL as usual. False with SQLite's reason when the file cannot be read as a
// database.
bool tablesIn(const QString& path, bool walMode, QStringList* tables, QString* reason)
{
    const bool alone = walMode && !QFileInfo::exists(path + QStringLiteral("-wal"));
    const QString connection = QStringLiteral("kelvarin-shop-file-check");
    bool read = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(
            DbConnection::sqliteFileUri(path, alone ? QStringLiteral("mode=ro&immutable=1") : QStringLiteral("mode=ro")));
        if (db.open()) {
            QSqlQuery q(db);
            read = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
            while (read && q.next())
                *tables << q.value(0).toString();
            if (!read)
                *reason = q.lastError().databaseText();
            q.finish();
            db.close();
        } else {
            *reason = db.lastError().databaseText();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return read;
}

// Whether the header `head` (at least its first kWalModeByte + 1 bytes) is that of a WAL-mode file.
bool walMode(const QByteArray& head)
{
    return head.size() > kWalModeByte && head.at(kWalModeByte) == 2;
}

} // namespace

QString problem(const QString& name, const QStringList& tables)
{
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return QString();
    const QFileInfo info(name);
    const QString path = info.absoluteFilePath();
    if (!info.exists())
        return DbConnection::missingFileText(path);
    if (info.isDir())
        return tr("The database file %1 is a folder, not a database.\n").arg(path) + fixName();
    if (!info.isFile())
        return tr("The database file %1 is not an ordinary file, so it is not a database.\n").arg(path) + fixName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The database file %1 cannot be read (%2).\nLet the user who runs Kelvarin read and write it, "
                  "or correct the database name in the settings.")
            .arg(path, file.errorString());
    const QByteArray head = file.read(kWalModeByte + 1);
    file.close();
    if (head.isEmpty())
        return tr("The database file %1 is empty: it is not a database.\n").arg(path) + fixName();
    if (!head.startsWith(sqliteHeader()))
        return tr("The database file %1 is not a database: it holds something else.\n").arg(path) + fixName();
    const QString names = namesProblem(path);
    if (!names.isEmpty())
        return names;

    // Before SQLite reads the file: a read makes and writes the "-shm" beside it.
    const QString real = realPath(path);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString beside = real + QLatin1String(suffix);
        const QString refusal = besideRefusal(beside);
        if (!refusal.isEmpty())
            return tr("The database %1 cannot be written: SQLite writes beside it into the file %2, which cannot be "
                      "written (%3).\nLet the user who runs Kelvarin read and write the file %2, or correct the "
                      "database name in the settings.")
                .arg(path, beside, refusal);
    }

    QStringList found;
    QString reason;
    if (!tablesIn(real, walMode(head), &found, &reason))
        return tr("The database file %1 is not a database that can be read (%2).\n").arg(path, reason) + fixName();
    QStringList missing;
    for (const QString& table : tables) {
        if (!found.contains(table, Qt::CaseInsensitive)) // SQLite compares names without regard to case
            missing << table;
    }
    if (!missing.isEmpty() && missing.size() == tables.size())
        return tr("The database file %1 is an SQLite database, but not a Kelvarin database: it holds none of "
                  "Kelvarin's tables.\n").arg(path) + fixName();
    if (!missing.isEmpty())
        return tr("The database file %1 is not a whole Kelvarin database: it lacks the table(s) %2.\n")
                   .arg(path, missing.join(QStringLiteral(", "))) + fixName();

    const QString fileRefusal = writeRefusal(path, W_OK);
    if (!fileRefusal.isEmpty())
        return tr("The Kelvarin database %1 cannot be written (%2), and the till writes every sale and login into "
                  "it.\nLet the user who runs Kelvarin write the file, or correct the database name in the settings.")
            .arg(path, fileRefusal);
    const QString folder = QFileInfo(real).absolutePath();
    const QString folderRefusal = writeRefusal(folder, W_OK | X_OK);
    if (!folderRefusal.isEmpty())
        return tr("The Kelvarin database %1 cannot be written: no file can be made in its folder %2 (%3), where the "
                  "database keeps its journal and lock files.\nLet the user who runs Kelvarin write the folder, or "
                  "move the database to a folder that can be written and correct the database name in the settings.")
            .arg(path, folder, folderRefusal);
    return QString();
}

QString namesProblem(const QString& name)
{
    struct stat st {
    };
    if (name.isEmpty() || ::stat(QFile::encodeName(name).constData(), &st) != 0 || st.st_nlink <= 1)
        return QString();
    const int names = int(qMin<nlink_t>(st.st_nlink, 1000000));
    return QCoreApplication::translate(
               "ShopFile",
               "The database file %1 has %n names in the file system (hard links). SQLite keeps a separate journal "
               "(-wal) beside each name, so tills that use two of its names lose each other's sales without a "
               "word.\nWith every till stopped, keep one name and remove the others; where a second name is "
               "wanted, make it a symbolic link to the file.",
               nullptr, names)
        .arg(QFileInfo(name).absoluteFilePath());
}

QString realPath(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return name;
    const QFileInfo info(name);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

bool tables(const QString& path, QStringList* tables, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    const QByteArray head = file.read(kWalModeByte + 1);
    file.close();
    return tablesIn(realPath(path), walMode(head), tables, reason);
}

QByteArray sqliteHeader()
{
    return QByteArray("SQLite format 3\0", 16);
}

QString journalMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = file.read(kWalModeByte + 1);
    file.close();
    if (!head.startsWith(sqliteHeader()) || head.size() <= kWalModeByte)
        return QString();
    if (walMode(head))
        return QStringLiteral("wal");
    const QFileInfo journal(realPath(path) + QStringLiteral("-journal"));
    if (!journal.isFile())
        return QStringLiteral("delete");
    return journal.size() == 0 ? QStringLiteral("truncate") : QStringLiteral("persist");
}

} // namespace ShopFile
