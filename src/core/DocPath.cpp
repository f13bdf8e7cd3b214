/*
 * Builds the paths and opens the files the program writes for the user: the documents folder, a
 * new owner-only file in a given folder under a free numbered name, and a debug dump under the
 * home folder that is rewritten owner-only. Each writer returns false instead of throwing.
 * openNewPrivateFile leaves the name that failed in the caller's QFile, so the caller can use it
 * in a message.
 */
#include "core/DocPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

QString getDocPath()
{
    return qEnvironmentVariable("HOME") + QStringLiteral("/Documents");
}

bool openNewPrivateFile(const QString& folder, const QString& base, const QString& suffix, QFile* file)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QDir dir(folder);
    if (!dir.exists()) {
        // Only the last folder gets the owner-only mode: for "/home/u/exports/new", mkpath makes
        // "/home/u/exports" with default modes, then mkdir makes "new" as rwx for the owner.
        const QString parent = QFileInfo(dir.absolutePath()).absolutePath();
        if (!QDir().mkpath(parent) || !QDir().mkdir(dir.absolutePath(), ownerOnly | QFileDevice::ExeOwner)) {
            file->setFileName(folder);
            return false;
        }
    }
    QString name = base;
    // Every other character becomes "_": "Bill #7/a" becomes "Bill__7_a", so a base can never
    // reach outside `folder`.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // "document" goes before an empty name or one that begins with a dot: ".x" becomes
    // "document.x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("document"));
    // Tries "bill.pdf", then "bill-2.pdf", and so on up to "bill-9999.pdf". NewOnly makes the open
    // fail when the name exists, so no earlier file is ever opened for writing.
    for (int n = 1; n < 10000; ++n) {
        file->setFileName(dir.filePath(name + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return true;
        // The open failed and nothing has that name, so the name was not taken (no right to write,
        // for instance); the next number would fail the same way.
        if (!file->exists())
            return false;
    }
    // When all 9999 names are taken, the file reports the plain base name as the one that failed.
    file->setFileName(dir.filePath(name + suffix));
    return false;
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
