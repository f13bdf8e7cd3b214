#include "core/DocPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

QString getDocPath()
{
    return qEnvironmentVariable("HOME") + QStringLiteral("/Documents");
}

QString debugDumpPath(const QString& name)
{
    return QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/") + name;
}

bool writeDebugDump(const QString& name, const QByteArray& data)
{
    const QString path = debugDumpPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile dump(path);
    // A dump left by an earlier run keeps its mode on open: narrow it before anything is written.
    if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !dump.setPermissions(ownerOnly))
        return false;
    return dump.write(data) == data.size() && dump.flush();
}
