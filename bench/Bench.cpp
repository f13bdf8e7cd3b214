#include "Bench.h"

#include <QRandomGenerator>

#include <cstdio>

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

} // namespace Bench
