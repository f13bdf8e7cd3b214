#include "FileLocks.h"

#include "core/DbConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace FileLocks {

int posixLocksOn(qint64 pid, const QString& path, qint64 at)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile file(QStringLiteral("/proc/locks"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    int held = 0;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"; a wait reads "1: -> POSIX ...".
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 8 && f.at(1) == QLatin1String("POSIX") && f.at(4).toLongLong() == pid
            && f.at(5).section(QLatin1Char(':'), 2).toULongLong() == quint64(st.st_ino)
            && (at < 0 || (f.at(6).toLongLong() <= at && (f.at(7) == QLatin1String("EOF") || f.at(7).toLongLong() >= at))))
            ++held;
    }
    return held;
}

bool nameThisProgram(const QString& path, bool anotherBoot)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QByteArray boot = anotherBoot ? QByteArray("5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00") : QSysInfo::bootUniqueId();
    if (anotherBoot && boot == QSysInfo::bootUniqueId())
        return false;
    const QByteArray words = QByteArray::number(pid) + '\n'
                             + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                             + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                             + boot + '\n';
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(words) == words.size();
}

void rejectFileDialogOnceListed(const QString& folder)
{
    auto* timer = new QTimer;
    auto turns = std::make_shared<int>(0);
    auto listed = std::make_shared<int>(-1); // the turn the listing ended; 0 while under way
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ++*turns;
        if (dialog && *listed < 0) {
            *listed = 0;
            if (auto* model = dialog->findChild<QFileSystemModel*>())
                QObject::connect(model, &QFileSystemModel::directoryLoaded, timer, [=](const QString& path) {
                    if (QDir(path) == QDir(folder))
                        *listed = *turns;
                });
            dialog->setDirectory(folder);
        }
        // A few more turns after the listing for what it sends on.
        if (dialog && ((*listed > 0 && *turns > *listed + 10) || *turns > 1500)) {
            dialog->reject();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

bool OpenShop::open()
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE3");
    p.database = path;
    QString error;
    if (!DbConnection::open(p, QStringLiteral("shop"), &error))
        return false;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("shop")));
    return q.exec(QStringLiteral("CREATE TABLE T (a INTEGER)")) && q.exec(QStringLiteral("INSERT INTO T VALUES (1)"))
           && QFile::exists(path + QStringLiteral("-wal")) && QFile::exists(path + QStringLiteral("-shm"));
}

OpenShop::~OpenShop()
{
    QSqlDatabase::removeDatabase(QStringLiteral("shop"));
}

} // namespace FileLocks
