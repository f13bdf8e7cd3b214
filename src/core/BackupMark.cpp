#include "core/BackupMark.h"

namespace BackupMark {

namespace {

const QLatin1String kHead("-- Kelvarin backup end: ");
const QLatin1String kTail(" rows");

} // namespace

QString line(qint64 rows)
{
    return kHead + QString::number(rows) + kTail;
}

bool read(QStringView text, qint64* rows)
{
    text = text.trimmed();
    if (!text.startsWith(kHead) || !text.endsWith(kTail))
        return false;
    const QStringView digits = text.mid(kHead.size(), text.size() - kHead.size() - kTail.size());
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (rows)
        *rows = digits.toLongLong();
    return true;
}

} // namespace BackupMark
