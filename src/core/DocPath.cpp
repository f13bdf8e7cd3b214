#include "core/DocPath.h"

#include <QtGlobal>

QString getDocPath()
{
    return qEnvironmentVariable("HOME") + QStringLiteral("/Documents");
}
