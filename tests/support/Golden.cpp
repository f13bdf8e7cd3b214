/*
 * Compares a test's output with a stored file, or rewrites that file instead when the update
 * variable is set.
 */
#include "Golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Golden {

bool matches(const QString& path, const QString& actual)
{
    QFile file(path);
    // In update mode it passes whenever the file opens, and it first makes the file's folder.
    if (qEnvironmentVariableIsSet("KELVARIN_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(actual.toUtf8());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(path));
        return false;
    }
    // Compared as decoded text, so the bytes must be the UTF-8 of actual.
    if (QString::fromUtf8(file.readAll()) == actual)
        return true;
    qWarning("%s differs:\n%s", qPrintable(QFileInfo(path).fileName()), qPrintable(actual));
    return false;
}

} // namespace Golden
