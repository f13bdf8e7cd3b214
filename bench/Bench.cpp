/*
 * Bench helpers: a repeatable random item code, progress lines on standard error, and resident
 * memory read from /proc.
 */
#include "Bench.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <malloc.h>

namespace Bench {

QString Context::someCode()
{
    static QRandomGenerator random(4711);
    return codes.at(int(random.bounded(quint32(codes.size()))));
}

void Context::note(const QString& text) const
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(text));
}

double residentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // Field 1 of statm is resident pages, counted here as 4096 bytes each.
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

} // namespace Bench
